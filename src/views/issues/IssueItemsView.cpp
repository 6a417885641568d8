#include "IssueItemsView.h"

#include "DragPreview.h"
#include "RowPicker.h"
#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/OptionListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

IssueItemsView::IssueItemsView(AppStore &store, const ContextMenu &contextMenu, QWidget *parent)
    : QListView(parent)
    , m_store(store)
    , m_contextMenu(contextMenu)
    , m_pickerAnchor(new QWidget(viewport()))
{
    m_pickerAnchor->hide();
    setSelectionMode(NoSelection);
    setVerticalScrollMode(ScrollPerPixel);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    Avatar::repaintWhenPhotosArrive(viewport());
}

OptionListView *IssueItemsView::openPicker() const
{
    return m_picker;
}

QMimeData *IssueItemsView::dragData(const QString &key)
{
    auto *data = new QMimeData;
    data->setText(key);
    return data;
}

void IssueItemsView::clickIssue(const QString &key, Qt::KeyboardModifiers modifiers)
{
    // The window gives up its keyboard focus: a text field that was being edited stops taking the keys, which
    // go to the list's keys again.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == window())
        focus->clearFocus();
    m_store.handleClick(key, modifiers);
}

// The picker acts on the keys of the issue's context: all checked issues when the issue is checked, else the
// issue alone; its rows follow the store while it is open.
void IssueItemsView::showPicker(PickerKind kind, const QString &key, const QRectF &zone)
{
    m_pickerKeys = m_store.contextKeys(key);
    m_pickerAnchor->setGeometry(zone.toAlignedRect());
    m_picker = RowPicker::open(m_store, kind, m_pickerKeys, m_pickerAnchor);
}

bool IssueItemsView::dragPressedIssue(const QMouseEvent &event)
{
    if (!m_press || !(event.buttons() & Qt::LeftButton) ||
        (event.position().toPoint() - m_press->second).manhattanLength() < QApplication::startDragDistance())
        return false;
    const QString key = std::exchange(m_press, std::nullopt)->first;
    clearHover();
    DragPreview::drag(this, dragData(key), m_store.issue(key));
    return true;
}

std::optional<QString> IssueItemsView::takePress()
{
    const std::optional<std::pair<QString, QPoint>> press = std::exchange(m_press, std::nullopt);
    return press ? std::optional(press->first) : std::nullopt;
}

std::optional<IssueItemsView::Anchor> IssueItemsView::topIssue() const
{
    for (int row = indexAt(QPoint(viewport()->width() / 2, 0)).row(); row >= 0 && row < model()->rowCount();
         ++row) {
        if (const std::optional<QString> key = issueOfRow(row))
            return Anchor{*key, visualRect(model()->index(row, 0)).top()};
    }
    return std::nullopt;
}

void IssueItemsView::keepInPlace(const std::optional<Anchor> &anchor)
{
    if (!anchor)
        return;
    const int row = rowOfIssue(anchor->key);
    if (row < 0)
        return;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(model()->index(row, 0));
    if (rect.top() != anchor->top)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - anchor->top);
}

// A second click is a second single click; the base view would open an editor.
void IssueItemsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

// Keys belong to the store's key handler on the window; the view moves nothing itself.
bool IssueItemsView::keepsKey(const QKeyEvent &) const
{
    return false;
}

void IssueItemsView::keyPressEvent(QKeyEvent *event)
{
    // Maj+F10 asks for the focused issue's menu, as the Menu key does on this desktop's lists.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        showFocusedIssueMenu();
        return;
    }
    event->ignore();
}

void IssueItemsView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard, the menu is the focused issue's, wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showFocusedIssueMenu();
        return;
    }
    if (const std::optional<QString> key = issueAt(event->pos()))
        showContextMenu(*key, event->globalPos());
}

void IssueItemsView::showFocusedIssueMenu()
{
    const std::optional<QString> &key = m_store.focusedKey();
    const int row = key ? rowOfIssue(*key) : -1;
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    scrollTo(index);
    const QRect rect = visualRect(index);
    showContextMenu(*key,
                    viewport()->mapToGlobal(QPoint(rect.left() + rect.height() / 2, rect.center().y())));
}

void IssueItemsView::showContextMenu(const QString &key, const QPoint &globalPos)
{
    if (!m_contextMenu)
        return;
    QMenu menu(this);
    m_contextMenu(menu, m_store.contextKeys(key));
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

void IssueItemsView::leaveEvent(QEvent *event)
{
    clearHover();
    QListView::leaveEvent(event);
}
