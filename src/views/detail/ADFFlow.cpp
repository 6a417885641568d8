/*
 * Turns consecutive text-like blocks of a document into one QTextDocument, written through a
 * single cursor. The caller asks accepts first, passes the accepted blocks to append or a table to
 * appendTable, then calls finish once. Below these, appendNode picks the writing for a block's
 * type and goes down into lists and containers, and startBlock turns the pending gap, trailing
 * space and list markers into block margins and decorations. Bullets, task boxes and rules are not
 * text: they are gathered as decorations tied to a block number and handed to the ADFTextBlock at
 * the end.
 */
#include "views/detail/ADFFlow.h"

#include "views/detail/ADFTableStyle.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

namespace {

constexpr qreal paragraphLineSpacing = 2;
constexpr qreal headingPadding = 4;
constexpr qreal taskSpacing = 5;
constexpr qreal boxGap = 8;
constexpr qreal rulePadding = 4;
constexpr qreal unknownSpacing = 6;

bool isOneOf(const QString &type, std::initializer_list<const char16_t *> types)
{
    return std::any_of(types.begin(), types.end(),
                       [&](const char16_t *candidate) { return type == candidate; });
}

// A missing level counts as 2, so it gives 17; level 1 or lower gives 20, and level 3 or higher
// gives 15.
qreal headingSize(const ADFNode &heading)
{
    const qint64 level = heading.attributeInteger(QStringLiteral("level")).value_or(2);
    if (level <= 1)
        return 20;
    return level == 2 ? 17 : 15;
}

// The line height is a distance added between lines, so 2 widens the spacing whatever the font
// size.
QTextBlockFormat paragraphFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(paragraphLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

// A task or decision counts as done in these states only, written exactly so.
bool isDone(const ADFNode &item)
{
    const std::optional<QString> state = item.attributeText(QStringLiteral("state"));
    return state && (*state == u"DONE" || *state == u"DECIDED");
}

ADFNode textNode(const QString &text)
{
    ADFNode node(QStringLiteral("text"));
    node.setText(text);
    return node;
}

} // namespace

// The metrics are taken from the block's font here, so the font must be set on the block before
// the flow is made. The edit block opened here groups all the insertions into one change and stays
// open until finish closes it.
ADFFlow::ADFFlow(ADFTextBlock &block, InlineStyle style)
    : m_block(block)
    , m_style(std::move(style))
    , m_cursor(block.document())
    , m_metrics(block.font())
{
    m_cursor.beginEditBlock();
}

// Has to agree with appendNode: a type accepted here must have a branch there that can write it.
// Past the depth limit the answer is yes for any type, because appendNode reduces such a node to
// its plain text.
bool ADFFlow::accepts(const ADFNode &node, int level)
{
    if (level > ADFNode::maxDepth)
        return true;
    const QString &type = node.type();
    if (isOneOf(type, {u"paragraph", u"heading", u"rule", u"taskList", u"decisionList"}))
        return true;
    if (type == u"bulletList" || type == u"orderedList") {
        // One refused block refuses the whole list: a code block in the third item sends all the
        // items to the caller's other way of drawing. The blocks are at level + 2, as the items
        // take the level between.
        for (const ADFNode &item : node.content()) {
            for (const ADFNode &child : item.content()) {
                if (!accepts(child, level + 2))
                    return false;
            }
        }
        return true;
    }
    if (isOneOf(type, {u"codeBlock", u"blockquote", u"panel", u"mediaSingle", u"mediaGroup", u"media",
                       u"table", u"expand", u"nestedExpand"}))
        return false;
    // A node of another type is judged by its children. One without children passes, and
    // appendNode draws it as an inline piece.
    return std::all_of(node.content().begin(), node.content().end(),
                       [level](const ADFNode &child) { return accepts(child, level + 1); });
}

// The gap is used by the first block that the node starts; a fresh cursor ignores it.
void ADFFlow::append(const ADFNode &node, int level, qreal gap)
{
    m_gap = gap;
    appendNode(node, level, 0);
}

void ADFFlow::appendTable(const ADFNode &table, int level)
{
    const QList<ADFNode> &rows = table.content();
    // The grid is as wide as the longest row, so shorter rows leave empty cells at their end: rows
    // of 3 and 2 cells make 3 columns. Without any cell nothing is inserted.
    qsizetype columns = 0;
    for (const ADFNode &row : rows)
        columns = std::max(columns, row.content().size());
    if (columns == 0)
        return;
    // The cells' shading and borders are painted by the text's view, in the theme's colours of the moment.
    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setBorder(0);
    format.setMargin(0);
    format.setCellSpacing(0);
    format.setCellPadding(ADFTableStyle::cellPadding);
    QTextTable *grid = m_cursor.insertTable(static_cast<int>(rows.size()), static_cast<int>(columns), format);
    QTextCharFormat header;
    header.setFontWeight(QFont::DemiBold);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<ADFNode> &cells = rows.at(r).content();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const ADFNode &cell = cells.at(c);
            m_cursor = grid->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition();
            // A new cell already holds one empty block. Marking the cursor fresh makes the first
            // startBlock reuse it instead of leaving a blank line on top.
            m_fresh = true;
            m_cellFormat = cell.type() == u"tableHeader" ? header : QTextCharFormat();
            // The rows are one level below the table, the cells two, their blocks three.
            appendChildren(cell.content(), level + 3, ADFTableStyle::blockSpacing, 0);
            endTrailingSpace();
        }
    }
    m_cellFormat = QTextCharFormat();
    // Moves the cursor out of the last cell to just after the table, so that later text does not
    // land inside it.
    m_cursor.setPosition(grid->lastPosition() + 1);
}

// Space owed below a rule normally goes into the next block's top margin. Where no block follows,
// at the end of a cell or of the flow, it becomes the last block's bottom margin. Clearing it
// keeps it from being applied again to another block.
void ADFFlow::endTrailingSpace()
{
    if (m_trailing > 0) {
        QTextBlockFormat last = m_cursor.blockFormat();
        last.setBottomMargin(m_trailing);
        m_cursor.setBlockFormat(last);
        m_trailing = 0;
    }
}

// The trailing space is written while the edit block is still open. The decorations are moved out,
// so the flow is spent after this call.
void ADFFlow::finish()
{
    endTrailingSpace();
    m_cursor.endEditBlock();
    m_block.setDecorations(std::move(m_decorations));
    m_block.setStyledWith(m_style, m_themed);
}

// The index counts from zero: an ordered list starting at 3 gives "5." for index 2.
QString ADFFlow::marker(bool ordered, qint64 start, qsizetype index)
{
    if (!ordered)
        return QStringLiteral("•");
    // From a non-negative start the sum fits the unsigned range; from a negative one it cannot overflow.
    const QString number = start >= 0
                               ? QString::number(static_cast<quint64>(start) + static_cast<quint64>(index))
                               : QString::number(start + static_cast<qint64>(index));
    return number + QLatin1Char('.');
}

void ADFFlow::appendNode(const ADFNode &node, int level, qreal indent)
{
    if (level > ADFNode::maxDepth) {
        // Content nested past the limit keeps its text, as one paragraph.
        startBlock(paragraphFormat(), indent, 0);
        appendRuns(ADFInline::runs({textNode(node.plainText())}, m_style));
        return;
    }
    const QString &type = node.type();
    if (type == u"paragraph") {
        startBlock(paragraphFormat(), indent, 0);
        appendRuns(ADFInline::runs(node.content(), m_style));
    } else if (type == u"heading") {
        startBlock(QTextBlockFormat(), indent, headingPadding);
        QTextCharFormat base;
        base.setProperty(QTextFormat::FontPixelSize, static_cast<int>(headingSize(node)));
        base.setFontWeight(QFont::DemiBold);
        // The block itself takes the heading's format too, so a heading without text keeps the
        // height of its size.
        m_cursor.setBlockCharFormat(base);
        appendRuns(ADFInline::runs(node.content(), m_style), base);
    } else if (type == u"bulletList" || type == u"orderedList") {
        appendList(node, level, indent);
    } else if (type == u"taskList" || type == u"decisionList") {
        appendTasks(node, indent);
    } else if (type == u"rule") {
        QTextBlockFormat format;
        format.setLineHeight(1, QTextBlockFormat::FixedHeight);
        startBlock(format, indent, rulePadding);
        m_decorations.append(
            TextDecoration{TextDecoration::Kind::rule, m_cursor.blockNumber(), indent, 0, {}, false});
        // Set after startBlock, which clears it. A paragraph that follows with a gap of 6 gets a
        // top margin of 6 + 4 = 10.
        m_trailing = rulePadding;
    } else if (node.hasContent()) {
        appendChildren(node.content(), level + 1, unknownSpacing, indent);
    } else {
        // A leaf of a type without a block look of its own is drawn as one inline piece.
        startBlock(QTextBlockFormat(), indent, 0);
        appendRuns(ADFInline::runs({node}, m_style));
    }
}

void ADFFlow::appendChildren(const QList<ADFNode> &children, int level, qreal spacing, qreal indent)
{
    // The first child keeps the gap already pending, which separates the whole container from what
    // precedes it; the spacing applies only between children.
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (i > 0)
            m_gap = spacing;
        appendNode(children.at(i), level, indent);
    }
}

void ADFFlow::appendList(const ADFNode &list, int level, qreal indent)
{
    const bool ordered = list.type() == u"orderedList";
    const qint64 start = list.attributeInteger(QStringLiteral("order")).value_or(1);
    const QList<ADFNode> &items = list.content();
    QStringList markers;
    markers.reserve(items.size());
    // All markers are measured before anything is written, so the items share one text edge: in a
    // list from 98 to 100, "98." gets the same column as "100.".
    qreal column = ordered ? orderedMarkerWidth : bulletMarkerWidth;
    for (qsizetype i = 0; i < items.size(); ++i) {
        markers.append(marker(ordered, start, i));
        column = std::max(column, std::ceil(m_metrics.horizontalAdvance(markers.last())));
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            m_gap = listSpacing;
        // The marker waits for the next startBlock, which knows the block number. When an item
        // begins with a nested list, both markers are pending together and land on the same line,
        // each at its own right edge.
        m_markers.append(PendingMarker{markers.at(i), indent + column});
        appendChildren(items.at(i).content(), level + 2, listSpacing, indent + column + markerGap);
        // An item without blocks still shows its marker, on a line of its own.
        if (!m_markers.isEmpty())
            startBlock(QTextBlockFormat(), indent + column + markerGap, 0);
    }
}

void ADFFlow::appendTasks(const ADFNode &list, qreal indent)
{
    // The box is a square as high as a line of text. With a height of 17, the item's text starts
    // 17 + 8 = 25 past the indent.
    const qreal box = std::round(m_metrics.height());
    const QList<ADFNode> &items = list.content();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            m_gap = taskSpacing;
        const ADFNode &item = items.at(i);
        const bool done = isDone(item);
        startBlock(QTextBlockFormat(), indent + box + boxGap, 0);
        m_decorations.append(
            TextDecoration{TextDecoration::Kind::box, m_cursor.blockNumber(), indent, box, {}, done});
        QList<InlineRun> runs = ADFInline::runs(item.content(), m_style);
        if (done) {
            for (InlineRun &run : runs) {
                ADFInline::makeSecondary(run.format, m_style);
                run.format.setFontStrikeOut(true);
            }
        }
        appendRuns(runs);
    }
}

void ADFFlow::appendRuns(const QList<InlineRun> &runs, const QTextCharFormat &base)
{
    // Stays set once one run is themed, and finish passes it on for the whole text.
    for (const InlineRun &run : runs)
        m_themed = m_themed || ADFInline::isThemed(run.format);
    // The base is merged over the cell's format, so a heading's weight and size win inside a table
    // cell.
    QTextCharFormat merged = m_cellFormat;
    merged.merge(base);
    ADFInline::append(m_cursor, runs, merged);
}

void ADFFlow::startBlock(QTextBlockFormat format, qreal indent, qreal padding)
{
    format.setLeftMargin(indent);
    format.setTopMargin((m_fresh ? 0 : m_gap + m_trailing) + padding);
    m_trailing = 0;
    // A fresh cursor stands in an empty block that is reused. Otherwise the new block gets an
    // empty character format, so that it does not inherit a preceding heading's size and weight.
    if (m_fresh)
        m_cursor.setBlockFormat(format);
    else
        m_cursor.insertBlock(format, QTextCharFormat());
    m_fresh = false;
    const int block = m_cursor.blockNumber();
    for (const PendingMarker &pending : std::as_const(m_markers))
        m_decorations.append(
            TextDecoration{TextDecoration::Kind::marker, block, pending.right, 0, pending.text, false});
    m_markers.clear();
}
