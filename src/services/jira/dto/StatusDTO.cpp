/*
 * Reads a status with its optional category and builds an IssueStatus from them.
 */
#include "services/jira/dto/StatusDTO.h"

StatusDTO::Category StatusDTO::Category::read(const JsonReader &reader)
{
    return Category{reader.optionalString("key")};
}

StatusDTO StatusDTO::read(const JsonReader &reader)
{
    return StatusDTO{reader.string("id"), reader.shortText("name"),
                     reader.optionalRecord<Category>("statusCategory")};
}

IssueStatus StatusDTO::model() const
{
    // A missing category and a category without a key both reach IssueStatus as no key.
    return IssueStatus(id, name, statusCategory ? statusCategory->key : std::nullopt);
}
