#pragma once

#include "models/IssueType.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A tracker project. id, key and name are fixed once made.
struct Project
{
    QString id;
    // The prefix of its issue keys ("ABC" in "ABC-12").
    QString key;
    QString name;
    std::optional<QUrl> avatarURL;
    // The types that may be created in the project.
    QList<IssueType> issueTypes;
    // Service-desk comments may be internal notes.
    bool isServiceDesk = false;

    bool operator==(const Project &) const = default;
};

size_t qHash(const Project &project, size_t seed = 0);
