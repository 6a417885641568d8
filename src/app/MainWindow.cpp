#include "app/MainWindow.h"

#include "app/UnsentMessageBox.h"
#include "store/AppStore.h"
#include "views/components/ScreenFit.h"
#include "views/components/TabOrder.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

MainWindow::MainWindow(AppStore &store, WindowOpener &opener, Updater &updater)
    : m_store(store)
    , m_root(new RootView(store, opener, updater))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("main"));
    // Titled after the screen shown: the scope on screen while the workspace shows, else "Kestrelux".
    setWindowTitle(m_root->windowTitle());
    connect(m_root, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    fitRoot();
    // A column's new least width asks the window's layout, or the root's, to lay out again.
    m_root->installEventFilter(this);
    installEventFilter(this);
    setCentralWidget(m_root);
    resize(1320, 840);
    connect(&m_store, &AppStore::unsentReportChanged, this, &MainWindow::tellUnsent);
}

void MainWindow::tellUnsent()
{
    // Told over a window the user sees; one closed into the tray tells it when it shows again.
    if (!isVisible() || !m_store.hasUnsentReport())
        return;
    const std::optional<UnsentReport> report = m_store.takeUnsentReport();
    QMessageBox *box = UnsentMessageBox::make(*report, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

// At least 940 by 580, and wider when the columns shown need it (the inspector open beside the issues):
// the window then grows rather than drawing its columns over each other or cutting the last one. Never past
// its screen, though: on a small one the content makes do with the room there is.
void MainWindow::fitRoot()
{
    QSize least = QSize(940, 580).expandedTo(m_root->minimumSizeHint());
    if (const QScreen *on = screen()) {
        const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
        least = least.boundedTo(ScreenFit::fits(on->availableGeometry()) - QSize(0, menu));
    }
    m_root->setMinimumSize(least);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_root || watched == this) && event->type() == QEvent::LayoutRequest)
        fitRoot();
    return QMainWindow::eventFilter(watched, event);
}

// With the keyboard on nothing (its control went with what showed it), Tab enters the workspace at its first
// control and Maj+Tab at its last, as they would come round from the other end.
bool MainWindow::focusNextPrevChild(bool next)
{
    const auto *workspace = qobject_cast<const MainView *>(m_root->currentPage());
    if (QWidget *focus = QApplication::focusWidget(); workspace && (!focus || focus == this)) {
        if (const QList<QWidget *> stops = workspace->tabStops(); !stops.isEmpty()) {
            TabOrder::focus(next ? *stops.constFirst() : *stops.constLast(), next);
            return true;
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The store starts the session once per process and owns that work: closing this window does not stop
    // it, and a later window's call returns at once.
    m_store.bootstrap();
    // Once the window is on screen, for the message to stand over it.
    QTimer::singleShot(0, this, &MainWindow::tellUnsent);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
