#pragma once

#include <QMainWindow>

class AppStore;
class RootView;
class Updater;
class WindowOpener;

// The application's main window, holding the root view and titled as it is: "Kestrelux", or the scope on
// screen and its count ("Mes tickets — 12 tickets") while the workspace shows. It deletes itself when closed;
// the window manager makes a new one when it is asked for again.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(AppStore &store, WindowOpener &opener, Updater &updater);

    RootView *rootView() const { return m_root; }

Q_SIGNALS:
    // The window was closed and is about to be deleted.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitRoot();
    // Tells, once and over this window, what did not reach the site when the program or a session ended.
    void tellUnsent();
    AppStore &m_store;
    RootView *m_root;
};
