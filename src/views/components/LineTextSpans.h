#pragma once

#include <QAccessible>
#include <QString>

// Where the character, word, sentence or line that a screen reader asks about in a one-line text begins and
// ends. Qt 6.4's generic answer walks the text's boundaries until one is an item's edge and never stops when
// the walk starts at the end of the text, which is where the caret sits after typing; here every walk stops
// at the text's ends. Inside the text the spans are Qt's own; at the end, the span at the last character;
// past it, none.
class LineTextSpans
{
public:
    struct Span
    {
        int start = -1;
        int end = -1;

        friend bool operator==(const Span &, const Span &) = default;
    };

    // The item that holds `offset`; -1 is the end of the text.
    static Span at(const QString &text, int offset, QAccessible::TextBoundaryType boundary);
    // The item that ends at or before `offset`.
    static Span before(const QString &text, int offset, QAccessible::TextBoundaryType boundary);
    // The item that begins after `offset`.
    static Span after(const QString &text, int offset, QAccessible::TextBoundaryType boundary);
};
