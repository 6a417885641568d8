#pragma once

#include "services/adf/ADFNode.h"
#include "services/jira/dto/AttachmentDTO.h"
#include "services/jira/dto/IssueTypeDTO.h"
#include "services/jira/dto/ParentDTO.h"
#include "services/jira/dto/PriorityDTO.h"
#include "services/jira/dto/ProjectDTO.h"
#include "services/jira/dto/StatusDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An issue's fields; the tracker sends only those asked for, so every one is optional.
struct FieldsDTO
{
    std::optional<QString> summary;
    std::optional<StatusDTO> status;
    std::optional<PriorityDTO> priority;
    std::optional<UserDTO> assignee;
    std::optional<UserDTO> reporter;
    std::optional<QStringList> labels;
    std::optional<IssueTypeDTO> issuetype;
    std::optional<ProjectDTO> project;
    std::optional<QString> created;
    std::optional<QString> updated;
    // A calendar day, "yyyy-MM-dd".
    std::optional<QString> duedate;
    std::optional<ADFNode> description;
    // The description is only the beginning of the one the tracker sent (JsonReader::optionalDocument).
    bool descriptionCut = false;
    std::optional<ParentDTO> parent;
    std::optional<QList<ParentDTO>> subtasks;
    std::optional<QList<AttachmentDTO>> attachment;

    static FieldsDTO read(const JsonReader &reader);

    bool operator==(const FieldsDTO &) const = default;
};
