/*
 * Reads an issue's fields from JSON, each from the key that bears its member's name. Every one
 * goes through an optional reader, and dates are kept as the text received, with no parsing here.
 */
#include "services/jira/dto/FieldsDTO.h"

FieldsDTO FieldsDTO::read(const JsonReader &reader)
{
    FieldsDTO fields;
    fields.summary = reader.optionalShortText("summary");
    fields.status = reader.optionalRecord<StatusDTO>("status");
    fields.priority = reader.optionalRecord<PriorityDTO>("priority");
    fields.assignee = reader.optionalRecord<UserDTO>("assignee");
    fields.reporter = reader.optionalRecord<UserDTO>("reporter");
    fields.labels = reader.optionalShortTexts("labels");
    fields.issuetype = reader.optionalRecord<IssueTypeDTO>("issuetype");
    fields.project = reader.optionalRecord<ProjectDTO>("project");
    fields.created = reader.optionalString("created");
    fields.updated = reader.optionalString("updated");
    fields.duedate = reader.optionalString("duedate");
    // The same call fills descriptionCut, which must stay paired with this description.
    fields.description = reader.optionalDocument("description", fields.descriptionCut);
    // The parent and the subtasks share one record type, so a change to ParentDTO affects both.
    fields.parent = reader.optionalRecord<ParentDTO>("parent");
    fields.subtasks = reader.optionalRecords<ParentDTO>("subtasks");
    fields.attachment = reader.optionalRecords<AttachmentDTO>("attachment");
    return fields;
}
