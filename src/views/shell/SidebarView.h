#pragma once

#include <QWidget>

class AppStore;
class DemoBadge;
class QListView;
class QMenu;
class SidebarModel;
class UpdateBadge;
class Updater;
class WindowOpener;
class WorkspaceHeader;
struct Project;

// The first column of the workspace: the workspace header, then every scope the issues screen can show
// from here (the user's issues, recent and reported ones, two activity weeks, the favourite and other
// projects), then the update card and, in demo mode, the demo card. The highlighted row is the store's
// scope: choosing a row selects its scope, and a scope chosen elsewhere moves the highlight without being
// written back.
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    SidebarView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    const SidebarModel &model() const { return *m_model; }
    WorkspaceHeader *header() const { return m_header; }
    // Above the demo card.
    UpdateBadge *updateBadge() const { return m_updateBadge; }
    DemoBadge *demoBadge() const { return m_demoBadge; }

    // Chooses the scope of the row the keyboard is on (Return does so), as a click on it would.
    void chooseCurrentRow();

    // The context menu of a project's row: add to or remove from the favourites, start an issue in it.
    static void fillProjectMenu(QMenu &menu, AppStore &store, const Project &project);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshRows();
    // Highlights the row of the store's scope, or none; never writes to the store.
    void syncSelection();
    void chooseSelectedRow();
    void showProjectMenu(const QPoint &position);

    AppStore &m_store;
    WorkspaceHeader *m_header;
    QListView *m_list;
    SidebarModel *m_model;
    UpdateBadge *m_updateBadge;
    DemoBadge *m_demoBadge;
    bool m_syncing = false;
};
