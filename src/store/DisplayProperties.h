#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>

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

    // One field as it is stored and toggled: the member, its name in the preferences, its name among the
    // list's display options and its longer name in the settings, where there is room for the whole of it.
    struct Field
    {
        bool DisplayProperties::*flag;
        QLatin1StringView storedName;
        QString title;
        QString settingsTitle;
    };
    // In the order the toggles are laid out, wherever they are shown.
    static const QList<Field> &fields();

    // All seven members must be there as Booleans: a stored value that lacks one is not read as a mix of
    // stored and default flags, but not at all. Members it does not know are ignored.
    static std::optional<DisplayProperties> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;
};

size_t qHash(const DisplayProperties &display, size_t seed = 0);
