#pragma once

#include "store/IssueGroup.h"

#include <QFont>
#include <QPalette>
#include <QRect>

class QPainter;

// The header of a group of issues, as the list draws it (in its rows and pinned at the top) and as a board
// column draws it above its cards: the collapse chevron (list only), the group's glyph, its title, its count
// and the new-issue button at the trailing end.
class GroupHeaderPainter
{
public:
    // What differs between the list's headers and the board's.
    struct Style
    {
        int leadingPadding = 14;
        int trailingPadding = 12;
        QFont::Weight titleWeight = QFont::Medium;
        // The list's chevron, pointing down while the group is expanded; none on the board.
        bool chevron = true;
        // How far the group is open, turning the chevron: 0 folded (pointing right), 1 open (pointing down).
        qreal expansion = 1;
        // The list's translucent band behind the header, so that rows scrolling under it stay hidden.
        bool band = true;
    };
    static Style listStyle(qreal expansion);
    static Style boardStyle();

    static void paint(QPainter &painter, const QRect &rect, const IssueGroup &group, const Style &style,
                      const QPalette &palette);
    // The glyph of a group kind, in the square of the rectangle's smaller side.
    static void paintIcon(QPainter &painter, const QRectF &rect, const IssueGroup::Kind &kind,
                          const QPalette &palette);
    // Where the new-issue button sits in a header of that rectangle.
    static QRect plusRect(const QRect &rect, const Style &style);

    // The new-issue button's help text, in the list.
    static QString plusHelp();
};
