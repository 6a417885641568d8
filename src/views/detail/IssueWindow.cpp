#include "views/detail/IssueWindow.h"

#include "store/AppStore.h"
#include "views/components/BusyIndicator.h"
#include "views/detail/IssueDetailView.h"

#include <QGridLayout>
#include <QStackedLayout>

IssueWindow::IssueWindow(AppStore &store, WindowOpener &opener, QString key, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_key(std::move(key))
    , m_pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("issueContent"));
    auto *waiting = new QWidget;
    auto *centre = new QGridLayout(waiting);
    centre->addWidget(new BusyIndicator, 0, 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);
    connect(&m_store, &AppStore::phaseChanged, this, &IssueWindow::follow);
    for (auto signal : {&AppStore::issuesChanged, &AppStore::detailsChanged, &AppStore::myOpenIssuesChanged})
        connect(&m_store, signal, this, &IssueWindow::retitle);
    follow();
    retitle();
}

// The detail is made once and kept, so that it keeps its state (an edit under way) for the window's life.
void IssueWindow::follow()
{
    const bool ready = m_store.phase() == AppStore::Phase::ready;
    if (ready && !m_detail) {
        m_detail = new IssueDetailView(m_store, m_opener, m_key, true);
        m_pages->addWidget(m_detail);
    }
    m_pages->setCurrentIndex(ready ? 1 : 0);
}

void IssueWindow::retitle()
{
    const std::optional<Issue> issue = m_store.issue(m_key);
    const QString summary = issue ? issue->summary : QString();
    setWindowTitle(summary.isEmpty() ? m_key : m_key + QStringLiteral(" — ") + summary);
}
