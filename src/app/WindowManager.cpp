#include "app/WindowManager.h"

#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "services/update/Updater.h"
#include "views/components/ScreenFit.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAction>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>

namespace {

// The main window's geometry as Qt saves it, in Base64.
const QString mainGeometryKey = QStringLiteral("mainWindowGeometry");
// The widths of its side columns, {"sidebar": …, "inspector": …}.
const QString mainColumnsKey = QStringLiteral("mainWindowColumns");

std::optional<MainView::ColumnWidths> columnsFrom(const std::optional<QJsonValue> &saved)
{
    if (!saved || !saved->isObject())
        return std::nullopt;
    const QJsonObject object = saved->toObject();
    const QJsonValue sidebar = object.value(QStringLiteral("sidebar"));
    const QJsonValue inspector = object.value(QStringLiteral("inspector"));
    if (!sidebar.isDouble() || !inspector.isDouble())
        return std::nullopt;
    return MainView::ColumnWidths{sidebar.toInt(), inspector.toInt()};
}

} // namespace

WindowManager::WindowManager(AppStore &store, Updater &updater, UserDefaults defaults, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_updater(updater)
    , m_defaults(std::move(defaults))
    , m_columns(columnsFrom(m_defaults.json(mainColumnsKey)))
    , m_commands(store, *this, [this] { return workspace(); })
{
    // The menu's check answers with an alert; it reports nothing else. A copy updated by hand has none.
    QAction *checkForUpdates = m_commands.action(AppCommands::MenuEntry::checkForUpdates);
    checkForUpdates->setEnabled(!m_updater.updatedByHand());
    connect(checkForUpdates, &QAction::triggered, &m_updater, [this] { m_updater.checkFromMenu(); });
}

// The windows hold the store, which the application destroys after this manager: none may outlive it.
WindowManager::~WindowManager()
{
    saveMainGeometry();
    for (const QPointer<IssueWindowFrame> &window : std::as_const(m_issues))
        delete window.data();
    delete m_settings.data();
    delete m_main.data();
}

void WindowManager::openIssueWindow(const QString &key)
{
    if (key.isEmpty())
        return;
    if (IssueWindowFrame *open = issueWindow(key)) {
        bringForward(open);
        return;
    }
    auto *window = new IssueWindowFrame(m_store, *this, key);
    m_commands.populate(*window->menuBar(), key);
    placeOnMainScreen(window);
    m_issues.insert(key, window);
    // A closed window is forgotten at once, though Qt deletes it a moment later: opening its key again
    // meanwhile makes a new window rather than raising the dying one.
    connect(window, &IssueWindowFrame::closed, this, [this, key] { m_issues.remove(key); });
    bringForward(window);
}

void WindowManager::showMainWindow()
{
    if (!m_main) {
        m_main = new MainWindow(m_store, *this, m_updater);
        m_commands.populate(*m_main->menuBar());
        // Qt puts a geometry saved on a screen that is gone back inside the screens there are.
        const std::optional<QString> saved = m_defaults.string(mainGeometryKey);
        if (!saved || !m_main->restoreGeometry(QByteArray::fromBase64(saved->toLatin1())))
            placeOnMainScreen(m_main);
        // The workspace is made when a session is ready, which may be now or later, and again after each
        // sign-in.
        connect(m_main->rootView(), &RootView::pageShown, this, &WindowManager::followWorkspace);
        followWorkspace(m_main->rootView()->currentPage());
        connect(m_main, &MainWindow::closed, this, [this] {
            saveMainGeometry();
            m_main = nullptr;
        });
    }
    bringForward(m_main);
}

void WindowManager::openSettings(const QString &tab)
{
    // The view writes the tab it shows; with none named, it opens on the one written last.
    const QString shown =
        tab.isEmpty() ? m_defaults.string(SettingsView::tabKey()).value_or(SettingsView::defaultTab()) : tab;
    if (!m_settings) {
        m_settings = new SettingsWindow(m_store, m_updater, m_defaults, shown);
        connect(m_settings, &SettingsWindow::closed, this, [this] { m_settings = nullptr; });
        placeOnMainScreen(m_settings);
    } else if (!tab.isEmpty())
        m_settings->showTab(tab);
    bringForward(m_settings);
}

IssueWindowFrame *WindowManager::issueWindow(const QString &key) const
{
    return m_issues.value(key);
}

QStringList WindowManager::issueKeys() const
{
    QStringList keys;
    for (auto it = m_issues.cbegin(); it != m_issues.cend(); ++it) {
        if (it.value())
            keys.append(it.key());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

MainView *WindowManager::workspace() const
{
    return m_main ? qobject_cast<MainView *>(m_main->rootView()->currentPage()) : nullptr;
}

void WindowManager::followWorkspace(QWidget *page)
{
    auto *view = qobject_cast<MainView *>(page);
    if (!view)
        return;
    if (m_columns)
        view->setColumnWidths(*m_columns);
    connect(view, &MainView::columnWidthsChanged, this,
            [this](const MainView::ColumnWidths &widths) { m_columns = widths; });
    connect(view, &MainView::sidebarChanged, &m_commands, &AppCommands::syncSidebar);
    m_commands.syncSidebar();
}

void WindowManager::saveMainGeometry()
{
    if (m_main)
        m_defaults.setString(mainGeometryKey, QString::fromLatin1(m_main->saveGeometry().toBase64()));
    if (m_columns)
        m_defaults.setJson(mainColumnsKey, QJsonObject{{QStringLiteral("sidebar"), m_columns->sidebar},
                                                       {QStringLiteral("inspector"), m_columns->inspector}});
}

void WindowManager::placeOnMainScreen(QWidget *window) const
{
    QScreen *screen = m_main ? m_main->screen() : window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    ScreenFit::place(*window, room,
                     m_main && m_main != window && m_main->isVisible() ? m_main->geometry().center()
                                                                       : room.center());
}

void WindowManager::bringForward(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}
