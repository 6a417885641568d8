#include "app/IssueWindowFrame.h"

#include "store/AppStore.h"

#include <QVBoxLayout>

#include <QCloseEvent>

IssueWindowFrame::IssueWindowFrame(AppStore &store, QString key)
    : m_store(store)
    , m_key(std::move(key))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("issue"));
    setWindowTitle(QStringLiteral("Ticket"));
    setMinimumSize(520, 480);
    resize(760, 820);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The issue window's content goes here.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("issueContent"));
    layout->addWidget(content);
}

void IssueWindowFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An issue window opened first (restored, or from another process's hand-over) starts the session too.
    m_store.bootstrap();
}

void IssueWindowFrame::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
