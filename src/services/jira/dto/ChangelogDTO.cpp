/*
 * Reads an issue's change history from JSON and flattens it into activity events. Each read()
 * builds its own level and has the reader build the nested one, from histories down to items.
 * Dates stay text until events() parses them, so an unreadable one drops its own history and not
 * the others.
 */
#include "services/jira/dto/ChangelogDTO.h"

#include "services/JiraDate.h"

ChangelogDTO::History::Item ChangelogDTO::History::Item::read(const JsonReader &reader)
{
    return Item{reader.optionalString("field"), reader.optionalString("fieldId"),
                reader.optionalShortText("fromString"), reader.optionalShortText("toString")};
}

ChangelogDTO::History ChangelogDTO::History::read(const JsonReader &reader)
{
    return History{reader.optionalRecord<UserDTO>("author"), reader.optionalString("created"),
                   reader.optionalRecords<Item>("items")};
}

ChangelogDTO ChangelogDTO::read(const JsonReader &reader)
{
    return ChangelogDTO{reader.optionalRecords<History>("histories")};
}

QList<ActivityEvent> ChangelogDTO::events() const
{
    QList<ActivityEvent> events;
    for (const History &history : histories.value_or(QList<History>())) {
        const std::optional<QDateTime> date = JiraDate::parse(history.created);
        if (!date)
            continue;
        std::optional<JiraUser> author;
        if (history.author)
            author = history.author->model();
        for (const History::Item &item : history.items.value_or(QList<History::Item>())) {
            // The identifier is exact; the older display name is matched in lower case.
            const std::optional<QString> fieldName = item.fieldId ? item.fieldId
                                                     : item.field ? std::optional(item.field->toLower())
                                                                  : std::nullopt;
            // An item with neither name leaves fieldName empty, which equals no text, so it gives
            // no event. With no fieldId, a field of "Status" becomes "status" and matches; with a
            // fieldId present, field is ignored.
            if (fieldName == u"status") {
                // A status event needs the status reached; the one left may be missing.
                if (item.toString)
                    events.append({*date, author, ActivityEvent::Status{item.fromString, *item.toString}});
            } else if (fieldName == u"assignee") {
                // A missing toString still gives an event, one that carries no new assignee.
                events.append({*date, author, ActivityEvent::Assignee{item.toString}});
            }
        }
    }
    return events;
}
