/*
 * Carries a project from the JSON answer to the Project model, keeping absent members apart from
 * empty ones.
 */
#pragma once

#include "models/Project.h"
#include "services/jira/dto/IssueTypeDTO.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A project as the tracker sends it.
struct ProjectDTO
{
    QString id;
    QString key;
    std::optional<QString> name;
    // Picture size to address text, which is checked as an address only in model().
    std::optional<QMap<QString, QString>> avatarUrls;
    std::optional<QList<IssueTypeDTO>> issueTypes;
    std::optional<QString> projectTypeKey;

    static ProjectDTO read(const JsonReader &reader);
    Project model() const;

    bool operator==(const ProjectDTO &) const = default;
};
