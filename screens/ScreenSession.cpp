#include "ScreenSession.h"

#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "views/theme/Appearance.h"
#include "views/theme/Theme.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimeZone>

namespace {

const QDateTime fixedNow(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"));

} // namespace

ScreenSession::ScreenSession(AppearanceMode appearance)
    : m_defaults(m_folder.filePath(QStringLiteral("Kestrelux.ini")))
{
    StoreEnvironment environment;
    environment.defaults = m_defaults;
    environment.credentials = std::make_shared<CredentialsStore>(m_defaults, m_keychain);
    const QString files = m_folder.filePath(QStringLiteral("demo"));
    environment.makeDemoBackend = [files]() -> std::shared_ptr<IssueService> {
        DemoService::Environment demo;
        demo.calendar = UserCalendar{[] { return fixedNow.toUTC(); },
                                     QLocale(QLocale::French, QLocale::France), QTimeZone("Europe/Paris")};
        demo.delay = [] { return std::chrono::milliseconds(0); };
        demo.folder = files;
        return DemoService::make(demo);
    };
    environment.copyText = [](const QString &) {};
    environment.openUrl = [](const QUrl &) {};
    environment.now = [] { return fixedNow.toUTC(); };
    environment.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
    environment.isApplicationActive = [] { return false; };
    const auto look = std::make_shared<Appearance>();
    environment.applyAppearance = [look](AppearanceMode mode) { look->apply(mode); };
    environment.publishAccent = Theme::publishAccent;
    m_store = std::make_unique<AppStore>(environment);
    m_store->setAppearance(appearance);
}

ScreenSession::~ScreenSession() = default;

void ScreenSession::signOut()
{
    m_store->bootstrap();
    settle();
}

void ScreenSession::startDemo()
{
    m_store->bootstrap();
    settle();
    // The demo's first load is part of starting it: the screen is drawn once its issues are in, never
    // while they still arrive (which would refill a list a screen has just emptied).
    QCoro::waitFor(m_store->startDemo());
    settle();
}

void ScreenSession::settle()
{
    const QDeadlineTimer deadline(10'000);
    while (m_store->runningTasks() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}
