#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class AppStore;
class GlassCircleButton;
class QMenu;
class QToolButton;
class WindowOpener;

// The top of the sidebar: the connected workspace (a tile with the site's initial, the workspace's name)
// opening a menu with the user, the settings, the site in the browser and signing out; then two round
// buttons that open the command palette and start a new issue.
class WorkspaceHeader : public QWidget
{
    Q_OBJECT

public:
    WorkspaceHeader(AppStore &store, WindowOpener &opener, QWidget *parent = nullptr);

    // The site name without the domain every hosted site shares: "acme" for "acme.atlassian.net".
    static QString workspaceName(const QString &siteName);
    // The site name's first character in upper case; empty for an empty name.
    static QString initial(const QString &siteName);
    // The site's host over https, for the browser; none when the name is not a host (empty, or a whole
    // address with a scheme, a port or a path).
    static std::optional<QUrl> browserAddress(const QString &siteName);

    QToolButton *menuButton() const { return m_menuButton; }
    // Rebuilt whenever the backend, the user or the demo flag changes.
    QMenu *menu() const { return m_menu; }
    GlassCircleButton *searchButton() const { return m_search; }
    GlassCircleButton *newIssueButton() const { return m_newIssue; }

private:
    void refresh();
    void fillMenu();
    QString siteName() const;

    AppStore &m_store;
    WindowOpener &m_opener;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    GlassCircleButton *m_search;
    GlassCircleButton *m_newIssue;
};
