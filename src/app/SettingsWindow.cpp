#include "app/SettingsWindow.h"

#include "store/AppStore.h"

#include <QVBoxLayout>

#include <QCloseEvent>

SettingsWindow::SettingsWindow(AppStore &store, QString tab)
    : m_store(store)
    , m_tab(std::move(tab))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Réglages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The settings view goes here.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    content->setMinimumSize(560, 420);
    layout->addWidget(content);
}

void SettingsWindow::showTab(const QString &tab)
{
    m_tab = tab;
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
