#pragma once

#include "services/demo/DemoService.h"

#include <QDateTime>
#include <QList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// A demo service for tests: built at a chosen moment on a clock the test moves by hand, in the French locale
// and the Paris time zone, with its files in a throw-away folder and delays the test decides (none unless
// given).
class DemoWorkspace
{
public:
    // folder: where the demo files go; empty for a folder of the workspace's own.
    explicit DemoWorkspace(const QDateTime &start, QList<std::chrono::milliseconds> delays = {},
                           const QString &folder = QString());

    DemoService &service() const { return *m_service; }
    const std::shared_ptr<DemoService> &shared() const { return m_service; }
    // The moment the workspace was built: every fixture date is relative to it.
    const QDateTime &start() const { return m_start; }
    const QString &folder() const { return m_folder; }

    QDateTime now() const { return *m_now; }
    void setNow(const QDateTime &moment) { *m_now = moment; }
    // The calendar the service sees.
    UserCalendar calendar() const;

    // Gives up the workspace's own reference: the service then lives only as long as what still holds it.
    void drop() { m_service.reset(); }

    // The delays of the next operations, in order; once used up, operations wait no time at all.
    void setDelays(QList<std::chrono::milliseconds> delays) { *m_delays = std::move(delays); }

private:
    QDateTime m_start;
    std::shared_ptr<QDateTime> m_now;
    std::shared_ptr<QList<std::chrono::milliseconds>> m_delays;
    QTemporaryDir m_ownFolder;
    QString m_folder;
    std::shared_ptr<DemoService> m_service;
};
