#include "app/IssueWindowFrame.h"

#include "store/AppStore.h"
#include "views/shell/ToastStack.h"

#include <QMenuBar>
#include <QVBoxLayout>

#include <QCloseEvent>

namespace {

constexpr int toastMargin = 80;

} // namespace

IssueWindowFrame::IssueWindowFrame(AppStore &store, QString key)
    : m_store(store)
    , m_key(std::move(key))
    , m_menuBar(new QMenuBar)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("issue"));
    setWindowTitle(QStringLiteral("Ticket"));
    setMinimumSize(520, 480);
    resize(760, 820);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    // The issue window's content goes here.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("issueContent"));
    layout->addWidget(content);
    // Above the content: the toasts of every window, clear of the window's own controls at the bottom.
    new ToastStack(m_store, toastMargin, this);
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
