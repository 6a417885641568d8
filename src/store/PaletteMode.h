#pragma once

#include "store/PickerKind.h"

#include <QStringList>

#include <utility>
#include <variant>

// What the open command palette shows: its root list of issues, actions and places, or the options of one
// picker acting on a list of issues. The store holds none while the palette is closed.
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

    static PaletteMode picker(PickerKind kind, QStringList keys) { return {Picker{kind, std::move(keys)}}; }
    static PaletteMode root() { return {Root{}}; }

    bool operator==(const PaletteMode &) const = default;
};
