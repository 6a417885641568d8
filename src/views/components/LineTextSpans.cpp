#include "views/components/LineTextSpans.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace {

// The finder's kind for a boundary that splits a line into items; none for a line, a paragraph or the whole
// text, which a one-line text holds once.
std::optional<QTextBoundaryFinder::BoundaryType> finderKind(QAccessible::TextBoundaryType boundary)
{
    switch (boundary) {
    case QAccessible::CharBoundary:
        return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        break;
    }
    return std::nullopt;
}

bool isItemEdge(const QTextBoundaryFinder &finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// The last item edge before `position`, or the start of the text.
int edgeBefore(QTextBoundaryFinder &finder, int position)
{
    finder.setPosition(position);
    for (int at = finder.toPreviousBoundary(); at > 0; at = finder.toPreviousBoundary()) {
        if (isItemEdge(finder))
            return at;
    }
    return 0;
}

int edgeAtOrBefore(QTextBoundaryFinder &finder, int position)
{
    finder.setPosition(position);
    return finder.isAtBoundary() && isItemEdge(finder) ? position : edgeBefore(finder, position);
}

// The first item edge after `position`, or the end of the text.
int edgeAfter(QTextBoundaryFinder &finder, int position, int length)
{
    finder.setPosition(position);
    for (int at = finder.toNextBoundary(); at >= 0 && at < length; at = finder.toNextBoundary()) {
        if (isItemEdge(finder))
            return at;
    }
    return length;
}

// The offset asked, -1 read as the end; none when it lies outside the text or there is no text.
std::optional<int> offsetIn(const QString &text, int offset)
{
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    if (text.isEmpty() || offset < 0 || offset > length)
        return std::nullopt;
    return offset;
}

} // namespace

LineTextSpans::Span LineTextSpans::at(const QString &text, int offset, QAccessible::TextBoundaryType boundary)
{
    const std::optional<int> position = offsetIn(text, offset);
    if (!position)
        return {};
    const int length = int(text.size());
    const auto kind = finderKind(boundary);
    if (!kind)
        return {0, length};
    if (*position == length) {
        // No character lies at the end; the word or sentence there is the last one.
        if (boundary == QAccessible::CharBoundary)
            return {length, length};
        return at(text, length - 1, boundary);
    }
    QTextBoundaryFinder finder(*kind, text);
    const int start = edgeAtOrBefore(finder, *position);
    return {start, edgeAfter(finder, start, length)};
}

LineTextSpans::Span LineTextSpans::before(const QString &text, int offset,
                                          QAccessible::TextBoundaryType boundary)
{
    const std::optional<int> position = offsetIn(text, offset);
    if (!position)
        return {};
    const auto kind = finderKind(boundary);
    // Nothing lies before the start, and no line before the only one.
    if (*position == 0 || !kind)
        return {0, 0};
    QTextBoundaryFinder finder(*kind, text);
    const int end = edgeAtOrBefore(finder, *position);
    return {edgeBefore(finder, end), end};
}

LineTextSpans::Span LineTextSpans::after(const QString &text, int offset,
                                         QAccessible::TextBoundaryType boundary)
{
    const std::optional<int> position = offsetIn(text, offset);
    if (!position)
        return {};
    const int length = int(text.size());
    const auto kind = finderKind(boundary);
    // Nothing lies after the end, and no line after the only one.
    if (*position == length || !kind)
        return {length, length};
    QTextBoundaryFinder finder(*kind, text);
    const int start = edgeAfter(finder, *position, length);
    if (start == length)
        return {length, length};
    return {start, edgeAfter(finder, start, length)};
}
