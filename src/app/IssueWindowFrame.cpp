#include "app/IssueWindowFrame.h"

#include "store/AppStore.h"
#include "views/components/ControlKeys.h"
#include "views/detail/IssueWindow.h"
#include "views/shell/ToastStack.h"

#include <QMenuBar>
#include <QVBoxLayout>

#include <QCloseEvent>

namespace {

constexpr int toastMargin = 80;

} // namespace

IssueWindowFrame::IssueWindowFrame(AppStore &store, WindowOpener &opener, QString key)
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
    auto *content = new IssueWindow(m_store, opener, m_key);
    layout->addWidget(content);
    setWindowTitle(content->windowTitle());
    connect(content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    // Above the content: the toasts of every window, clear of the window's own controls at the bottom.
    new ToastStack(m_store, toastMargin, this);
    // Return presses the button the keyboard is on, as Space does.
    ControlKeys::pressButtonsWithReturn(*this);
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
