/*
 * Draws the grouped list's rows, gives their heights and answers tooltip requests, choosing by the
 * row kind the model reports. Painting and tooltips take an issue's geometry from the same
 * layoutFor, so a tooltip is looked up against what was drawn. Layouts are cached at two levels: a
 * change in the settings shared by all rows empties the cache, while a change in one issue's
 * source replaces its entry alone. A group's motion overrides its collapsed state for the chevron
 * and fades its rows, but setting it requests no repaint, which is left to the caller.
 */
#include "IssueListDelegate.h"

#include "ActivityBadge.h"
#include "GroupHeaderPainter.h"
#include "IssueListModel.h"
#include "store/AppStore.h"
#include "views/theme/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

IssueListDelegate::IssueListDelegate(AppStore &store, const IssueListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_model(model)
{
    activityBadge = ActivityBadge::painter(store);
}

const RowLayout &IssueListDelegate::layoutFor(const Issue &issue, int width) const
{
    return layoutFor(issue, width, QDateTime::currentDateTime());
}

// The result refers into the cache, and a later call may clear it or insert and move its entries.
// Use it before the next call, or copy it as helpEvent does.
const RowLayout &IssueListDelegate::layoutFor(const Issue &issue, int width, const QDateTime &now) const
{
    const Shared shared{m_store.display(), m_store.density(), m_keyWidth};
    // Must come before the lookup: the per-issue source holds none of these settings, so an old
    // layout would otherwise still match after a density change.
    if (shared != m_shared) {
        m_shared = shared;
        m_layouts.clear();
    }
    const bool activityScope = std::holds_alternative<IssueScope::Activity>(m_store.scope().value);
    // The local date is part of the source, so a layout made at 23:59 is measured again when the
    // row is painted after midnight, even with the same texts and width.
    const LayoutSource source{issue.summary,
                              issue.parent ? std::optional(issue.parent->summary) : std::nullopt,
                              issue.labels,
                              issue.dueDate,
                              activityScope && issue.lastActivity().has_value(),
                              width,
                              now.toLocalTime().date()};
    const auto cached = m_layouts.constFind(issue.key);
    if (cached != m_layouts.cend() && cached->source == source)
        return cached->layout;
    const RowLayout layout = layoutRow(IssueRowPainter::inputsFor(issue, shared.display, shared.density,
                                                                  shared.keyWidth, activityScope, now),
                                       width, m_metrics);
    // Inserting replaces the issue's former layout, so one width is kept per issue: asking for
    // 600, then 800, then 600 measures three times.
    return m_layouts.insert(issue.key, CachedLayout{source, layout})->layout;
}

void IssueListDelegate::setGroupMotion(const QString &groupId, qreal expansion)
{
    m_movingGroup = groupId;
    m_movingExpansion = expansion;
}

qreal IssueListDelegate::expansion(const QString &groupId) const
{
    // The moving value wins over the model: a group already collapsed there but 0.4 open is drawn
    // at 0.4, not 0. The empty check keeps a group with an empty id from matching when nothing
    // moves.
    if (!m_movingGroup.isEmpty() && groupId == m_movingGroup)
        return m_movingExpansion;
    return m_model.isCollapsed(groupId) ? 0.0 : 1.0;
}

void IssueListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const int row = index.row();
    switch (m_model.kind(row)) {
    case IssueListModel::RowKind::header:
        GroupHeaderPainter::paint(*painter, option.rect, m_model.group(row),
                                  GroupHeaderPainter::listStyle(expansion(m_model.group(row).id)),
                                  option.palette);
        break;
    case IssueListModel::RowKind::issue:
        paintIssue(*painter, option.rect, m_model.issue(row), m_model.group(row).id, row == m_hoveredRow,
                   option.palette);
        break;
    case IssueListModel::RowKind::spacer:
        break;
    }
}

void IssueListDelegate::paintIssue(QPainter &painter, const QRect &rect, const Issue &issue,
                                   const QString &groupId, bool hovered, const QPalette &palette) const
{
    IssueRowPainter::State state;
    state.checked = m_store.checked().contains(issue.key);
    state.inspected = m_store.inspectorKey() == issue.key;
    state.focused = m_store.focusedKey() == issue.key;
    state.hovered = hovered;
    state.anyChecked = !m_store.checked().empty();
    // The clock is read once per row: reading it converts to local time, which is not free.
    const QDateTime now = QDateTime::currentDateTime();
    // At full expansion the row is painted directly, with no painter state to save.
    const bool fading = !m_movingGroup.isEmpty() && m_movingExpansion < 1 && groupId == m_movingGroup;
    if (fading) {
        painter.save();
        // The expansion is stored as given, while opacity must stay within 0 to 1: a value of 1.05
        // never gets here, but -0.05 does and becomes 0. The save and restore keep the opacity
        // from reaching the next row.
        painter.setOpacity(std::clamp(m_movingExpansion, 0.0, 1.0));
    }
    // Layout and painting get the same instant, so they cannot disagree about the day when
    // midnight falls between them.
    IssueRowPainter::paint(painter, rect, issue, state, layoutFor(issue, rect.width(), now), palette, now,
                           activityBadge);
    if (fading)
        painter.restore();
}

// The height follows from the row kind and the density alone, so no text is measured; the width of
// 0 asks for nothing.
QSize IssueListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    switch (m_model.kind(index.row())) {
    case IssueListModel::RowKind::header:
        return QSize(0, Theme::groupHeaderHeight(m_store.density()));
    case IssueListModel::RowKind::issue:
        return QSize(0, Theme::issueRowHeight(m_store.density()));
    case IssueListModel::RowKind::spacer:
        break;
    }
    return QSize(0, IssueListModel::spacerHeight);
}

bool IssueListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || m_model.kind(index.row()) != IssueListModel::RowKind::issue)
        return false;
    const Issue &issue = m_model.issue(index.row());
    const RowLayout layout = layoutFor(issue, option.rect.width());
    // Layout rectangles start at the row's own corner, so the row's position is taken off: a
    // pointer at y 131 in a row whose top is 120 is tested at y 11.
    const QPointF point(event->pos() - option.rect.topLeft());
    // The badge's help applies only under the conditions in which a badge can stand there;
    // otherwise the same spot gets the row's ordinary tooltip.
    const bool onBadge = activityBadge && !issue.activity.isEmpty() &&
                         std::holds_alternative<IssueScope::Activity>(m_store.scope().value) &&
                         layout.updated.contains(point);
    const QString text =
        onBadge ? ActivityBadge::help(m_store, issue) : IssueRowPainter::toolTip(issue, layout, point);
    // A tip left from another spot is hidden, and the event still counts as handled.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // With the row's rectangle given, in the viewport's coordinates, Qt hides the tip once the
    // pointer leaves the row.
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}
