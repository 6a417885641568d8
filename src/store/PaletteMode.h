#pragma once

#include "store/PickerKind.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// What the open command palette shows, and in which window: its root list of issues, actions and places, or
// the options of one picker acting on a list of issues. The store holds none while the palette is closed.
struct PaletteMode
{
    struct Picker
    {
        PickerKind kind;
        // The issues the chosen option acts on, in order.
        QStringList keys;
        bool operator==(const Picker &) const = default;
    };
    struct Root
    {
        bool operator==(const Root &) const = default;
    };

    std::variant<Picker, Root> value;
    // The issue window it shows over, named by that window's issue key; none for the main window. The
    // palette opens where it was asked for, and only that window shows it.
    std::optional<QString> issueWindow;

    static PaletteMode picker(PickerKind kind, QStringList keys, std::optional<QString> issueWindow = {})
    {
        return {Picker{kind, std::move(keys)}, std::move(issueWindow)};
    }
    static PaletteMode root(std::optional<QString> issueWindow = {})
    {
        return {Root{}, std::move(issueWindow)};
    }

    bool operator==(const PaletteMode &) const = default;
};
