/*
 * Keeps one table of the row's display flags and walks it both to read and to write the stored
 * JSON, so the member names of the two directions cannot drift apart. A flag listed in the table
 * is written by toJson and required by fromJson. The hash names the flags by hand, apart from the
 * table.
 */
#include "store/DisplayProperties.h"

#include <QHashFunctions>
#include <QLatin1StringView>

const QList<DisplayProperties::Field> &DisplayProperties::fields()
{
    // Built on the first call and kept, so callers may hold the returned reference.
    static const QList<Field> all{
        {&DisplayProperties::key, QLatin1StringView("key"), QStringLiteral("Clé"), QStringLiteral("Clé")},
        {&DisplayProperties::priority, QLatin1StringView("priority"), QStringLiteral("Priorité"),
         QStringLiteral("Priorité")},
        {&DisplayProperties::type, QLatin1StringView("type"), QStringLiteral("Type"), QStringLiteral("Type")},
        {&DisplayProperties::labels, QLatin1StringView("labels"), QStringLiteral("Étiquettes"),
         QStringLiteral("Étiquettes")},
        {&DisplayProperties::assignee, QLatin1StringView("assignee"), QStringLiteral("Assigné"),
         QStringLiteral("Assigné")},
        {&DisplayProperties::dueDate, QLatin1StringView("dueDate"), QStringLiteral("Échéance"),
         QStringLiteral("Échéance")},
        {&DisplayProperties::updated, QLatin1StringView("updated"), QStringLiteral("Mis à jour"),
         QStringLiteral("Date de mise à jour")},
    };
    return all;
}

std::optional<DisplayProperties> DisplayProperties::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    DisplayProperties display;
    for (const Field &field : fields()) {
        const QJsonValue member = object.value(field.storedName);
        // An absent member reads as undefined, which is no Boolean: {"key": false} alone passes
        // the first entry, then fails at "priority", and the half-filled value is dropped.
        if (!member.isBool())
            return std::nullopt;
        display.*field.flag = member.toBool();
    }
    return display;
}

QJsonObject DisplayProperties::toJson() const
{
    QJsonObject object;
    for (const Field &field : fields())
        object.insert(field.storedName, this->*field.flag);
    return object;
}

size_t qHash(const DisplayProperties &display, size_t seed)
{
    return qHashMulti(seed, display.key, display.priority, display.type, display.labels, display.assignee,
                      display.dueDate, display.updated);
}
