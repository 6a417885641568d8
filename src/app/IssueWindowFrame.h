#pragma once

#include <QString>
#include <QWidget>

class AppStore;
class QMenuBar;
class WindowOpener;

// The top-level window of one issue, titled "Ticket" until its content names the issue. It deletes itself
// when closed.
class IssueWindowFrame : public QWidget
{
    Q_OBJECT

public:
    IssueWindowFrame(AppStore &store, WindowOpener &opener, QString key);

    const QString &key() const { return m_key; }
    // Empty until the application's commands are added to it.
    QMenuBar *menuBar() const { return m_menuBar; }

Q_SIGNALS:
    // The window was closed and is about to be deleted.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    AppStore &m_store;
    QString m_key;
    QMenuBar *m_menuBar;
};
