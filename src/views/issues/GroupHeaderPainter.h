#pragma once

#include "store/IssueGroup.h"

#include <QPalette>
#include <QRect>

class QPainter;

// A group's header as the list draws it, in its rows and pinned at the top: chevron, group glyph, title,
// count and the new-issue button.
class GroupHeaderPainter
{
public:
    static void paint(QPainter &painter, const QRect &rect, const IssueGroup &group, bool collapsed,
                      const QPalette &palette);
    // The glyph of a group kind, in the square of the rectangle's smaller side.
    static void paintIcon(QPainter &painter, const QRectF &rect, const IssueGroup::Kind &kind,
                          const QPalette &palette);
    // Where the new-issue button sits in a header of that rectangle.
    static QRect plusRect(const QRect &rect);
};
