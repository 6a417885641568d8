#pragma once

#include "BenchDemoStore.h"
#include "BenchFolder.h"
#include "BenchIssues.h"
#include "app/MainWindow.h"
#include "views/issues/IssueListView.h"
#include "views/shell/MainView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScrollBar>
#include <QSet>

#include <memory>

// Tells whether each of some widgets, or any widget inside one of them, was painted since the last reset.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QList<QWidget *> roots)
        : m_roots(std::move(roots))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void reset() { m_painted.clear(); }
    bool paintedAll() const { return m_painted.size() == m_roots.size(); }

    // Turns the event loop until every root was painted; false when that takes more than the deadline.
    bool waitUntilPainted(int deadlineMs = 5'000)
    {
        const QDeadlineTimer deadline(deadlineMs);
        while (!paintedAll() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return paintedAll();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            for (int i = 0; i < m_roots.size(); ++i) {
                if (widget == m_roots.at(i) || m_roots.at(i)->isAncestorOf(widget))
                    m_painted.insert(i);
            }
        }
        return false;
    }

private:
    QList<QWidget *> m_roots;
    QSet<int> m_painted;
};

// The main window at its first size on the demo workspace, ten thousand issues in its list (the demo's own
// among them, so that one of them can be inspected and changed through the demo backend), completed ones
// shown, drawn and settled.
class BenchMainWindow
{
public:
    static constexpr int issueCount = 10'000;

    BenchMainWindow()
    {
        AppStore &store = m_demo.store();
        if (store.phase() != AppStore::Phase::ready)
            return;
        // The window's first showing loads the scope again: the issues at scale come after it.
        store.setShowCompleted(true);
        m_window = std::make_unique<MainWindow>(store, m_opener, m_demo.updater());
        m_window->show();
        settle();
        QList<Issue> issues = store.issues();
        QSet<QString> keys;
        for (const Issue &issue : std::as_const(issues))
            keys.insert(issue.key);
        for (const Issue &issue : manyIssues(issueCount)) {
            if (issues.size() == issueCount)
                break;
            if (!keys.contains(issue.key))
                issues.append(issue);
        }
        store.setIssues(issues);
        settle();
    }

    bool isReady() { return m_window && m_demo.store().issues().size() == issueCount; }
    AppStore &store() { return m_demo.store(); }
    MainWindow &window() { return *m_window; }
    MainView *mainView() const { return m_window->findChild<MainView *>(); }
    IssueListView *list() const { return m_window->findChild<IssueListView *>(); }

    // Turns the event loop until the store has no task left, the list has stopped gliding and what they
    // changed is drawn.
    void settle()
    {
        const QDeadlineTimer deadline(10'000);
        const auto busy = [this] {
            const IssueListView *rows = list();
            return m_demo.store().runningTasks() > 0 ||
                   (rows && rows->verticalScrollBar()->value() != rows->scrollTarget());
        };
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (busy() && !deadline.hasExpired());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    BenchDemoStore m_demo;
    NoWindows m_opener;
    std::unique_ptr<MainWindow> m_window;
};
