#pragma once

#include <QObject>

#include <memory>

class AppStore;
class QMenu;
class QSystemTrayIcon;
class WindowOpener;

// The application's icon in the desktop's tray, with the menu of the user's open issues, kept up to date
// with the store. A click opens the menu as the context menu does. While it exists, closing the last window
// leaves the application running, to be reopened from the icon; make it only when the desktop has a tray.
class TrayController : public QObject
{
    Q_OBJECT

public:
    TrayController(AppStore &store, WindowOpener &opener, QObject *parent = nullptr);
    ~TrayController() override;

    QMenu *menu() const { return m_menu.get(); }
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    void rebuild();

    AppStore &m_store;
    WindowOpener &m_opener;
    // A menu has no parent object here: the icon is no widget.
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon;
};
