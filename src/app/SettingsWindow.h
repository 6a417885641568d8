#pragma once

#include <QString>
#include <QWidget>

class AppStore;

// The settings window, one for the application. It deletes itself when closed.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(AppStore &store, QString tab);

    const QString &tab() const { return m_tab; }
    void showTab(const QString &tab);

Q_SIGNALS:
    // The window was closed and is about to be deleted.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppStore &m_store;
    QString m_tab;
};
