#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppStore;
class QKeyEvent;
class QSplitter;
class Updater;
class WindowOpener;

// The workspace: the sidebar, the issues screen and, while an issue is inspected, the inspector with that
// issue's detail, side by side in one splitter. It also hands the main window's keys to the store's list and
// board keys, except while the user types, while a list keeps its own keys, while a focused control takes
// its own Space, Return (and arrows, for a group), while the command palette or the creation sheet is open,
// and for keys of any other window.
class MainView : public QWidget
{
    Q_OBJECT

public:
    MainView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent = nullptr);

    QSplitter *splitter() const { return m_splitter; }
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *issuesScreen() const { return m_issuesScreen; }
    // The inspector's column, shown while the store has an inspected issue.
    QWidget *inspector() const { return m_inspector; }
    // The inspected issue's detail; none while nothing is inspected.
    QWidget *detail() const { return m_detail; }

    // The controls Tab reaches in the window, in the order they are drawn: the sidebar's, the issues' (the
    // list among them, with its focused row), then the inspected issue's. Maj+Tab walks them exactly
    // reversed, and either comes round at the ends.
    QList<QWidget *> tabStops() const;
    // Gives the keyboard to the issues, or, while they are on their way, to the scope chosen in the sidebar
    // (the first control where the sidebar gives way).
    void takeKeyboard();

    // The sidebar column can be put away, leaving its width to the issues; it comes back at the width it had.
    bool isSidebarShown() const;
    void setSidebarShown(bool shown);
    // The sidebar is wanted, but gives way to the inspector for lack of room: asking to show it does nothing
    // until the inspector closes or the window finds the room.
    bool sidebarGivesWay() const;

    // The widths of the side columns as the user left them, the issues taking the rest: the sidebar's, and
    // the inspector's, which it opens at (the ideal widths until the user drags a divider).
    struct ColumnWidths
    {
        int sidebar = 0;
        int inspector = 0;
        bool operator==(const ColumnWidths &) const = default;
    };
    ColumnWidths columnWidths() const { return {m_sidebarWidth, m_inspectorWidth}; }
    // Widths remembered from an earlier run, each brought within its column's bounds; the columns on show
    // take them at once.
    void setColumnWidths(ColumnWidths widths);

Q_SIGNALS:
    // The user dragged a divider.
    void columnWidthsChanged(MainView::ColumnWidths widths);
    // The sidebar was shown or put away, or began or ceased to give way.
    void sidebarChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The stops, with the focus among them where it sits on a view that Tab does not stop at.
    QList<QWidget *> tabStops(const QWidget *focus) const;
    void fitColumn(QWidget *column);
    void fitWorkspace();
    void followDivider();
    // Gives the side columns on show their widths and the issues the rest.
    void applyColumnWidths();
    // The columns' content, each made here under its own name.
    QWidget *makeSidebar();
    QWidget *makeIssuesScreen();
    QWidget *makeDetail(const QString &key);

    void syncInspector();
    bool routeKey(const QKeyEvent &event);
    // Focuses the issues' view that draws the focused issue, so that Return opens it; false where none does.
    bool focusIssues();

    AppStore &m_store;
    WindowOpener &m_opener;
    Updater &m_updater;
    QSplitter *m_splitter;
    QWidget *m_sidebar;
    QWidget *m_issuesScreen;
    QWidget *m_inspector;
    QPointer<QWidget> m_detail;
    QString m_detailKey;
    // The sidebar is shown unless the user hid it, or it gives way to the inspector on a narrow screen.
    bool m_sidebarWanted = true;
    int m_sidebarWidth;
    int m_inspectorWidth;
    // The issues' least width with every title of their toolbar, and as narrow as they go on a small screen.
    int m_issuesTitled = 0;
    int m_issuesLeast = 0;
};
