#pragma once

#include <QString>
#include <QWidget>

class AppStore;
class IssueDetailView;
class QStackedLayout;
class WindowOpener;

// The content of an issue's own window: the issue's detail once the session is ready, a spinner before. Its
// window title names the issue: the key, then the summary the store holds for it.
class IssueWindow : public QWidget
{
    Q_OBJECT

public:
    IssueWindow(AppStore &store, WindowOpener &opener, QString key, QWidget *parent = nullptr);

    // Null until the session is ready.
    IssueDetailView *detail() const { return m_detail; }

private:
    void follow();
    void retitle();

    AppStore &m_store;
    WindowOpener &m_opener;
    QString m_key;
    QStackedLayout *m_pages;
    IssueDetailView *m_detail = nullptr;
};
