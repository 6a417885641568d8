/*
 * Shows a column's cards and turns the pointer into hover, clicks, pickers and drags. Pointer
 * handling rests on cardAt, which accepts only points on the card's rounded shape. Rows are first
 * placed at known or guessed heights; doItemsLayout and scrollContentsBy then have
 * measureShownCards check the cards in view, and the rows are placed again when a guess was off.
 * Hover runs on two animations that write their progress into the delegate and repaint the card
 * they move. Issue keys, not rows, are kept between events, because setIssues can shift the rows.
 */
#include "BoardCardList.h"

#include "BoardCardDelegate.h"
#include "BoardCardSizes.h"
#include "BoardColumnModel.h"
#include "store/AppStore.h"
#include "views/components/FocusRing.h"
#include "views/theme/Motion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVariantAnimation>

// Members are initialised in the order the class declares them. The delegate is handed *m_model,
// so m_model must stay declared ahead of m_delegate.
BoardCardList::BoardCardList(AppStore &store, BoardCardSizes &sizes, const ContextMenu &contextMenu,
                             QWidget *parent)
    : IssueItemsView(store, contextMenu, parent)
    , m_sizes(sizes)
    , m_model(new BoardColumnModel(this))
    , m_delegate(new BoardCardDelegate(store, *m_model, sizes, this))
    , m_rising(new QVariantAnimation(this))
    , m_settling(new QVariantAnimation(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drops belong to the column around the list, which Qt finds by walking up from here.
    setDragDropMode(NoDragDrop);
    setAcceptDrops(false);
    // The viewport covers the list's content and is met first in that walk, so it has to refuse
    // drops as well.
    viewport()->setAcceptDrops(false);
    setAutoFillBackground(false);

    // The slot captures the address of the key member, not its text, so each tick applies to
    // whichever card animateHover last assigned to that animation.
    for (auto [animation, key] : {std::pair(m_rising, &m_risingKey), std::pair(m_settling, &m_settlingKey)}) {
        connect(animation, &QVariantAnimation::valueChanged, this, [this, key = key](const QVariant &value) {
            m_delegate->setHover(*key, value.toReal());
            repaintCard(*key);
        });
    }
}

// The first card on screen stays where it is when cards come or go above it.
void BoardCardList::setIssues(IssueSlice issues)
{
    // Taken before the model changes, while the rows on screen still match the old slice.
    const std::optional<Anchor> anchor = topIssue();
    m_model->setIssues(std::move(issues));
    // The hovered card has left the column. Its settling animation still runs: the repaints find
    // no row and do nothing, and the delegate's entry goes away when the progress reaches 0.
    if (m_hovered && m_model->rowOf(*m_hovered) < 0)
        setHovered(std::nullopt);
    keepInPlace(anchor);
}

void BoardCardList::doItemsLayout()
{
    // Placing rows can scroll the view, which enters scrollContentsBy; without the flag that would
    // start another layout from inside this one. The rollback restores the former value on every
    // way out.
    const QScopedValueRollback placing(m_placing, true);
    QListView::doItemsLayout();
    // One pass may not be enough: a card guessed at 90 that measures 74 pulls the rows below it up
    // by 16, which can bring further guessed cards into view.
    while (measureShownCards())
        QListView::doItemsLayout();
}

void BoardCardList::scrollContentsBy(int dx, int dy)
{
    // The rows move first, so that the measuring sees the cards that just scrolled in.
    QListView::scrollContentsBy(dx, dy);
    if (!m_placing && measureShownCards())
        doItemsLayout();
}

// The card the keyboard is on wears the ring, as the list's focused row does.
void BoardCardList::paintEvent(QPaintEvent *event)
{
    // The cards are painted first, so the ring lies over them.
    IssueItemsView::paintEvent(event);
    const std::optional<QString> &key = store().focusedKey();
    if (!key || !FocusRing::shows(*this))
        return;
    const QRect card = cardRect(*key);
    if (card.isEmpty())
        return;
    QPainter painter(viewport());
    QPainterPath edge;
    // The ring's path runs 1 pixel outside the card, so its radius is the card's 11 plus 1, which
    // keeps the two corners concentric.
    edge.addRoundedRect(QRectF(card).adjusted(-1, -1, 1, 1), 12, 12);
    FocusRing::paint(painter, edge);
}

bool BoardCardList::measureShownCards()
{
    constexpr int width = BoardCardPainter::cellWidth;
    const int top = indexAt(QPoint(viewport()->width() / 2, 0)).row();
    if (top < 0)
        return false;
    bool misplaced = false;
    // Cards are measured down to the first row of another kind, whose height is fixed and needs no
    // check.
    for (int row = top; row < m_model->rowCount() && m_model->kind(row) == BoardColumnModel::RowKind::card;
         ++row) {
        const QRect cell = visualRect(m_model->index(row));
        if (cell.top() >= viewport()->height())
            break;
        const Issue &issue = m_model->issue(row);
        // Whether the height is known has to be asked before cellHeight measures it. The loop goes
        // on after a mismatch, so that one new placing corrects all the cards in view.
        if (!m_sizes.knownCellHeight(issue, width) && m_sizes.cellHeight(issue, width) != cell.height())
            misplaced = true;
    }
    return misplaced;
}

QRect BoardCardList::cardRect(const QString &key) const
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return {};
    const QRect cell = visualRect(m_model->index(row));
    return m_delegate->layoutFor(row, cell).card.toAlignedRect();
}

// A card whose summary changed may have grown or shrunk: the rows are placed again (from the kept heights,
// so only the changed cards are measured).
void BoardCardList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    scheduleDelayedItemsLayout();
}

// The cell is larger than its card, so a point in the gap between two cards, or just outside a
// rounded corner, gives -1. The radius has to match the one BoardCardPainter draws with.
int BoardCardList::cardAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || m_model->kind(index.row()) != BoardColumnModel::RowKind::card)
        return -1;
    const QRectF card = m_delegate->layoutFor(index.row(), visualRect(index)).card;
    QPainterPath shape;
    shape.addRoundedRect(card, 11, 11);
    return shape.contains(QPointF(pos)) ? index.row() : -1;
}

std::optional<QString> BoardCardList::issueAt(const QPoint &pos) const
{
    const int row = cardAt(pos);
    return row >= 0 ? std::optional(m_model->issue(row).key) : std::nullopt;
}

std::optional<QString> BoardCardList::issueOfRow(int row) const
{
    if (m_model->kind(row) != BoardColumnModel::RowKind::card)
        return std::nullopt;
    return m_model->issue(row).key;
}

int BoardCardList::rowOfIssue(const QString &key) const
{
    return m_model->rowOf(key);
}

void BoardCardList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = cardAt(pos);
    if (row < 0)
        return;
    const QString key = m_model->issue(row).key;
    const BoardCardPainter::Layout layout = m_delegate->layoutFor(row, visualRect(m_model->index(row)));
    // The same layout that was painted decides what was hit. The avatar and the priority are
    // tested first and return before pressIssue, so opening a picker does not also begin a click
    // or a drag of the card.
    if (layout.assignee.contains(pos)) {
        showPicker(PickerKind::assignee, key, layout.assignee);
        return;
    }
    if (layout.priority.contains(pos)) {
        showPicker(PickerKind::priority, key, layout.priority);
        return;
    }
    pressIssue(key, pos);
}

void BoardCardList::mouseMoveEvent(QMouseEvent *event)
{
    // Once the move belongs to a drag, the hover is left as it is.
    if (dragPressedIssue(*event))
        return;
    const int row = cardAt(event->position().toPoint());
    setHovered(row >= 0 ? std::optional(m_model->issue(row).key) : std::nullopt);
}

// A card is clicked when the button comes up without a drag having started, so pressing a checked card to
// drag it keeps the checks that the drop brings along.
void BoardCardList::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<QString> key = takePress())
        clickIssue(*key, event->modifiers());
}

void BoardCardList::clearHover()
{
    setHovered(std::nullopt);
}

void BoardCardList::setHovered(const std::optional<QString> &key)
{
    // Moves within one card stop here; otherwise each of them would restart the animation.
    if (key == m_hovered)
        return;
    // Settling comes before rising. If the pointer leaves A for B while A is still rising, this
    // call stops m_rising and lets A glide down from where it is; the other way round, m_rising
    // would be reused for B first and A would drop to 0 at once.
    if (m_hovered)
        animateHover(m_settling, m_settlingKey, *m_hovered, 0);
    m_hovered = key;
    if (key)
        animateHover(m_rising, m_risingKey, *key, 1);
}

void BoardCardList::animateHover(QVariantAnimation *animation, QString &animatedKey, const QString &key,
                                 qreal to)
{
    // The card this animation was moving is no longer under the pointer: it drops back at once.
    if (animation->state() == QAbstractAnimation::Running && animatedKey != key) {
        animation->stop();
        m_delegate->setHover(animatedKey, 0);
        repaintCard(animatedKey);
    }
    // A card the other animation is moving is taken over from where it is.
    QVariantAnimation *other = animation == m_rising ? m_settling : m_rising;
    QString &otherKey = animation == m_rising ? m_settlingKey : m_risingKey;
    if (other->state() == QAbstractAnimation::Running && otherKey == key)
        other->stop();
    // The key is set before the values and the start, since a valueChanged they cause is applied
    // to the card named here.
    animatedKey = key;
    animation->stop();
    // A card left at 0.6 on its way up settles from 0.6, without jumping to 1 first.
    animation->setStartValue(m_delegate->hover(key));
    animation->setEndValue(to);
    Motion::start(animation, Motion::Spring::cardHover);
}

void BoardCardList::repaintCard(const QString &key)
{
    const int row = m_model->rowOf(key);
    // The whole cell is repainted, because the shadow and the hover's slight enlargement reach
    // past the card's edge.
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}
