#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The fields an issue row shows. Stored in the preferences as a JSON object with one Boolean member per
// field.
struct DisplayProperties
{
    bool key = true;
    bool priority = true;
    bool type = false;
    bool labels = true;
    bool assignee = true;
    bool dueDate = true;
    bool updated = true;

    bool operator==(const DisplayProperties &) const = default;

    // All seven members must be there as Booleans: a stored value that lacks one is not read as a mix of
    // stored and default flags, but not at all. Members it does not know are ignored.
    static std::optional<DisplayProperties> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;
};

size_t qHash(const DisplayProperties &display, size_t seed = 0);
