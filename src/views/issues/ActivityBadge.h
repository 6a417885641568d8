#pragma once

#include "IssueRowPainter.h"
#include "models/ActivityEvent.h"
#include "models/UserCalendar.h"
#include "store/ActivitySummary.h"

#include <QRectF>
#include <QString>

class AppStore;
struct Issue;
class QPainter;
class QPalette;

// What a row of an activity scope shows of its issue's latest event in the period: a glyph of the event's
// kind and its day ("jeu. 20"), with a help text that tells the event in words.
namespace ActivityBadge {

// The day of an event: abbreviated French weekday and day of the month, in the calendar's time zone.
QString dayText(const QDateTime &date, const UserCalendar &calendar);

// "En cours → Terminé par Marie Curie, jeudi 20 mars à 09:30", "Assigné à Léa par …", "Créé par …", and
// for an issue with more events in the period a second line "+ 2 autres évènements sur la période". Status
// names are put in their display labels through `resolve`, in the issue's project.
QString description(const Issue &issue, const ActivityEvent &event,
                    const ActivitySummary::StatusResolver &resolve, const UserCalendar &calendar);

// Draws the badge of the issue's latest event against the right edge of `rect`; nothing for an issue
// without events.
void paint(QPainter &painter, const QRectF &rect, const Issue &issue,
           const ActivitySummary::StatusResolver &resolve, const UserCalendar &calendar,
           const QPalette &palette);

// The badge of the rows of the store's lists, and its help text as a tool tip's rich text (empty for an issue
// without events).
IssueRowPainter::ActivityBadge painter(const AppStore &store);
QString help(const AppStore &store, const Issue &issue);

} // namespace ActivityBadge
