#pragma once

#include "store/OptionItem.h"

#include <QList>
#include <QString>

#include <optional>

// One titled group of the command palette's rows. The palette draws its sections by id, one after the other;
// the rows of all sections, in order, make the flat list that the highlight and the keys count in.
struct PaletteSection
{
    // "options", "create", "issues", "actions" or "navigation".
    QString id;
    // Drawn above the rows; none for the sections of a picker.
    std::optional<QString> title;
    QList<OptionItem> items;
};
