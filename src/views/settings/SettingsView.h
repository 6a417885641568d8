#pragma once

#include "platform/UserDefaults.h"

#include <QList>
#include <QString>
#include <QWidget>

class AppStore;
class QAbstractButton;
class QStackedWidget;
class Updater;

// The settings window's content: the tabs "Compte", "Apparence", "Raccourcis" and "Mises à jour", 600 × 560
// at first and as the user makes it, each tab scrolling when it does not hold, the whole of it tinted with
// the user's accent. The tab shown is written to the preferences as
// soon as it changes, so the window reopens on it, also after a relaunch. Ctrl+Tab and Ctrl+PgDn show the
// next tab, Ctrl+Maj+Tab and Ctrl+PgUp the previous one, round the ends.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // Opens on `tab`; a tag it does not know (an old preference) opens the account.
    SettingsView(AppStore &store, Updater &updater, UserDefaults defaults, const QString &tab,
                 QWidget *parent = nullptr);

    // The tags of the tabs, in order.
    static const QStringList &tabs();
    // The preference that keeps the tab shown, and the tab shown before there is one.
    static QString tabKey() { return QStringLiteral("settingsTab"); }
    static QString defaultTab() { return QStringLiteral("account"); }

    const QString &tab() const { return m_tab; }
    void showTab(const QString &tab);

    // The tab buttons, in the order of tabs().
    const QList<QAbstractButton *> &tabButtons() const { return m_buttons; }
    QWidget *page(const QString &tab) const;

    static constexpr QSize windowSize{600, 560};
    // The window's first size, wider when a tab needs it. The least is what the tabs need: the width of their
    // content (they scroll only up and down) and a few rows.
    QSize sizeHint() const override;

Q_SIGNALS:
    void tabChanged(const QString &tab);

private:
    void tint();
    void selectButton(int index);

    UserDefaults m_defaults;
    QString m_tab;
    QList<QAbstractButton *> m_buttons;
    QStackedWidget *m_pages;
};
