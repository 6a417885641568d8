#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>

struct Issue;
class QPainter;
class QPalette;

// Paints one card of the board: type, key and assignee picker on top, the summary on up to three lines, then
// the priority picker, the due badge and the first two labels. The card is drawn inside a cell of the
// column's list, inset so that its shadow and its slight growth under the pointer stay inside the cell.
class BoardCardPainter
{
public:
    struct State
    {
        bool checked = false;
        bool inspected = false;
        bool focused = false;
        // 0 at rest, 1 fully raised under the pointer; in between while the card moves.
        qreal hover = 0;
    };

    // Where every part of a card goes, in cell coordinates; a part not shown has an empty rectangle.
    struct Layout
    {
        QRectF card;
        QRectF type;
        QRectF key;
        QRectF assignee;
        QRectF summary;
        QRectF priority;
        QRectF due;
        QList<QRectF> labels;
    };

    static constexpr int maxSummaryLines = 3;
    // A card's cell spans its column's whole width.
    static constexpr int cellWidth = 296;
    // The free room around a card in its cell: at each side, and above and below (half the gap between
    // two cards).
    static constexpr int sideInset = 8;
    static constexpr int verticalInset = 4;
    static constexpr int padding = 12;

    static QFont summaryFont();
    // The width the summary wraps in, for a cell of that width.
    static qreal summaryWidth(int cellWidth);
    // The height of a cell whose summary takes that many lines.
    static int cellHeight(int summaryLines, qreal lineHeight);
    static Layout layout(const Issue &issue, const QRectF &cell, int summaryLines, qreal lineHeight,
                         const QDateTime &now);
    static void paint(QPainter &painter, const Issue &issue, const Layout &layout, const QStringList &summary,
                      qreal lineHeight, const State &state, const QPalette &palette, const QDateTime &now);
    // The tool tip of the part of the card under the point, as rich text with every outside text escaped;
    // empty where the card has none.
    static QString toolTip(const Issue &issue, const Layout &layout, const QPointF &point);
};
