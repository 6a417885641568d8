#include "IssueListView.h"

#include "GroupHeaderPainter.h"
#include "IssueListDelegate.h"
#include "IssueListModel.h"
#include "KeyColumn.h"
#include "store/AppStore.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>

IssueListView::IssueListView(AppStore &store, QWidget *parent)
    : IssueItemsView(store, contextMenu, parent)
    , m_model(new IssueListModel(this))
    , m_delegate(new IssueListDelegate(store, *m_model, this))
    , m_glide(new QVariantAnimation(this))
    , m_groupMotion(new QVariantAnimation(this))
{
    connect(m_groupMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_groupMotion->state() == QAbstractAnimation::Running)
            m_delegate->setGroupMotion(m_delegate->movingGroup(), value.toDouble());
        viewport()->update();
    });
    connect(m_groupMotion, &QVariantAnimation::finished, this, [this] {
        m_delegate->setGroupMotion(QString(), 1);
        viewport()->update();
    });
    setModel(m_model);
    setItemDelegate(m_delegate);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A rebuild keeps the rows on screen where they are: a glide towards the old rows would undo that.
        m_glide->stop();
        m_anchor = topIssue();
    });
    connect(m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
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

int IssueListView::scrollTarget() const
{
    return m_glide->state() == QAbstractAnimation::Running ? m_glide->endValue().toInt()
                                                           : verticalScrollBar()->value();
}

void IssueListView::scrollToIssue(const QString &key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return;
    executeDelayedItemsLayout();
    QScrollBar *bar = verticalScrollBar();
    // Measured from where the list is going, so that keys pressed during a glide add up.
    const int target = scrollTarget();
    const QRect rect = visualRect(m_model->index(row)).translated(0, bar->value() - target);
    // The row's own group header is pinned above it whenever the row sits near the top.
    const int top = Theme::groupHeaderHeight(store().density());
    const int bottom = viewport()->height();
    int next = target;
    if (rect.top() < top)
        next = target + rect.top() - top;
    else if (rect.bottom() + 1 > bottom)
        next = target + rect.bottom() + 1 - bottom;
    next = std::clamp(next, bar->minimum(), bar->maximum());
    if (next == target)
        return;
    m_glide->stop();
    if (!isVisible()) {
        bar->setValue(next);
        return;
    }
    m_glide->setStartValue(bar->value());
    m_glide->setEndValue(next);
    Motion::start(m_glide, Motion::Spring::scrollToFocus);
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
                              GroupHeaderPainter::listStyle(m_delegate->expansion(group.id)), palette());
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
    // The user's own scrolling wins over a glide to the focused row.
    if (event->type() == QEvent::Wheel)
        m_glide->stop();
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const auto header = headerAt(help->pos())) {
            const QRect plus = GroupHeaderPainter::plusRect(header->second, GroupHeaderPainter::listStyle(1));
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
    const QSet<QString> &collapsed = store().collapsedGroups();
    // A group opened or folded on its own (a click on its header) turns its chevron and, opening, fades its
    // rows in; the rows themselves are there or gone at once.
    QString moved;
    int movedCount = 0;
    for (const IssueGroup &group : store().groups()) {
        if (m_model->isCollapsed(group.id) != collapsed.contains(group.id)) {
            moved = group.id;
            ++movedCount;
        }
    }
    // Drawn so far as it is now, before the model follows the store.
    const qreal from = movedCount == 1 ? m_delegate->expansion(moved) : 1.0;
    m_model->setGroups(store().groups(), collapsed);
    if (movedCount == 1 && isVisible()) {
        m_groupMotion->stop();
        m_delegate->setGroupMotion(moved, from);
        m_groupMotion->setStartValue(from);
        m_groupMotion->setEndValue(collapsed.contains(moved) ? 0.0 : 1.0);
        Motion::start(m_groupMotion, Motion::Spring::groupCollapse);
    }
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
    if (GroupHeaderPainter::plusRect(rect, GroupHeaderPainter::listStyle(1)).contains(pos)) {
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
