/*
 * Builds a demo service whose clock and delays stay in the test's hands: both live in shared
 * objects that the service's callbacks capture, so a later change through the workspace reaches
 * the running service.
 */
#include "support/DemoWorkspace.h"

#include <QLocale>
#include <QTimeZone>

namespace {

UserCalendar calendarOn(std::shared_ptr<QDateTime> clock)
{
    UserCalendar calendar;
    calendar.now = [clock] { return *clock; };
    calendar.locale = QLocale(QLocale::French, QLocale::France);
    calendar.zone = QTimeZone("Europe/Paris");
    return calendar;
}

} // namespace

DemoWorkspace::DemoWorkspace(const QDateTime &start, QList<std::chrono::milliseconds> delays,
                             const QString &folder)
    : m_start(start)
    , m_now(std::make_shared<QDateTime>(start))
    , m_delays(std::make_shared<QList<std::chrono::milliseconds>>(std::move(delays)))
    , m_folder(folder.isEmpty() ? m_ownFolder.path() : folder)
{
    DemoService::Environment environment;
    environment.calendar = calendarOn(m_now);
    // Captures the shared queue and not the workspace, so the callback still works once the
    // workspace is gone. With 20 ms queued, the first call gives 20 and the next gives 0.
    environment.delay = [queue = m_delays] {
        return queue->isEmpty() ? std::chrono::milliseconds(0) : queue->takeFirst();
    };
    environment.folder = m_folder;
    m_service = DemoService::make(std::move(environment));
}

UserCalendar DemoWorkspace::calendar() const
{
    return calendarOn(m_now);
}
