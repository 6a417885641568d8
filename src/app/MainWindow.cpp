#include "app/MainWindow.h"

#include "store/AppStore.h"
#include "views/shell/RootView.h"

#include <QCloseEvent>

MainWindow::MainWindow(AppStore &store, WindowOpener &opener)
    : m_store(store)
    , m_root(new RootView(store, opener))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("main"));
    // Titled after the screen shown: the scope on screen while the workspace shows, else "Kestrelux".
    setWindowTitle(m_root->windowTitle());
    connect(m_root, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    m_root->setMinimumSize(940, 580);
    setCentralWidget(m_root);
    resize(1320, 840);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The store starts the session once per process and owns that work: closing this window does not stop
    // it, and a later window's call returns at once.
    m_store.bootstrap();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
