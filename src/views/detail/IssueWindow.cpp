#include "views/detail/IssueWindow.h"

#include "store/AppStore.h"
#include "views/components/BusyIndicator.h"
#include "views/detail/IssueDetailView.h"
#include "views/palette/PaletteLayer.h"

#include <QGridLayout>
#include <QStackedLayout>

IssueWindow::IssueWindow(AppStore &store, WindowOpener &opener, QString key, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_key(std::move(key))
    , m_pages(new QStackedLayout(this))
    , m_waiting(new QWidget)
    , m_palette(new PaletteLayer(store, opener, m_key, *this))
{
    setObjectName(QStringLiteral("issueContent"));
    m_waiting->setObjectName(QStringLiteral("waiting"));
    auto *centre = new QGridLayout(m_waiting);
    centre->addWidget(new BusyIndicator, 0, 0, Qt::AlignCenter);
    m_pages->addWidget(m_waiting);
    connect(&m_store, &AppStore::phaseChanged, this, &IssueWindow::follow);
    for (auto signal : {&AppStore::issuesChanged, &AppStore::detailsChanged, &AppStore::myOpenIssuesChanged})
        connect(&m_store, signal, this, &IssueWindow::retitle);
    follow();
    retitle();
}

// The detail is made once per session and kept, so that it keeps its state (an edit under way) while the
// session lasts. A session that ends takes its data along: the next one shows the issue anew, loaded again.
void IssueWindow::follow()
{
    const bool ready = m_store.phase() == AppStore::Phase::ready;
    if (ready && !m_detail) {
        m_detail = new IssueDetailView(m_store, m_opener, m_key, true);
        m_pages->addWidget(m_detail);
    } else if (!ready && m_detail) {
        m_pages->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    m_pages->setCurrentWidget(ready ? static_cast<QWidget *>(m_detail) : m_waiting);
    // The page shown stays under the palette.
    m_pages->currentWidget()->lower();
}

QWidget *IssueWindow::commandPalette() const
{
    return m_palette->palette();
}

void IssueWindow::retitle()
{
    const std::optional<Issue> issue = m_store.issue(m_key);
    const QString summary = issue ? issue->summary : QString();
    setWindowTitle(summary.isEmpty() ? m_key : m_key + QStringLiteral(" — ") + summary);
}
