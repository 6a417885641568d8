/*
 * Turns the activity of the current scope into a summary and a Markdown text for the clipboard,
 * and keeps the recorded status events in step with edits. activitySummary() sorts the visible
 * issues into groups, and copyActivityRecap() writes those groups out as sections.
 * addStatusActivity() adds events to the cached activity lists and to the shown list, while
 * removeStatusActivity() takes one out of an issue and closes the gap it leaves. Both the periods
 * and their labels come from calendar().
 */
#include "store/AppStore.h"

#include "models/Text.h"
#include "models/UserCalendar.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

#include <variant>

namespace {

// One issue of the recap: "- KEY summary", its detail in italics, and in a team recap whose issue it is.
QString line(const Issue &issue, const std::optional<QString> &detail, bool teamWide)
{
    QString text = QStringLiteral("- ") + issue.key + QLatin1Char(' ') + issue.summary;
    if (detail)
        text += QStringLiteral(" _(") + *detail + QStringLiteral(")_");
    if (teamWide && issue.assignee)
        text += QStringLiteral(u" \u2014 ") + issue.assignee->firstName();
    return text;
}

} // namespace

// Works on the visible issues, not on m_issues, and resolves names through status(), whose cache
// spares repeated lookups.
ActivitySummary AppStore::activitySummary() const
{
    return ActivitySummary::of(visibleIssues(), [this](const QString &name, const QString &projectKey) {
        return status(name, projectKey);
    });
}

void AppStore::copyActivityRecap()
{
    const auto *activity = std::get_if<IssueScope::Activity>(&m_scope.value);
    // Any scope other than an activity has no period to report on, so nothing is copied.
    if (!activity)
        return;
    const ActivityPeriod &period = activity->period;
    const bool teamWide = period.teamWide;
    const ActivitySummary summary = activitySummary();
    const UserCalendar calendar = this->calendar();

    // Where an advanced issue went: its first known status, then its last one; intermediate steps are left
    // out.
    const auto movement = [this](const Issue &issue) -> std::optional<QString> {
        const ActivityEvent::Status *first = nullptr;
        const ActivityEvent::Status *last = nullptr;
        for (const ActivityEvent &event : issue.activity) {
            if (const auto *change = std::get_if<ActivityEvent::Status>(&event.kind)) {
                if (!first)
                    first = change;
                last = change;
            }
        }
        // An issue without a status change gets no detail, and line() then leaves out the italics.
        if (!first)
            return std::nullopt;
        // With the changes A to B and B to C, the text reads "A → C". A first change that does not
        // record where it started shows "?" instead.
        const QString from =
            first->from ? status(*first->from, issue.projectKey).label() : QStringLiteral("?");
        return from + QStringLiteral(u" \u2192 ") + status(last->to, issue.projectKey).label();
    };

    QStringList lines;
    lines << QStringLiteral("## ") + period.title(calendar) +
                 (teamWide ? QStringLiteral(u" (équipe)") : QString()) + QStringLiteral(u" \u2014 ") +
                 period.rangeLabel(calendar)
          << QString();
    // An empty group leaves no heading behind. Each section ends with a blank line, and the one
    // after the last section is trimmed before copying.
    const auto section = [&](const QString &heading, const QList<Issue> &issues, bool withMovement) {
        if (issues.isEmpty())
            return;
        lines << QStringLiteral("**") + heading + QStringLiteral(" (") + QString::number(issues.size()) +
                     QStringLiteral(")**");
        for (const Issue &issue : issues)
            lines << line(issue, withMovement ? movement(issue) : std::nullopt, teamWide);
        lines << QString();
    };
    section(QStringLiteral(u"\u2705 Terminés"), summary.done, false);
    section(QStringLiteral(u"\U0001F504 Avancés"), summary.advanced, true);
    section(QStringLiteral(u"\U0001F195 Créés"), summary.created, false);
    if (summary.done.isEmpty() && summary.advanced.isEmpty() && summary.created.isEmpty())
        lines << QStringLiteral("_Aucune activité sur la période._");

    copy(Text::trimWhitespace(lines.join(QLatin1Char('\n'))), QStringLiteral(u"Récap"));
}

UserCalendar AppStore::calendar() const
{
    // Made anew on each call, so it follows the time zone and default locale in force at that
    // moment.
    return UserCalendar{m_environment.now, QLocale(), QTimeZone::systemTimeZone()};
}

// Events are keyed by issue key, one for each issue. An event goes only into activity lists whose
// period contains its date; the cached lists change without a signal, the shown one through
// modify().
void AppStore::addStatusActivity(const QHash<QString, ActivityEvent> &events)
{
    if (events.isEmpty())
        return;
    const UserCalendar calendar = this->calendar();
    const auto holds = [&](const IssueScope &scope, const QDateTime &date) {
        const auto *activity = std::get_if<IssueScope::Activity>(&scope.value);
        return activity && activity->period.interval(calendar).contains(date);
    };
    // In each list, the first copy of the issue, as edits change it.
    for (auto cached = m_scopeCache.begin(); cached != m_scopeCache.end(); ++cached) {
        for (auto event = events.cbegin(); event != events.cend(); ++event) {
            if (!holds(cached.key(), event->date))
                continue;
            const auto found = std::find_if(cached->begin(), cached->end(),
                                            [&](const Issue &issue) { return issue.key == event.key(); });
            if (found != cached->end())
                found->activity.append(*event);
        }
    }
    // Rows are looked up before the edit starts, so that nothing is modified or announced when no
    // shown issue is affected.
    QList<std::pair<qsizetype, ActivityEvent>> shown;
    for (auto event = events.cbegin(); event != events.cend(); ++event) {
        if (const std::optional<qsizetype> row = issueRow(event.key()); row && holds(m_scope, event->date))
            shown.append({*row, *event});
    }
    if (shown.isEmpty())
        return;
    QList<qsizetype> rows;
    for (const auto &[row, event] : std::as_const(shown))
        rows.append(row);
    // Must be set before modify(), since the issuesChanged handler in connectLists() takes the
    // rows from here. Appending events moves no issue, so the rows remain right.
    m_editedRows = std::move(rows);
    modify(
        m_issues,
        [&](QList<Issue> &issues) {
            for (const auto &[row, event] : std::as_const(shown))
                issues[row].activity.append(event);
        },
        &AppStore::issuesChanged);
    // If no handler has taken the rows, they must not linger and be mistaken for those of a later
    // change.
    m_editedRows.reset();
}

// Removes the first event equal to the given one; if there is none, the issue stays untouched.
void AppStore::removeStatusActivity(Issue &issue, const ActivityEvent &event)
{
    const auto found = std::find(issue.activity.begin(), issue.activity.end(), event);
    if (found == issue.activity.end())
        return;
    const auto *removed = std::get_if<ActivityEvent::Status>(&event.kind);
    // Only the next status change after the removed one can continue from it, so the search stops
    // there; other kinds of events are passed over, and removing one of those relinks nothing.
    for (auto later = std::next(found); removed && later != issue.activity.end(); ++later) {
        if (auto *move = std::get_if<ActivityEvent::Status>(&later->kind)) {
            // Taking A to B out of A to B, B to C leaves A to C. A next change that starts from
            // some other status is left as it is.
            if (move->from == removed->to)
                move->from = removed->from;
            break;
        }
    }
    // Erased last, because erasing invalidates the iterators used above.
    issue.activity.erase(found);
}

// One change of the issues can announce the summary twice, directly and through
// visibleIssuesChanged, so listeners should expect repeats.
void AppStore::connectRecapSignals()
{
    // The summary reads the visible issues and resolves status names against the loaded statuses and issues.
    for (auto input : {&AppStore::visibleIssuesChanged, &AppStore::projectStatusesChanged,
                       &AppStore::issuesChanged, &AppStore::myOpenIssuesChanged})
        connect(this, input, this, &AppStore::activitySummaryChanged);
}
