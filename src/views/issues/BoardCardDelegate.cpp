/*
 * Draws the rows of a board column and tells the view how large they are. The issue comes from the
 * column model, the checked, inspected and focused states from the store, and the line breaks and
 * heights from the shared sizes; only the hover progress is kept here. layoutFor turns a row and
 * its cell into the rectangles of a card's parts, and both paint and helpEvent go through it, so a
 * tooltip is looked up in the places that were painted.
 */
#include "BoardCardDelegate.h"

#include "BoardCardSizes.h"
#include "BoardColumnModel.h"
#include "store/AppStore.h"
#include "views/theme/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

BoardCardDelegate::BoardCardDelegate(AppStore &store, const BoardColumnModel &model, BoardCardSizes &sizes,
                                     QObject *parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_model(model)
    , m_sizes(sizes)
{
}

// The moment matters to the layout because the due badge is as wide as its label, which is worded
// relative to now.
BoardCardPainter::Layout BoardCardDelegate::layoutFor(int row, const QRect &cell) const
{
    return layoutFor(row, cell, QDateTime::currentDateTime());
}

// Expects a card row: paint and helpEvent check the row's kind before they come here.
BoardCardPainter::Layout BoardCardDelegate::layoutFor(int row, const QRect &cell, const QDateTime &now) const
{
    const Issue &issue = m_model.issue(row);
    return BoardCardPainter::layout(issue, cell, m_sizes.summaryLineCount(issue, cell.width()),
                                    m_sizes.lineHeight(), now);
}

// Stores the progress without repainting, which is left to the caller. Reaching 0 removes the
// entry, so the hash holds only raised cards and hover() answers 0 for the others. Keys, unlike
// rows, still name the same card after the column's issues change.
void BoardCardDelegate::setHover(const QString &key, qreal progress)
{
    if (progress <= 0)
        m_hover.remove(key);
    else
        m_hover.insert(key, progress);
}

void BoardCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const int row = index.row();
    switch (m_model.kind(row)) {
    case BoardColumnModel::RowKind::card: {
        const Issue &issue = m_model.issue(row);
        BoardCardPainter::State state;
        state.checked = m_store.checked().contains(issue.key);
        state.inspected = m_store.inspectorKey() == issue.key;
        state.focused = m_store.focusedKey() == issue.key;
        state.hover = hover(issue.key);
        // The clock is read once per card: reading it converts to local time, which is not free.
        const QDateTime now = QDateTime::currentDateTime();
        // The layout and the painter get the same moment, so the due label that was measured is
        // the one drawn, even if midnight passes in between.
        BoardCardPainter::paint(*painter, issue, layoutFor(row, option.rect, now),
                                m_sizes.summaryLines(issue, option.rect.width()), m_sizes.lineHeight(), state,
                                option.palette, now);
        break;
    }
    case BoardColumnModel::RowKind::placeholder:
        paintPlaceholder(*painter, option.rect, option.palette);
        break;
    case BoardColumnModel::RowKind::footer:
        break;
    }
}

// The list does not say how wide the cell will be when it asks for its size: cells are always as wide as
// their column. A card not measured yet gets a guessed height; the list measures the cards it shows.
QSize BoardCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    constexpr int width = BoardCardPainter::cellWidth;
    const int row = index.row();
    switch (m_model.kind(row)) {
    case BoardColumnModel::RowKind::card: {
        const Issue &issue = m_model.issue(row);
        const std::optional<int> known = m_sizes.knownCellHeight(issue, width);
        // The list's measureShownCards recognises such a guessed card by the same empty
        // knownCellHeight.
        return QSize(width, known ? *known : m_sizes.estimatedCellHeight(issue, width));
    }
    case BoardColumnModel::RowKind::placeholder:
        // paintPlaceholder starts its frame one verticalInset below the cell's top; the second
        // inset leaves the same gap underneath.
        return QSize(width, BoardColumnModel::placeholderHeight + 2 * BoardCardPainter::verticalInset);
    case BoardColumnModel::RowKind::footer:
        break;
    }
    return QSize(width, BoardColumnModel::footerHeight);
}

bool BoardCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || m_model.kind(index.row()) != BoardColumnModel::RowKind::card)
        return false;
    const QString text = BoardCardPainter::toolTip(m_model.issue(index.row()),
                                                   layoutFor(index.row(), option.rect), event->pos());
    // The pointer is on the cell but on no part that has a tip: the tip of the part it just left
    // is taken down, and the event still counts as handled.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Qt hides the tip once the pointer leaves option.rect, which is in the viewport's
    // coordinates, hence the viewport as the widget.
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}

void BoardCardDelegate::paintPlaceholder(QPainter &painter, const QRect &cell, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(cell.left() + BoardCardPainter::sideInset,
                       cell.top() + BoardCardPainter::verticalInset,
                       cell.width() - 2 * BoardCardPainter::sideInset, BoardColumnModel::placeholderHeight);
    QPen dashes(Theme::primary(palette, 0.08), 1);
    // Dash lengths count in pen widths; at width 1 this draws 4 and skips 4.
    dashes.setDashPattern({4, 4});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen covers half a pixel on each side of its path. Moving the path in by 0.5 keeps
    // the dashes inside the frame, and the radius of 9.5 gives them an outer corner of 10.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.setFont(Theme::font(10));
    painter.setPen(Theme::text(palette, TextStyle::tertiary));
    painter.drawText(frame, Qt::AlignCenter, QStringLiteral("Déposer ici"));
    painter.restore();
}
