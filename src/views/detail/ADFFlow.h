#pragma once

#include "services/adf/ADFNode.h"
#include "views/detail/ADFInline.h"
#include "views/detail/ADFTextBlock.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextCursor>

// Writes consecutive blocks of a document into the text of one ADFTextBlock: paragraphs, headings, bullet,
// ordered, task and decision lists, rules, blocks of unknown types that hold only such blocks, leaves of
// unknown types as inline text, and past the depth limit any block as its plain text. Blocks are separated
// by the margins their stack would put between them; list markers, task boxes and rules become the text
// block's decorations. A table whose cells hold only such blocks is written as a table of the text.
class ADFFlow
{
public:
    // How list items sit: the gap between items, the width of the marker column (at least; a longer marker
    // widens it) and the gap between markers and items.
    static constexpr qreal listSpacing = 5;
    static constexpr qreal orderedMarkerWidth = 18;
    static constexpr qreal bulletMarkerWidth = 10;
    static constexpr qreal markerGap = 8;

    ADFFlow(ADFTextBlock &block, InlineStyle style);

    // Whether a block at a depth (the document being level 1) can be written into a flowing text: lists
    // whose items hold only such blocks, but no code, quote, panel, media, table or expandable section.
    static bool accepts(const ADFNode &node, int level);

    // Appends a block that `accepts`, `gap` below the previous one.
    void append(const ADFNode &node, int level, qreal gap);
    // Writes a table at `level` whose cells' blocks all `accepts` as a table of the text, one text cell for
    // each of its cells, as the whole of the text. Rows with fewer cells than the widest leave their last
    // places empty; header cells are semibold.
    void appendTable(const ADFNode &table, int level);
    // Hands the decorations and colours to the text block; nothing is appended after.
    void finish();

    // The text of a list's marker: "•", or the start number plus the item's index followed by "."; numbers
    // past the 64-bit range are written out all the same.
    static QString marker(bool ordered, qint64 start, qsizetype index);

private:
    struct PendingMarker
    {
        QString text;
        qreal right;
    };

    void appendNode(const ADFNode &node, int level, qreal indent);
    void appendChildren(const QList<ADFNode> &children, int level, qreal spacing, qreal indent);
    void appendList(const ADFNode &list, int level, qreal indent);
    void appendTasks(const ADFNode &list, qreal indent);
    void appendRuns(const QList<InlineRun> &runs, const QTextCharFormat &base = {});
    void startBlock(QTextBlockFormat format, qreal indent, qreal padding);
    void endTrailingSpace();

    ADFTextBlock &m_block;
    InlineStyle m_style;
    QTextCursor m_cursor;
    QFontMetricsF m_metrics;
    QList<TextDecoration> m_decorations;
    QList<PendingMarker> m_markers;
    // The look every run takes beneath its own: a header cell's weight.
    QTextCharFormat m_cellFormat;
    // Whether the cursor is in a block nothing was written in yet, which the next block takes.
    bool m_fresh = true;
    qreal m_gap = 0;
    qreal m_trailing = 0;
    bool m_themed = false;
};
