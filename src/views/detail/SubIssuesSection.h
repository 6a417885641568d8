#pragma once

#include "models/Issue.h"
#include "models/IssueRef.h"

#include <QList>
#include <QWidget>

class AppStore;
class QLabel;
class SubIssueRows;

// The issue's sub-issues: a header with how many are finished out of how many and a bar of that share, then
// one row each (status, key, summary) in the issue's order. A click on a row makes that sub-issue the store's
// focused and inspected issue: the main window moves to it, while an issue window keeps its own issue. It
// shows what the issue's references say of each sub-issue, nothing loaded apart.
class SubIssuesSection : public QWidget
{
    Q_OBJECT

public:
    SubIssuesSection(AppStore &store, const Issue &issue, QWidget *parent = nullptr);

    // The issue as the store holds it now.
    void update(const Issue &issue);

    // Sub-issues whose status is known and closed (done or cancelled); one without a status is not done.
    static int doneCount(const QList<IssueRef> &subtasks);
    // "2/5".
    QString counterText() const;
    // Finished share shown by the bar, 0 to 1.
    qreal progress() const;
    SubIssueRows *rows() const { return m_rows; }

private:
    AppStore &m_store;
    QList<IssueRef> m_subtasks;
    QLabel *m_counter;
    QWidget *m_bar;
    SubIssueRows *m_rows;
};
