#pragma once

#include "store/OptionIcon.h"

#include <QString>

#include <functional>
#include <optional>

// One row of a picker or of the command palette. Its action makes it neither comparable nor hashable: rows
// are identified by id, unique within one list.
struct OptionItem
{
    QString id;
    // Shown and searched.
    QString title;
    // Shown after the title, and searched too.
    std::optional<QString> subtitle;
    OptionIcon icon;
    // The row stands for the current value of the issues it was made for.
    bool isSelected = false;
    // A single digit that runs the row when typed in the list with an empty search field.
    std::optional<QString> shortcut;
    // The list stays open after the row has run, and its query is cleared: what was typed for this row must
    // not run into the next search (a second label typed after the first).
    bool keepsOpen = false;
    // Run on the main thread.
    std::function<void()> run;
};
