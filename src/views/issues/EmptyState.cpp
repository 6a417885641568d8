/*
 * Chooses the empty state by testing the most specific reason first: a filter or search, then an
 * activity period, then the general case. Filters come first even in an activity scope, so the
 * button there clears them rather than moving to another period.
 */
#include "EmptyState.h"

EmptyState EmptyState::of(const IssueScope &scope, const QString &filterText, bool filtersEmpty,
                          const UserCalendar &calendar)
{
    // The values below fill the struct by position, so its fields cannot be reordered without
    // changing each return.
    if (!filterText.isEmpty() || !filtersEmpty)
        return {QStringLiteral("Aucun ticket ne correspond"),
                QStringLiteral("line.3.horizontal.decrease.circle"),
                QStringLiteral("Essaie d'élargir la recherche ou de retirer des filtres."),
                QStringLiteral("Effacer les filtres"),
                false,
                Action::clearFilters};
    if (const auto *activity = std::get_if<IssueScope::Activity>(&scope.value)) {
        const ActivityPeriod &period = activity->period;
        QString description = QStringLiteral("Aucun ticket traité ") + period.rangeLabel(calendar);
        if (!period.teamWide)
            description += QStringLiteral(" par toi");
        description += QLatin1Char('.');
        // The range changes only the button's words; the action is the same for a month and a
        // week.
        return {QStringLiteral("Aucune activité"),
                QStringLiteral("calendar.badge.exclamationmark"),
                description,
                period.range == ActivityRange::month ? QStringLiteral("Mois précédent")
                                                     : QStringLiteral("Semaine précédente"),
                false,
                Action::previousPeriod};
    }
    // This is the one state whose button is prominent.
    return {QStringLiteral("Rien à faire ici"),
            QStringLiteral("checkmark.seal"),
            QStringLiteral("Aucun ticket dans cette vue. Profite, ou crée-en un avec C."),
            QStringLiteral("Nouveau ticket"),
            true,
            Action::newIssue};
}
