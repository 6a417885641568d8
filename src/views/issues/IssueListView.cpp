#include "IssueListView.h"

#include "DragPreview.h"
#include "GroupHeaderPainter.h"
#include "IssueListDelegate.h"
#include "IssueListModel.h"
#include "KeyColumn.h"
#include "RowPicker.h"
#include "store/AppStore.h"
#include "views/components/OptionListView.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

IssueListView::IssueListView(AppStore &store, QWidget *parent)
    : QListView(parent)
    , m_store(store)
    , m_model(new IssueListModel(this))
    , m_delegate(new IssueListDelegate(store, *m_model, this))
    , m_pickerAnchor(new QWidget(viewport()))
{
    m_pickerAnchor->hide();
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(NoSelection);
    setVerticalScrollMode(ScrollPerPixel);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_anchor.reset();
        for (int row = indexAt(QPoint(0, 0)).row(); row >= 0 && row < m_model->rowCount(); ++row) {
            if (m_model->kind(row) != IssueListModel::RowKind::issue)
                continue;
            m_anchor = std::pair(m_model->issue(row).key, visualRect(m_model->index(row)).top());
            break;
        }
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        setHoveredRow(-1);
        if (!m_anchor)
            return;
        const int row = m_model->rowOf(m_anchor->first);
        if (row < 0)
            return;
        executeDelayedItemsLayout();
        const QRect rect = visualRect(m_model->index(row));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - m_anchor->second);
    });

    connect(&store, &AppStore::groupsChanged, this, &IssueListView::refreshGroups);
    connect(&store, &AppStore::collapsedGroupsChanged, this, &IssueListView::refreshGroups);
    connect(&store, &AppStore::checkedChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::inspectorKeyChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::displayChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::scopeChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::densityChanged, this, &IssueListView::relayout);
    connect(&store, &AppStore::focusedKeyChanged, this, [this] {
        repaintRows();
        if (const std::optional<QString> &key = m_store.focusedKey())
            scrollToIssue(*key);
    });
    connect(&Theme::instance(), &Theme::changed, this, &IssueListView::repaintRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { setHoveredRow(-1); });
    refreshGroups();
}

IssueListView::Pinned IssueListView::pinnedHeader() const
{
    const int top = indexAt(QPoint(0, 0)).row();
    if (top < 0 || m_model->kind(top) == IssueListModel::RowKind::spacer)
        return {};
    const int group = m_model->groupIndex(top);
    const int headerRow = m_model->headerRow(group);
    const QRect headerRect = visualRect(m_model->index(headerRow));
    if (headerRect.top() >= 0)
        return {};
    const int height = Theme::groupHeaderHeight(m_store.density());
    int y = 0;
    if (group + 1 < m_model->groupCount()) {
        const QRect next = visualRect(m_model->index(m_model->headerRow(group + 1)));
        y = std::min(0, next.top() - height);
    }
    return {group, QRect(0, y, viewport()->width(), height)};
}

void IssueListView::scrollToIssue(const QString &key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(m_model->index(row));
    // The row's own group header is pinned above it whenever the row sits near the top.
    const int top = Theme::groupHeaderHeight(m_store.density());
    const int bottom = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() < top)
        bar->setValue(bar->value() + rect.top() - top);
    else if (rect.bottom() + 1 > bottom)
        bar->setValue(bar->value() + rect.bottom() + 1 - bottom);
}

void IssueListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    const Pinned pinned = pinnedHeader();
    if (pinned.group < 0)
        return;
    QPainter painter(viewport());
    const IssueGroup &group = m_model->group(m_model->headerRow(pinned.group));
    GroupHeaderPainter::paint(painter, pinned.rect, group, m_model->isCollapsed(group.id), palette());
}

int IssueListView::rowAt(const QPoint &pos) const
{
    const Pinned pinned = pinnedHeader();
    if (pinned.group >= 0 && pinned.rect.contains(pos))
        return m_model->headerRow(pinned.group);
    return indexAt(pos).row();
}

void IssueListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const Pinned pinned = pinnedHeader();
    if (pinned.group >= 0 && pinned.rect.contains(pos)) {
        clickHeader(pinned.group, pinned.rect, pos);
        return;
    }
    const int row = indexAt(pos).row();
    if (row < 0)
        return;
    const QRect rect = visualRect(m_model->index(row));
    switch (m_model->kind(row)) {
    case IssueListModel::RowKind::header:
        clickHeader(m_model->groupIndex(row), rect, pos);
        break;
    case IssueListModel::RowKind::issue: {
        const Issue &issue = m_model->issue(row);
        const QString key = issue.key;
        const RowLayout layout = m_delegate->layoutFor(issue, rect.width());
        const QPointF inRow = QPointF(pos - rect.topLeft());
        switch (hitTest(layout, inRow)) {
        case RowZone::checkbox:
            m_store.toggleCheck(key);
            break;
        case RowZone::priority:
            showPicker(PickerKind::priority, key, layout.priority.translated(rect.topLeft()).toAlignedRect());
            break;
        case RowZone::status:
            showPicker(PickerKind::status, key, layout.status.translated(rect.topLeft()).toAlignedRect());
            break;
        case RowZone::assignee:
            showPicker(PickerKind::assignee, key, layout.assignee.translated(rect.topLeft()).toAlignedRect());
            break;
        case RowZone::row:
            m_press = std::pair(key, pos);
            m_store.handleClick(key, event->modifiers());
            break;
        }
        break;
    }
    case IssueListModel::RowKind::spacer:
        break;
    }
}

void IssueListView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_press && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_press->second).manhattanLength() >=
            QApplication::startDragDistance()) {
        const QString key = m_press->first;
        m_press.reset();
        dragIssue(key);
        return;
    }
    const int row = rowAt(event->position().toPoint());
    setHoveredRow(row >= 0 && m_model->kind(row) == IssueListModel::RowKind::issue ? row : -1);
}

void IssueListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_press.reset();
    event->accept();
}

// A second click is a second single click; the base view would open an editor.
void IssueListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void IssueListView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    QListView::leaveEvent(event);
}

// Keys belong to the store's key handler on the window; the list moves nothing itself.
void IssueListView::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void IssueListView::refreshGroups()
{
    m_model->setGroups(m_store.groups(), m_store.collapsedGroups());
    m_delegate->setKeyWidth(KeyColumn::width(m_store.visibleIssues().keys()));
    viewport()->update();
}

void IssueListView::repaintRows()
{
    viewport()->update();
}

void IssueListView::relayout()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void IssueListView::clickHeader(int group, const QRect &rect, const QPoint &pos)
{
    const IssueGroup &header = m_model->group(m_model->headerRow(group));
    if (GroupHeaderPainter::plusRect(rect).contains(pos)) {
        const auto *project = std::get_if<IssueGroup::Project>(&header.kind);
        m_store.newIssue(project && project->project ? std::optional(project->project->key) : std::nullopt);
        return;
    }
    m_store.toggleGroup(header.id);
}

void IssueListView::setHoveredRow(int row)
{
    const int before = m_delegate->hoveredRow();
    if (before == row)
        return;
    m_delegate->setHoveredRow(row);
    if (before >= 0 && before < m_model->rowCount())
        viewport()->update(visualRect(m_model->index(before)));
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

OptionListView *IssueListView::openPicker() const
{
    return m_picker;
}

QMimeData *IssueListView::dragData(const QString &key)
{
    auto *data = new QMimeData;
    data->setText(key);
    return data;
}

void IssueListView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos());
    if (!m_delegate->contextMenu || row < 0 || m_model->kind(row) != IssueListModel::RowKind::issue)
        return;
    QMenu menu(this);
    m_delegate->contextMenu(menu, m_store.contextKeys(m_model->issue(row).key));
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

// The picker acts on the keys of the row's context: all checked issues when the row is checked, else the
// row alone; its rows follow the store while it is open.
void IssueListView::showPicker(PickerKind kind, const QString &key, const QRect &zone)
{
    m_pickerKeys = m_store.contextKeys(key);
    m_pickerAnchor->setGeometry(zone);
    m_picker = RowPicker::open(m_store, kind, m_pickerKeys, m_pickerAnchor);
}

void IssueListView::dragIssue(const QString &key)
{
    DragPreview::drag(this, dragData(key), m_store.issue(key));
}
