#include "BoardCardList.h"

#include "BoardCardDelegate.h"
#include "BoardCardSizes.h"
#include "BoardColumnModel.h"
#include "DragPreview.h"
#include "IssueListView.h"
#include "RowPicker.h"
#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/OptionListView.h"
#include "views/theme/Motion.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVariantAnimation>

BoardCardList::BoardCardList(AppStore &store, BoardCardSizes &sizes, const ContextMenu &contextMenu,
                             QWidget *parent)
    : QListView(parent)
    , m_store(store)
    , m_sizes(sizes)
    , m_contextMenu(contextMenu)
    , m_model(new BoardColumnModel(this))
    , m_delegate(new BoardCardDelegate(store, *m_model, sizes, this))
    , m_rising(new QVariantAnimation(this))
    , m_settling(new QVariantAnimation(this))
    , m_pickerAnchor(new QWidget(viewport()))
{
    m_pickerAnchor->hide();
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(NoSelection);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    // Drops belong to the column around the list, which Qt finds by walking up from here.
    setDragDropMode(NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    Avatar::repaintWhenPhotosArrive(viewport());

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
    std::optional<std::pair<QString, int>> anchor;
    const int top = indexAt(QPoint(viewport()->width() / 2, 0)).row();
    if (top >= 0 && m_model->kind(top) == BoardColumnModel::RowKind::card)
        anchor = std::pair(m_model->issue(top).key, visualRect(m_model->index(top)).top());

    m_model->setIssues(std::move(issues));

    if (m_hovered && m_model->rowOf(*m_hovered) < 0)
        setHovered(std::nullopt);
    if (!anchor)
        return;
    const int row = m_model->rowOf(anchor->first);
    if (row < 0 || row == top)
        return;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(m_model->index(row));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - anchor->second);
}

void BoardCardList::doItemsLayout()
{
    const QScopedValueRollback placing(m_placing, true);
    QListView::doItemsLayout();
    while (measureShownCards())
        QListView::doItemsLayout();
}

void BoardCardList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    if (!m_placing && measureShownCards())
        doItemsLayout();
}

bool BoardCardList::measureShownCards()
{
    constexpr int width = BoardCardPainter::cellWidth;
    const int top = indexAt(QPoint(viewport()->width() / 2, 0)).row();
    if (top < 0)
        return false;
    bool misplaced = false;
    for (int row = top; row < m_model->rowCount() && m_model->kind(row) == BoardColumnModel::RowKind::card;
         ++row) {
        const QRect cell = visualRect(m_model->index(row));
        if (cell.top() >= viewport()->height())
            break;
        const Issue &issue = m_model->issue(row);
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

OptionListView *BoardCardList::openPicker() const
{
    return m_picker;
}

// A card whose summary changed may have grown or shrunk: the rows are placed again (from the kept heights,
// so only the changed cards are measured).
void BoardCardList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    scheduleDelayedItemsLayout();
}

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
    if (layout.assignee.contains(pos)) {
        showPicker(PickerKind::assignee, key, layout.assignee);
        return;
    }
    if (layout.priority.contains(pos)) {
        showPicker(PickerKind::priority, key, layout.priority);
        return;
    }
    m_press = std::pair(key, pos);
}

void BoardCardList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_press && (event->buttons() & Qt::LeftButton) &&
        (pos - m_press->second).manhattanLength() >= QApplication::startDragDistance()) {
        const QString key = m_press->first;
        m_press.reset();
        setHovered(std::nullopt);
        DragPreview::drag(this, IssueListView::dragData(key), m_store.issue(key));
        return;
    }
    const int row = cardAt(pos);
    setHovered(row >= 0 ? std::optional(m_model->issue(row).key) : std::nullopt);
}

// A card is clicked when the button comes up without a drag having started, so pressing a checked card to
// drag it keeps the checks that the drop brings along.
void BoardCardList::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_press || event->button() != Qt::LeftButton)
        return;
    const QString key = std::exchange(m_press, std::nullopt)->first;
    m_store.handleClick(key, event->modifiers());
}

// A second click is a second single click; the base view would open an editor.
void BoardCardList::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void BoardCardList::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

// Keys belong to the store's key handler on the window; the cards move nothing themselves.
void BoardCardList::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void BoardCardList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = cardAt(event->pos());
    if (!m_contextMenu || row < 0)
        return;
    QMenu menu(this);
    m_contextMenu(menu, m_store.contextKeys(m_model->issue(row).key));
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void BoardCardList::setHovered(const std::optional<QString> &key)
{
    if (key == m_hovered)
        return;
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
    animatedKey = key;
    animation->stop();
    animation->setStartValue(m_delegate->hover(key));
    animation->setEndValue(to);
    Motion::start(animation, Motion::Spring::cardHover);
}

void BoardCardList::repaintCard(const QString &key)
{
    const int row = m_model->rowOf(key);
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

// The picker acts on the keys of the card's context: all checked issues when the card is checked, else the
// card alone.
void BoardCardList::showPicker(PickerKind kind, const QString &key, const QRectF &zone)
{
    m_pickerKeys = m_store.contextKeys(key);
    m_pickerAnchor->setGeometry(zone.toAlignedRect());
    m_picker = RowPicker::open(m_store, kind, m_pickerKeys, m_pickerAnchor);
}
