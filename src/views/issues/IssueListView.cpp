#include "IssueListView.h"

#include "GroupHeaderPainter.h"
#include "IssueListDelegate.h"
#include "IssueListModel.h"
#include "KeyColumn.h"
#include "store/AppStore.h"
#include "views/components/FocusRing.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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
        fitScrollToFold();
        viewport()->update();
    });
    connect(m_groupMotion, &QVariantAnimation::finished, this, [this] {
        m_delegate->setGroupMotion(QString(), 1);
        updateGeometries();
        viewport()->update();
    });
    setModel(m_model);
    setItemDelegate(m_delegate);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab stops at the list, on its focused row, which wears the ring; a click leaves the keyboard where it
    // is.
    setFocusPolicy(Qt::TabFocus);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A rebuild keeps the rows on screen where they are: a glide towards the old rows would undo that.
        m_glide->stop();
        m_anchor = topIssue();
        m_focusWasShown = focusedRowShows();
    });
    connect(m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        setHoveredRow(-1);
        keepInPlace(std::exchange(m_anchor, std::nullopt));
        // The row the keys act on, seen before, is seen after, wholly and below its group's header: moved
        // into another group (a new status, another grouping), it may now lie where the header is pinned,
        // or away from the rows kept in place.
        const std::optional<QString> &key = this->store().focusedKey();
        if (std::exchange(m_focusWasShown, false) && key) {
            if (const std::optional<int> to = scrollFor(*key))
                verticalScrollBar()->setValue(*to);
        }
    });

    connect(&store, &AppStore::groupsChanged, this, &IssueListView::refreshGroups);
    connect(&store, &AppStore::collapsedGroupsChanged, this, &IssueListView::refreshGroups);
    connect(&store, &AppStore::checkedChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::inspectorKeyChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::displayChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::scopeChanged, this, &IssueListView::repaintRows);
    connect(&store, &AppStore::densityChanged, this, &IssueListView::relayout);
    connect(&store, &AppStore::focusedKeyChanged, this, [this] {
        // A list key moved to another issue: the keyboard is on the rows again. An issue focused from another
        // window (one just created in the sheet) leaves the keyboard where it was.
        if (hasFocus())
            setHeaderFocus(std::nullopt);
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
    int group = -1;
    // The rows of a folding group are drawn there, though the model holds them no more.
    if (const std::optional<Fold> fold = this->fold();
        fold && fold->bodyTop <= 0 && fold->bodyTop + fold->shown > 0) {
        group = m_model->groupIndex(fold->headerRow);
    } else {
        const int top = indexAt(QPoint(0, 0)).row();
        if (top < 0 || m_model->kind(top) == IssueListModel::RowKind::spacer)
            return {};
        group = m_model->groupIndex(top);
    }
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

std::optional<int> IssueListView::scrollFor(const QString &key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return std::nullopt;
    executeDelayedItemsLayout();
    const QScrollBar *bar = verticalScrollBar();
    // Measured from where the list is going, so that keys pressed during a glide add up, and from where the
    // row rests once a group folding or opening above it has done so.
    const int target = scrollTarget();
    const QRect rect = QListView::visualRect(m_model->index(row)).translated(0, bar->value() - target);
    // The row's own group header is pinned above it whenever the row sits near the top.
    const int top = Theme::groupHeaderHeight(store().density());
    const int bottom = viewport()->height();
    int next = target;
    if (rect.top() < top)
        next = target + rect.top() - top;
    else if (rect.bottom() + 1 > bottom)
        next = target + rect.bottom() + 1 - bottom;
    next = std::clamp(next, bar->minimum(), restMaximum());
    if (next == target)
        return std::nullopt;
    return next;
}

bool IssueListView::focusedRowShows() const
{
    const std::optional<QString> &key = store().focusedKey();
    const int row = key ? m_model->rowOf(*key) : -1;
    if (row < 0)
        return false;
    const QRect rect = visualRect(m_model->index(row));
    const Pinned pinned = pinnedHeader();
    const int top = pinned.group >= 0 ? pinned.rect.bottom() + 1 : 0;
    return rect.bottom() >= top && rect.top() < viewport()->height();
}

void IssueListView::scrollToIssue(const QString &key)
{
    const std::optional<int> next = scrollFor(key);
    if (!next)
        return;
    QScrollBar *bar = verticalScrollBar();
    m_glide->stop();
    if (!isVisible()) {
        bar->setValue(*next);
        return;
    }
    m_glide->setStartValue(bar->value());
    m_glide->setEndValue(*next);
    Motion::start(m_glide, Motion::Spring::scrollToFocus);
}

QRect IssueListView::visualRect(const QModelIndex &index) const
{
    const QRect rest = QListView::visualRect(index);
    const std::optional<Fold> fold = this->fold();
    if (!fold || !index.isValid() || index.row() < fold->firstBelow)
        return rest;
    return rest.translated(0, fold->shift());
}

QModelIndex IssueListView::indexAt(const QPoint &point) const
{
    const std::optional<Fold> fold = this->fold();
    if (!fold || point.y() < fold->bodyTop)
        return QListView::indexAt(point);
    // The rows of a folding group are on their way out and take no clicks.
    if (point.y() < fold->bodyTop + fold->shown)
        return fold->departing ? QModelIndex() : QListView::indexAt(point);
    const QPoint rest = point - QPoint(0, fold->shift());
    const int row = restRowAt(rest.y());
    if (row < fold->firstBelow)
        return {};
    const QModelIndex index = m_model->index(row);
    return QListView::visualRect(index).contains(rest) ? index : QModelIndex();
}

std::optional<IssueListView::Fold> IssueListView::fold() const
{
    const QString &moving = m_delegate->movingGroup();
    if (moving.isEmpty())
        return std::nullopt;
    for (int g = 0; g < m_model->groupCount(); ++g) {
        const int headerRow = m_model->headerRow(g);
        const IssueGroup &group = m_model->group(headerRow);
        if (group.id != moving)
            continue;
        const int rows = int(group.issues.size());
        Fold fold;
        fold.headerRow = headerRow;
        fold.bodyTop = QListView::visualRect(m_model->index(headerRow)).bottom() + 1;
        fold.open = rows * Theme::issueRowHeight(store().density());
        fold.shown = qRound(std::clamp(m_delegate->expansion(moving), 0.0, 1.0) * fold.open);
        fold.departing = m_model->isCollapsed(moving);
        fold.firstBelow = headerRow + 1 + (fold.departing ? 0 : rows);
        return fold;
    }
    return std::nullopt;
}

int IssueListView::restRowAt(int y) const
{
    // Rows lie in order from the top: the last one that starts at or above the height holds it.
    int low = 0;
    int high = m_model->rowCount() - 1;
    int found = -1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (QListView::visualRect(m_model->index(middle)).top() <= y) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (found < 0 || QListView::visualRect(m_model->index(found)).bottom() < y)
        return -1;
    return found;
}

int IssueListView::restMaximum() const
{
    return std::max(0, contentsSize().height() - viewport()->height());
}

void IssueListView::updateGeometries()
{
    // The base sets the range the rows take at rest, which would cut a list scrolled past it short before
    // the fold gives it back its room.
    const int value = verticalScrollBar()->value();
    QListView::updateGeometries();
    if (fold()) {
        fitScrollToFold();
        verticalScrollBar()->setValue(value);
    }
}

void IssueListView::fitScrollToFold()
{
    const std::optional<Fold> fold = this->fold();
    if (!fold)
        return;
    verticalScrollBar()->setMaximum(std::max(0, restMaximum() + fold->shift()));
}

// Three bands: what lies above the group's rows, where the model puts it; the part of its rows that shows;
// and the rows below, drawn where that part ends.
void IssueListView::paintFold(const Fold &fold, const QRect &area)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto band = [&](int top, int bottom) {
        top = std::max(top, area.top());
        bottom = std::min(bottom, area.bottom() + 1);
        return QRect(area.left(), top, area.width(), std::max(0, bottom - top));
    };
    const auto paintRows = [&](const QRect &clip, int first, int last, int shift) {
        if (clip.isEmpty() || first < 0)
            return;
        painter.setClipRect(clip);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_model->index(row);
            option.rect = QListView::visualRect(index).translated(0, shift);
            if (option.rect.top() > clip.bottom())
                break;
            m_delegate->paint(&painter, option, index);
        }
    };
    const int bodyBottom = fold.bodyTop + fold.shown;

    const QRect above = band(area.top(), fold.bodyTop);
    paintRows(above, restRowAt(above.top()), fold.headerRow, 0);

    const QRect body = band(fold.bodyTop, bodyBottom);
    if (!fold.departing) {
        paintRows(body, restRowAt(body.top()), fold.firstBelow - 1, 0);
    } else if (!body.isEmpty()) {
        painter.setClipRect(body);
        const IssueGroup &group = m_model->group(fold.headerRow);
        const QRect header = QListView::visualRect(m_model->index(fold.headerRow));
        const int height = Theme::issueRowHeight(store().density());
        for (int i = std::max(0, (body.top() - fold.bodyTop) / height); i < group.issues.size(); ++i) {
            const QRect rect(header.left(), fold.bodyTop + i * height, header.width(), height);
            if (rect.top() > body.bottom())
                break;
            m_delegate->paintIssue(painter, rect, group.issues.at(i), group.id, false, option.palette);
        }
    }

    const QRect below = band(bodyBottom, area.bottom() + 1);
    paintRows(below, restRowAt(below.top() - fold.shift()), m_model->rowCount() - 1, fold.shift());
}

void IssueListView::paintEvent(QPaintEvent *event)
{
    if (const std::optional<Fold> fold = this->fold())
        paintFold(*fold, event->rect());
    else
        QListView::paintEvent(event);
    const Pinned pinned = pinnedHeader();
    QPainter painter(viewport());
    if (pinned.group >= 0) {
        const IssueGroup &group = m_model->group(m_model->headerRow(pinned.group));
        GroupHeaderPainter::paint(painter, pinned.rect, group,
                                  GroupHeaderPainter::listStyle(m_delegate->expansion(group.id)), palette());
    }
    if (!FocusRing::shows(*this))
        return;
    QPainterPath edge;
    if (m_headerFocus) {
        edge.addRoundedRect(QRectF(headerButtonRect(*m_headerFocus)), 5, 5);
    } else if (const std::optional<QString> &key = store().focusedKey(); key && m_model->rowOf(*key) >= 0) {
        // The row below a pinned header is hidden under it, and its ring with it.
        QRect row = visualRect(m_model->index(m_model->rowOf(*key)));
        if (const Pinned pinned = pinnedHeader(); pinned.group >= 0)
            row.setTop(std::max(row.top(), pinned.rect.bottom() + 1));
        if (row.height() <= 0)
            return;
        edge.addRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 5, 5);
    } else {
        // The focused issue is none of these rows (one just created elsewhere): the list as a whole has the
        // keyboard, and the next j starts at its top.
        edge.addRoundedRect(QRectF(viewport()->rect()), 5, 5);
    }
    FocusRing::paint(painter, edge);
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
    const QList<IssueGroup> &groups = store().groups();
    const QSet<QString> &collapsed = store().collapsedGroups();
    // A group opened or folded on its own (a click on its header) moves with the spring: its chevron turns,
    // its rows open or close and the rows below follow. The model follows the store at once.
    QString moved;
    const QList<IssueGroup> &shown = m_model->groups();
    if (shown.size() == groups.size()) {
        int movedCount = 0;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QString &id = groups.at(g).id;
            if (shown.at(g).id != id) {
                movedCount = 0;
                break;
            }
            if (m_model->isCollapsed(id) != collapsed.contains(id)) {
                moved = id;
                ++movedCount;
            }
        }
        if (movedCount != 1)
            moved.clear();
    }
    const bool animate = !moved.isEmpty() && isVisible();
    if (animate) {
        // Drawn so far as it is now, before the model follows the store; set first, so that the rows keep
        // their place through the rebuild.
        const qreal from = m_delegate->expansion(moved);
        m_groupMotion->stop();
        m_delegate->setGroupMotion(moved, from);
        m_groupMotion->setStartValue(from);
        m_groupMotion->setEndValue(collapsed.contains(moved) ? 0.0 : 1.0);
    }
    m_model->setGroups(groups, collapsed);
    if (m_headerFocus && !headerButtons().contains(*m_headerFocus))
        setHeaderFocus(std::nullopt);
    if (animate) {
        Motion::start(m_groupMotion, Motion::Spring::groupCollapse);
    } else if (!m_delegate->movingGroup().isEmpty() && !fold()) {
        // The moving group is gone from the list.
        m_groupMotion->stop();
        m_delegate->setGroupMotion(QString(), 1);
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
    pressHeader(group, GroupHeaderPainter::plusRect(rect, GroupHeaderPainter::listStyle(1)).contains(pos));
}

void IssueListView::pressHeader(int group, bool plus)
{
    const IssueGroup &header = m_model->group(m_model->headerRow(group));
    if (plus) {
        const auto *project = std::get_if<IssueGroup::Project>(&header.kind);
        store().newIssue(project && project->project ? std::optional(project->project->key) : std::nullopt);
        return;
    }
    store().toggleGroup(header.id);
}

QList<IssueListView::HeaderButton> IssueListView::headerButtons() const
{
    QList<HeaderButton> buttons;
    for (int group = 0; group < m_model->groupCount(); ++group) {
        const QString &id = m_model->group(m_model->headerRow(group)).id;
        buttons.append({id, false});
        buttons.append({id, true});
    }
    return buttons;
}

void IssueListView::setHeaderFocus(std::optional<HeaderButton> button)
{
    if (button == m_headerFocus)
        return;
    m_headerFocus = std::move(button);
    if (m_headerFocus) {
        for (int group = 0; group < m_model->groupCount(); ++group) {
            const int row = m_model->headerRow(group);
            if (m_model->group(row).id == m_headerFocus->group)
                scrollTo(m_model->index(row));
        }
    }
    viewport()->update();
}

QRect IssueListView::headerButtonRect(const HeaderButton &button) const
{
    const Pinned pinned = pinnedHeader();
    for (int group = 0; group < m_model->groupCount(); ++group) {
        const int row = m_model->headerRow(group);
        if (m_model->group(row).id != button.group)
            continue;
        const QRect header = group == pinned.group ? pinned.rect : visualRect(m_model->index(row));
        const GroupHeaderPainter::Style style = GroupHeaderPainter::listStyle(1);
        const QRect plus = GroupHeaderPainter::plusRect(header, style);
        if (button.plus)
            return plus;
        return QRect(QPoint(header.left() + 4, header.top() + 3),
                     QPoint(plus.left() - 4, header.bottom() - 3));
    }
    return {};
}

bool IssueListView::keepsKey(const QKeyEvent &event) const
{
    const bool press =
        event.key() == Qt::Key_Space || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return m_headerFocus && press && !(event.modifiers() & ~Qt::KeypadModifier);
}

void IssueListView::keyPressEvent(QKeyEvent *event)
{
    if (!keepsKey(*event)) {
        IssueItemsView::keyPressEvent(event);
        return;
    }
    const HeaderButton button = *m_headerFocus;
    for (int group = 0; group < m_model->groupCount(); ++group) {
        if (m_model->group(m_model->headerRow(group)).id == button.group) {
            pressHeader(group, button.plus);
            return;
        }
    }
}

// The list's stops in the order they are drawn: each group header's fold toggle and new-issue button, and
// the rows (none) right after the header of the focused issue's group, or of the first group.
QList<std::optional<IssueListView::HeaderButton>> IssueListView::stops() const
{
    const QList<HeaderButton> buttons = headerButtons();
    QList<std::optional<HeaderButton>> stops(buttons.cbegin(), buttons.cend());
    const std::optional<QString> &key = store().focusedKey();
    const int row = key ? m_model->rowOf(*key) : -1;
    const int group = row >= 0 ? m_model->groupIndex(row) : 0;
    stops.insert(std::min<qsizetype>(stops.size(), 2 * (group + 1)), std::nullopt);
    return stops;
}

void IssueListView::setStop(const std::optional<HeaderButton> &stop)
{
    setHeaderFocus(stop);
    if (stop)
        return;
    // On the rows, the keyboard is on the focused issue, brought into view: the first one when none is yet.
    if (const QStringList keys = store().flatVisibleKeys(); !store().focusedKey() && !keys.isEmpty())
        store().setFocusedKey(keys.constFirst());
    else if (const std::optional<QString> &key = store().focusedKey())
        scrollToIssue(*key);
}

bool IssueListView::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return IssueItemsView::focusNextPrevChild(next);
    const QList<std::optional<HeaderButton>> stops = this->stops();
    const qsizetype to = stops.indexOf(m_headerFocus) + (next ? 1 : -1);
    // Past the last stop forwards, or the first backwards, the keyboard leaves the list.
    if (to < 0 || to >= stops.size()) {
        setHeaderFocus(std::nullopt);
        return IssueItemsView::focusNextPrevChild(next);
    }
    setStop(stops.at(to));
    return true;
}

void IssueListView::focusInEvent(QFocusEvent *event)
{
    // Tab lands on the list's first stop, Maj+Tab on its last, as they leave it the other way; given the
    // keyboard otherwise (a list key pressed elsewhere), the list has it on its rows. Back from a menu or
    // another window, it is where it was.
    const QList<std::optional<HeaderButton>> stops = this->stops();
    if (event->reason() == Qt::TabFocusReason)
        setStop(stops.constFirst());
    else if (event->reason() == Qt::BacktabFocusReason)
        setStop(stops.constLast());
    else if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setHeaderFocus(std::nullopt);
    IssueItemsView::focusInEvent(event);
    viewport()->update();
}

void IssueListView::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setHeaderFocus(std::nullopt);
    IssueItemsView::focusOutEvent(event);
    viewport()->update();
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
