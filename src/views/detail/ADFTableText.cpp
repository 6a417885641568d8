/*
 * Builds a table as one text document through ADFFlow, then paints cell shading and borders under
 * the text drawn by the base class. The constructor records which cells are shaded and calls
 * fitColumns, which measures the natural column widths and widens the narrow ones. Cell positions
 * come from placeCells, which fills the edge lists on demand. An empty m_columnEdges marks both
 * lists as stale, so whatever changes the layout must clear it.
 */
#include "views/detail/ADFTableText.h"

#include "views/detail/ADFFlow.h"
#include "views/detail/ADFTableStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

ADFTableText::ADFTableText(const ADFNode &table, const ADFNesting &nesting, QWidget *parent)
    : ADFTextBlock(nesting.rendering, nesting.style, false, parent)
{
    // Setting the font can already deliver a FontChange to changeEvent; m_table is still null at
    // that point, so fitColumns returns at once.
    setFont(ADFTableStyle::cellFont(false));
    ADFFlow flow(*this, InlineStyle::current(palette(), nesting.rendering->meID()));
    flow.appendTable(table, nesting.level);
    flow.finish();
    const QList<QTextFrame *> frames = document()->rootFrame()->childFrames();
    m_table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.constFirst());
    const QList<ADFNode> &rows = table.content();
    m_shaded.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<bool> shaded;
        shaded.reserve(rows.at(r).content().size());
        for (const ADFNode &cell : rows.at(r).content())
            shaded.append(ADFTableStyle::isShaded(cell.type() == u"tableHeader", r));
        // The count comes from the row's own cells, so a short row has a short list. cellRect and
        // paintEvent rely on that to leave its missing cells blank.
        m_shaded.append(shaded);
    }
    fitColumns();
}

bool ADFTableText::canDraw(const ADFNode &table, int level)
{
    // The rows are one level below the table, the cells two, their blocks three.
    return std::all_of(table.content().cbegin(), table.content().cend(), [level](const ADFNode &row) {
        // A row without cells, or a cell without blocks, passes. For a table at level 2, the
        // blocks are tested at level 5.
        return std::all_of(row.content().cbegin(), row.content().cend(), [level](const ADFNode &cell) {
            return std::all_of(cell.content().cbegin(), cell.content().cend(),
                               [level](const ADFNode &block) { return ADFFlow::accepts(block, level + 3); });
        });
    });
}

QRectF ADFTableText::cellRect(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= m_shaded.size() || column < 0 || column >= m_shaded.at(row).size())
        return {};
    placeCells();
    return QRectF(QPointF(m_columnEdges.at(column), m_rowEdges.at(row)),
                  QPointF(m_columnEdges.at(column + 1), m_rowEdges.at(row + 1)));
}

void ADFTableText::paintEvent(QPaintEvent *event)
{
    if (m_table) {
        placeCells();
        const QRect exposed = event->rect();
        // Only the rows and columns in the exposed area: a long table paints as fast as a short one.
        const auto firstRow = std::upper_bound(m_rowEdges.cbegin(), m_rowEdges.cend(), exposed.top());
        const auto lastRow = std::upper_bound(m_rowEdges.cbegin(), m_rowEdges.cend(), exposed.bottom());
        const auto firstColumn =
            std::upper_bound(m_columnEdges.cbegin(), m_columnEdges.cend(), exposed.left());
        const auto lastColumn =
            std::upper_bound(m_columnEdges.cbegin(), m_columnEdges.cend(), exposed.right());
        // upper_bound finds the first edge beyond the position, so the row holding it is one
        // before. With edges 0, 30, 60, 90 and an exposed span of 35 to 50, both searches give
        // index 2: rowFrom is 1, rowTo is 2, and row 1 alone is painted. The clamp to 0 covers an
        // area that starts before the first edge.
        const qsizetype rowFrom = std::max<qsizetype>(0, firstRow - m_rowEdges.cbegin() - 1);
        const qsizetype rowTo = std::min<qsizetype>(m_shaded.size(), lastRow - m_rowEdges.cbegin());
        const qsizetype columnFrom = std::max<qsizetype>(0, firstColumn - m_columnEdges.cbegin() - 1);
        const qsizetype columnTo = lastColumn - m_columnEdges.cbegin();
        QPainter painter(this);
        for (qsizetype r = rowFrom; r < rowTo; ++r) {
            const QList<bool> &shaded = m_shaded.at(r);
            for (qsizetype c = columnFrom; c < std::min(columnTo, shaded.size()); ++c)
                ADFTableStyle::paintCell(painter, cellRect(r, c), shaded.at(c), palette());
        }
    }
    // The text comes after the cells, or their shading would cover it.
    ADFTextBlock::paintEvent(event);
}

void ADFTableText::changeEvent(QEvent *event)
{
    // The base class must run first: it gives the document the new font, which fitColumns then
    // measures.
    ADFTextBlock::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

// Columns take the width of their widest cell, which only laying the table out tells; those narrower than
// the minimum are then given it, and the table is laid out again.
void ADFTableText::fitColumns()
{
    if (!m_table)
        return;
    QTextTableFormat format = m_table->format();
    // Widths fixed by an earlier call would be measured in place of the natural ones, so they are
    // removed first.
    if (!format.columnWidthConstraints().isEmpty()) {
        format.clearColumnWidthConstraints();
        m_table->setFormat(format);
    }
    m_columnEdges.clear();
    placeCells();
    QList<QTextLength> widths;
    bool narrow = false;
    for (qsizetype c = 0; c + 1 < m_columnEdges.size(); ++c) {
        if (m_columnEdges.at(c + 1) - m_columnEdges.at(c) < ADFTableStyle::minimumColumnWidth) {
            widths.append(QTextLength(QTextLength::FixedLength, ADFTableStyle::minimumColumnWidth));
            narrow = true;
        } else {
            // A default QTextLength is variable, so this column keeps following its content.
            // Natural widths of 40 and 150 give one fixed 90 and one variable column.
            widths.append(QTextLength());
        }
    }
    // The measured edges go even when no column was narrow; the next cellRect or paint reads them
    // again from the final layout.
    m_columnEdges.clear();
    if (!narrow)
        return;
    format.setColumnWidthConstraints(widths);
    m_table->setFormat(format);
    updateGeometry();
}

// A cell's text begins one padding inside it, whatever the margins of its first block: the edges are read
// from the first block of each cell of the first column and of the first row.
void ADFTableText::placeCells() const
{
    if (!m_columnEdges.isEmpty() || !m_table)
        return;
    // Asking for the size completes the layout, so the block rectangles read below are final.
    const QSizeF size = document()->size();
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const auto cellOrigin = [&](int row, int column) {
        const QTextBlock first = m_table->cellAt(row, column).firstCursorPosition().block();
        return layout->blockBoundingRect(first).topLeft() -
               QPointF(ADFTableStyle::cellPadding, ADFTableStyle::cellPadding);
    };
    m_rowEdges.clear();
    m_rowEdges.reserve(m_table->rows() + 1);
    for (int r = 0; r < m_table->rows(); ++r)
        m_rowEdges.append(cellOrigin(r, 0).y());
    m_rowEdges.append(size.height());
    QList<qreal> columns;
    columns.reserve(m_table->columns() + 1);
    for (int c = 0; c < m_table->columns(); ++c)
        columns.append(cellOrigin(0, c).x());
    columns.append(size.width());
    // Assigned last, because a non-empty m_columnEdges tells later calls that both lists are
    // ready.
    m_columnEdges = std::move(columns);
}
