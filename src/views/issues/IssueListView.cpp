#include "IssueListView.h"

#include "GroupHeaderPainter.h"
#include "IssueListDelegate.h"
#include "IssueListModel.h"
#include "KeyColumn.h"
#include "store/AppStore.h"
#include "views/theme/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

IssueListView::IssueListView(AppStore &store, QWidget *parent)
    : IssueItemsView(store, contextMenu, parent)
    , m_model(new IssueListModel(this))
    , m_delegate(new IssueListDelegate(store, *m_model, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_anchor = topIssue(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        setHoveredRow(-1);
        keepInPlace(std::exchange(m_anchor, std::nullopt));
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
        if (const std::optional<QString> &key = this->store().focusedKey())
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
    const int height = Theme::groupHeaderHeight(store().density());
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
    const int top = Theme::groupHeaderHeight(store().density());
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
    GroupHeaderPainter::paint(painter, pinned.rect, group,
                              GroupHeaderPainter::listStyle(m_model->isCollapsed(group.id)), palette());
}

int IssueListView::rowAt(const QPoint &pos) const
{
    const Pinned pinned = pinnedHeader();
    if (pinned.group >= 0 && pinned.rect.contains(pos))
        return m_model->headerRow(pinned.group);
    return indexAt(pos).row();
}

std::optional<std::pair<int, QRect>> IssueListView::headerAt(const QPoint &pos) const
{
    const Pinned pinned = pinnedHeader();
    if (pinned.group >= 0 && pinned.rect.contains(pos))
        return std::pair(pinned.group, pinned.rect);
    const int row = indexAt(pos).row();
    if (row < 0 || m_model->kind(row) != IssueListModel::RowKind::header)
        return std::nullopt;
    return std::pair(m_model->groupIndex(row), visualRect(m_model->index(row)));
}

std::optional<QString> IssueListView::issueAt(const QPoint &pos) const
{
    const int row = rowAt(pos);
    return row >= 0 ? issueOfRow(row) : std::nullopt;
}

std::optional<QString> IssueListView::issueOfRow(int row) const
{
    if (m_model->kind(row) != IssueListModel::RowKind::issue)
        return std::nullopt;
    return m_model->issue(row).key;
}

int IssueListView::rowOfIssue(const QString &key) const
{
    return m_model->rowOf(key);
}

// The new-issue button of a header, pinned or not, names what it does.
bool IssueListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const auto header = headerAt(help->pos())) {
            const QRect plus =
                GroupHeaderPainter::plusRect(header->second, GroupHeaderPainter::listStyle(false));
            if (plus.contains(help->pos()))
                QToolTip::showText(help->globalPos(), GroupHeaderPainter::plusHelp(), viewport(), plus);
            else
                QToolTip::hideText();
            return true;
        }
    }
    return IssueItemsView::viewportEvent(event);
}

void IssueListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (const auto header = headerAt(pos)) {
        clickHeader(header->first, header->second, pos);
        return;
    }
    const int row = indexAt(pos).row();
    if (row < 0 || m_model->kind(row) != IssueListModel::RowKind::issue)
        return;
    const QRect rect = visualRect(m_model->index(row));
    const Issue &issue = m_model->issue(row);
    const QString key = issue.key;
    const RowLayout layout = m_delegate->layoutFor(issue, rect.width());
    const QPointF inRow = QPointF(pos - rect.topLeft());
    switch (hitTest(layout, inRow)) {
    case RowZone::checkbox:
        store().toggleCheck(key);
        break;
    case RowZone::priority:
        showPicker(PickerKind::priority, key, layout.priority.translated(rect.topLeft()));
        break;
    case RowZone::status:
        showPicker(PickerKind::status, key, layout.status.translated(rect.topLeft()));
        break;
    case RowZone::assignee:
        showPicker(PickerKind::assignee, key, layout.assignee.translated(rect.topLeft()));
        break;
    case RowZone::row:
        pressIssue(key, pos);
        clickIssue(key, event->modifiers());
        break;
    }
}

void IssueListView::mouseMoveEvent(QMouseEvent *event)
{
    if (dragPressedIssue(*event))
        return;
    const int row = rowAt(event->position().toPoint());
    setHoveredRow(row >= 0 && m_model->kind(row) == IssueListModel::RowKind::issue ? row : -1);
}

void IssueListView::mouseReleaseEvent(QMouseEvent *event)
{
    takePress();
    event->accept();
}

void IssueListView::clearHover()
{
    setHoveredRow(-1);
}

void IssueListView::refreshGroups()
{
    m_model->setGroups(store().groups(), store().collapsedGroups());
    m_delegate->setKeyWidth(m_keyColumn.widthOf(store().visibleIssues().keys()));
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
    if (GroupHeaderPainter::plusRect(rect, GroupHeaderPainter::listStyle(false)).contains(pos)) {
        const auto *project = std::get_if<IssueGroup::Project>(&header.kind);
        store().newIssue(project && project->project ? std::optional(project->project->key) : std::nullopt);
        return;
    }
    store().toggleGroup(header.id);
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
