#include "store/DisplayProperties.h"

#include <QHashFunctions>
#include <QLatin1StringView>

#include <array>
#include <utility>

namespace {

using Flag = bool DisplayProperties::*;

constexpr std::array<std::pair<QLatin1StringView, Flag>, 7> members{{
    {QLatin1StringView("key"), &DisplayProperties::key},
    {QLatin1StringView("priority"), &DisplayProperties::priority},
    {QLatin1StringView("type"), &DisplayProperties::type},
    {QLatin1StringView("labels"), &DisplayProperties::labels},
    {QLatin1StringView("assignee"), &DisplayProperties::assignee},
    {QLatin1StringView("dueDate"), &DisplayProperties::dueDate},
    {QLatin1StringView("updated"), &DisplayProperties::updated},
}};

} // namespace

std::optional<DisplayProperties> DisplayProperties::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    DisplayProperties display;
    for (const auto &[name, flag] : members) {
        const QJsonValue member = object.value(name);
        if (!member.isBool())
            return std::nullopt;
        display.*flag = member.toBool();
    }
    return display;
}

QJsonObject DisplayProperties::toJson() const
{
    QJsonObject object;
    for (const auto &[name, flag] : members)
        object.insert(name, this->*flag);
    return object;
}

size_t qHash(const DisplayProperties &display, size_t seed)
{
    return qHashMulti(seed, display.key, display.priority, display.type, display.labels, display.assignee,
                      display.dueDate, display.updated);
}
