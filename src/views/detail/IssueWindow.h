#pragma once

#include <QString>
#include <QWidget>

class AppStore;
class IssueDetailView;
class PaletteLayer;
class QStackedLayout;
class WindowOpener;

// The content of an issue's own window: the issue's detail while the session is ready, a spinner before
// (and after a sign-out, until the next sign-in), and over it the command palette opened in this window,
// whose commands act on this window's issue. Its window title names the issue: the key, then the summary
// the store holds for it, following any change of it.
class IssueWindow : public QWidget
{
    Q_OBJECT

public:
    IssueWindow(AppStore &store, WindowOpener &opener, QString key, QWidget *parent = nullptr);

    // Null while the session is not ready.
    IssueDetailView *detail() const { return m_detail; }
    // The spinner's page.
    QWidget *waiting() const { return m_waiting; }
    // The command palette, present only while the store has one open in this window.
    QWidget *commandPalette() const;

private:
    void follow();
    void retitle();

    AppStore &m_store;
    WindowOpener &m_opener;
    QString m_key;
    QStackedLayout *m_pages;
    QWidget *m_waiting;
    IssueDetailView *m_detail = nullptr;
    PaletteLayer *m_palette;
};
