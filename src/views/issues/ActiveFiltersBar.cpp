/*
 * Shows the store's current filters as a row of chips, and changes them when a chip or the clear
 * button is clicked. The constructor builds one chip per field, once; afterwards refresh only
 * retitles, shows or hides them. A click does not touch the chips: it writes new filters to the
 * store, whose change signal leads back to refresh. The static chips and clearField work on plain
 * filter values without the store or any widget.
 */
#include "ActiveFiltersBar.h"

#include "ActiveFilterChip.h"
#include "store/AppStore.h"
#include "store/PlainTextOrder.h"
#include "views/components/PriorityIcon.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// These ids tie the parts together: the chip widgets, the entries made by chips and the branches
// of clearField are matched by them, so a new field needs its id in all three places.
const QString statusId = QStringLiteral("status");
const QString priorityId = QStringLiteral("priority");
const QString assigneeId = QStringLiteral("assignee");
const QString labelsId = QStringLiteral("labels");
const QString typesId = QStringLiteral("types");

// Takes its own copy of the list, so sorting leaves the caller's order alone.
QString sortedJoined(QStringList texts)
{
    std::sort(texts.begin(), texts.end(), PlainTextOrder::less);
    return texts.join(QStringLiteral(", "));
}

} // namespace

ActiveFiltersBar::ActiveFiltersBar(AppStore &store, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("activeFiltersBar"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The chips take Tab themselves; the strip around them draws no focus.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);

    auto *strip = new QWidget(this);
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);
    // The order of this list is the order on screen. Chips start hidden, and refresh shows those
    // that have something to say.
    for (const QString &id : {statusId, priorityId, assigneeId, labelsId, typesId}) {
        auto *chip = new ActiveFilterChip(strip);
        chip->setObjectName(QStringLiteral("chip:") + id);
        chip->hide();
        // Works on a copy of all the filters and hands it back whole, so the other fields keep
        // their values. The id is captured by value because the loop's reference is gone by the
        // time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            IssueFilters filters = m_store.filters();
            clearField(filters, id);
            m_store.setFilters(std::move(filters));
        });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append({id, chip});
    }
    m_clearAll = new QToolButton(strip);
    m_clearAll->setObjectName(QStringLiteral("clearAllFilters"));
    m_clearAll->setText(QStringLiteral("Tout effacer"));
    m_clearAll->setAutoRaise(true);
    m_clearAll->setFont(Theme::font(12));
    m_clearAll->setFocusPolicy(Qt::TabFocus);
    connect(m_clearAll, &QToolButton::clicked, this, [this] { m_store.setFilters(IssueFilters()); });
    row->addWidget(m_clearAll, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setWidget(strip);

    // The offered statuses and assignees matter as well as the filters: when they change, a chip
    // reading a bare count or "?" can get its names.
    for (auto changed : {&AppStore::filtersChanged, &AppStore::availableStatusesChanged,
                         &AppStore::availableAssigneesChanged})
        connect(&store, changed, this, &ActiveFiltersBar::refresh);
    connect(&Theme::instance(), &Theme::changed, this, &ActiveFiltersBar::tintClearAll);
    tintClearAll();
    // Every chip is as tall as the next; the bar keeps their height with its padding, chips or not.
    setFixedHeight(row->contentsMargins().top() + row->contentsMargins().bottom() +
                   std::max(m_chips.first().second->sizeHint().height(), m_clearAll->sizeHint().height()));
    // The signals report only later changes; filters the store already holds are shown by this
    // first call.
    refresh();
}

QList<ActiveFiltersBar::Chip> ActiveFiltersBar::chips(const IssueFilters &filters, const Available &available)
{
    QList<Chip> result;
    if (!filters.statuses.isEmpty()) {
        QStringList labels;
        // Walks what is offered rather than what is filtered, which gives the labels the offered
        // order. A filtered group that is not offered is left out while another has a label; when
        // none has, a set of 3 reads "3".
        for (const IssueStatus &status : available.statuses) {
            if (filters.statuses.contains(status.groupKey()))
                labels.append(status.label());
        }
        // A group no loaded issue is in any more still filters; without a name to show, its count stands in.
        const QString value =
            labels.isEmpty() ? QString::number(filters.statuses.size()) : labels.join(QStringLiteral(", "));
        result.append({statusId, QStringLiteral("Statut"), value});
    }
    if (!filters.priorities.isEmpty()) {
        QStringList names;
        // Going through the levels in their own order, and not through the set, keeps the names in
        // that order however they were picked.
        for (const PriorityLevel level : allPriorityLevels()) {
            if (filters.priorities.contains(level))
                names.append(PriorityIcon::label(level));
        }
        result.append({priorityId, QStringLiteral("Priorité"), names.join(QStringLiteral(", "))});
    }
    if (!filters.assignees.isEmpty()) {
        QStringList names;
        for (const QString &id : filters.assignees) {
            // The marker for "unassigned" sits in the same set as the user ids, so it is tested
            // before the search among the users, where it stands for nobody.
            if (id == IssueFilters::unassigned()) {
                names.append(QStringLiteral("Non assigné"));
                continue;
            }
            const auto user = std::find_if(available.assignees.cbegin(), available.assignees.cend(),
                                           [&id](const JiraUser &one) { return one.id == id; });
            names.append(user != available.assignees.cend() ? user->name : QStringLiteral("?"));
        }
        // Sorted after the ids have become names, so the order is that of the texts shown and not
        // of the ids.
        result.append({assigneeId, QStringLiteral("Assigné"), sortedJoined(names)});
    }
    if (!filters.labels.isEmpty())
        result.append({labelsId, QStringLiteral("Étiquette"), sortedJoined(filters.labels.values())});
    if (!filters.types.isEmpty())
        result.append({typesId, QStringLiteral("Type"), sortedJoined(filters.types.values())});
    return result;
}

// An id that is none of the five leaves the filters as they were.
void ActiveFiltersBar::clearField(IssueFilters &filters, const QString &id)
{
    if (id == statusId)
        filters.statuses.clear();
    else if (id == priorityId)
        filters.priorities.clear();
    else if (id == assigneeId)
        filters.assignees.clear();
    else if (id == labelsId)
        filters.labels.clear();
    else if (id == typesId)
        filters.types.clear();
}

// Gives the widget whether it is shown or hidden, and null for an unknown id.
ActiveFilterChip *ActiveFiltersBar::chip(const QString &id) const
{
    for (const auto &[chipId, chip] : m_chips) {
        if (chipId == id)
            return chip;
    }
    return nullptr;
}

// The horizontal scroll bar is not displayed but still holds the scroll position, so giving it the
// event moves the strip.
void ActiveFiltersBar::wheelEvent(QWheelEvent *event)
{
    // The bar only ever scrolls sideways: a plain mouse wheel moves it too.
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

// The colour is set on the button's own palette and would stay behind when the theme changes,
// hence the call on each theme change as well as once at construction.
void ActiveFiltersBar::tintClearAll()
{
    QPalette secondary = m_clearAll->palette();
    secondary.setColor(QPalette::ButtonText, Theme::text(palette(), TextStyle::secondary));
    m_clearAll->setPalette(secondary);
}

// The early return needs all three conditions: with animations off, or with the bar not visible,
// empty filters go on to the loop and hide the chips at once.
void ActiveFiltersBar::refresh()
{
    // Sliding away once the filters are cleared, the bar keeps showing the chips it had.
    if (m_store.filters().isEmpty() && Motion::isEnabled() && isVisible())
        return;
    const QList<Chip> shown =
        chips(m_store.filters(), Available{m_store.availableStatuses(), m_store.availableAssignees()});
    for (const auto &[id, widget] : m_chips) {
        // A field without an entry in the list has its chip hidden; its old texts stay in it
        // unseen until setTexts replaces them.
        const auto chip = std::find_if(shown.cbegin(), shown.cend(),
                                       [&chipId = id](const Chip &one) { return one.id == chipId; });
        if (chip != shown.cend())
            widget->setTexts(chip->field, chip->value);
        widget->setVisible(chip != shown.cend());
    }
}
