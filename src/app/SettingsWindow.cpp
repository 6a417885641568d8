#include "app/SettingsWindow.h"

#include "views/components/CommandShortcuts.h"
#include "views/components/ControlKeys.h"
#include "views/settings/SettingsView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppStore &store, Updater &updater, UserDefaults defaults, QString tab)
    : m_view(new SettingsView(store, updater, std::move(defaults), tab, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Réglages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The window keeps its size whatever tab it shows; the user may make it larger or smaller, down to the
    // least the tabs need.
    resize(sizeHint());
    // Closed from the keyboard as a desktop's settings window is, whatever inside has the focus.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), CommandShortcuts::closeWindow()}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    // Return presses the button the keyboard is on, as Space does.
    ControlKeys::pressButtonsWithReturn(*this);
}

const QString &SettingsWindow::tab() const
{
    return m_view->tab();
}

void SettingsWindow::showTab(const QString &tab)
{
    m_view->showTab(tab);
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
