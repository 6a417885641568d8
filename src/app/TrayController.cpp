/*
 * Keeps one menu attached to the tray icon and refills it in place whenever the store's phase, its
 * open issues or the theme changes. The first fill comes before the icon shows. The icon does not
 * own the menu, which must therefore stay the same object.
 */
#include "app/TrayController.h"

#include "app/TrayMenuBuilder.h"
#include "store/AppStore.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// A mid grey reads on light and dark panels alike.
const QColor iconColor(0x8e, 0x8e, 0x93);

} // namespace

TrayController::TrayController(AppStore &store, WindowOpener &opener, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_opener(opener)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(new QSystemTrayIcon(this))
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_icon->setIcon(Symbols::icon(QStringLiteral("square.stack.3d.up.fill"), iconColor, 22));
    m_icon->setToolTip(QStringLiteral("Kestrelux"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click arrives as Context, for which Qt already opens the menu set above; only
        // the plain click needs a popup.
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    connect(&m_store, &AppStore::phaseChanged, this, &TrayController::rebuild);
    connect(&m_store, &AppStore::myOpenIssuesChanged, this, &TrayController::rebuild);
    // The status pictures of done issues take the accent.
    connect(&Theme::instance(), &Theme::changed, this, &TrayController::rebuild);
    rebuild();
    QApplication::setQuitOnLastWindowClosed(false);
    m_icon->show();
}

TrayController::~TrayController()
{
    // Back to Qt's default, not to a remembered value: with the icon gone, closing the last window
    // quits again.
    QApplication::setQuitOnLastWindowClosed(true);
}

void TrayController::rebuild()
{
    TrayMenuBuilder::build(*m_menu, m_store, m_opener);
}
