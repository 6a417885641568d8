#pragma once

#include "views/detail/DetailContext.h"
#include "views/theme/Theme.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What every part of one rendered document shares: whether its text can be selected, the detail it is shown
// in (none outside an issue detail) and what opens its links. Made by the document's outermost view and
// held by each view inside it.
struct ADFRendering
{
    bool selectable = false;
    QPointer<DetailContext> context;
    // Hands an allowed address to the desktop; tests put a recorder here.
    std::function<void(const QUrl &)> openLink;

    // The signed-in user's id, whose mentions stand out; none outside an issue detail.
    std::optional<QString> meID() const { return context ? context->currentUserId() : std::nullopt; }
};

// Where a view of a document sits: the shared rendering, the style of its plain text (quotes are
// secondary), whether its text wraps to the width (not in tables, which scroll sideways), and the depth of
// the node it shows (the document is level 1).
struct ADFNesting
{
    std::shared_ptr<const ADFRendering> rendering;
    TextStyle style = TextStyle::primary;
    bool wraps = true;
    int level = 1;

    // The place of the views of a child node: one level down, in the same style.
    ADFNesting child() const
    {
        ADFNesting inner = *this;
        ++inner.level;
        return inner;
    }
};
