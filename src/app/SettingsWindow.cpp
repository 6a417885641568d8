#include "app/SettingsWindow.h"

#include "views/settings/SettingsView.h"

#include <QCloseEvent>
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
    // The window keeps the view's size whatever tab it shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
