/*
 * Reads a short issue reference from a tracker answer and turns it into an IssueRef, with the key
 * standing in for a missing summary.
 */
#include "services/jira/dto/ParentDTO.h"

ParentDTO::Fields ParentDTO::Fields::read(const JsonReader &reader)
{
    return Fields{reader.optionalShortText("summary"), reader.optionalRecord<StatusDTO>("status"),
                  reader.optionalRecord<IssueTypeDTO>("issuetype")};
}

ParentDTO ParentDTO::read(const JsonReader &reader)
{
    return ParentDTO{reader.string("id"), reader.string("key"), reader.optionalRecord<Fields>("fields")};
}

IssueRef ParentDTO::model() const
{
    IssueRef ref;
    ref.id = id;
    ref.key = key;
    // Set before the fields are looked at, so that an answer without "fields" still leaves a
    // summary.
    ref.summary = key;
    if (fields) {
        ref.summary = fields->summary.value_or(key);
        if (fields->status)
            ref.status = fields->status->model();
        if (fields->issuetype)
            ref.type = fields->issuetype->model();
    }
    return ref;
}
