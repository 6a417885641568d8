#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QWidget>

class AppStore;
class SettingsView;
class Updater;

// The settings window, one for the application. It deletes itself when closed.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    // The defaults keep the tab shown, for the next opening.
    SettingsWindow(AppStore &store, Updater &updater, UserDefaults defaults, QString tab);

    const QString &tab() const;
    void showTab(const QString &tab);
    SettingsView &view() const { return *m_view; }

Q_SIGNALS:
    // The window was closed and is about to be deleted.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SettingsView *m_view;
};
