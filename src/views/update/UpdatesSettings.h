#pragma once

#include "services/update/Updater.h"
#include "services/update/UpdaterState.h"
#include "views/theme/Theme.h"

#include <QString>
#include <QWidget>

#include <optional>

class ADFContentView;
class BusyIndicator;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class SettingsSection;
class SettingsSwitch;
class ToneLabel;
class SymbolView;

// The settings window's "Mises à jour" tab: the running version and build and the last check; the switches
// for automatic checks and background downloads and the feed address ("Canal"); then the updater's state
// with the one action that fits it (check now, restart and install, or a spinner while it works) and, when
// a release is known, its notes. Every control writes the updater's own preferences; the tab keeps nothing.
// A copy that can never replace itself says that it is updated by hand, and offers neither checks nor a feed.
class UpdatesSettings : public QWidget
{
    Q_OBJECT

public:
    struct Status
    {
        QString title;
        QString symbol;
        Tone tone;

        bool operator==(const Status &) const = default;
    };
    enum class Action
    {
        // "Rechercher maintenant".
        check,
        // A spinner, no button.
        busy,
        // "Redémarrer et installer".
        install,
    };

    explicit UpdatesSettings(Updater &updater, QWidget *parent = nullptr);

    static Status statusFor(const UpdaterState &state);
    // What the tab says in place of the state, with no action and no automatic updates, for a copy that is
    // updated by hand.
    static Status statusFor(Updater::ByHand reason);
    static Action actionFor(const UpdaterState &state);
    // The note under the automatic updates: whether a feed is configured, built in or typed (even one that
    // is no address).
    static QString footerFor(const std::optional<QString> &bundledFeed, const QString &customFeed);
    // The prompt of the feed field when the application has no built-in feed.
    static QString placeholderFeed() { return QStringLiteral("https://exemple.fr/kestrelux/latest.json"); }

    SettingsSection &versionSection() const { return *m_version; }
    SettingsSection &automaticSection() const { return *m_automatic; }
    SettingsSwitch &checksSwitch() const { return *m_checks; }
    SettingsSwitch &downloadsSwitch() const { return *m_downloads; }
    QLineEdit &feedField() const { return *m_feed; }
    ToneLabel &statusTitle() const { return *m_statusTitle; }
    SymbolView &statusSymbol() const { return *m_statusSymbol; }
    QPushButton &checkButton() const { return *m_check; }
    QPushButton &installButton() const { return *m_install; }
    BusyIndicator &spinner() const { return *m_spinner; }
    // The release notes below the state, when shown.
    ADFContentView *notesView() const { return m_notes; }

private:
    void showLastCheck();
    void showPreferences();
    void showState();

    Updater &m_updater;
    SettingsSection *m_version;
    QWidget *m_lastCheckRow;
    ToneLabel *m_lastCheck;
    SettingsSection *m_automatic;
    SettingsSwitch *m_checks;
    SettingsSwitch *m_downloads;
    QLineEdit *m_feed;
    QHBoxLayout *m_statusRow;
    SymbolView *m_statusSymbol;
    ToneLabel *m_statusTitle;
    QPushButton *m_check;
    QPushButton *m_install;
    BusyIndicator *m_spinner;
    ADFContentView *m_notes = nullptr;
    // Where the notes go, under the state's row.
    QWidget *m_stateRows;
};
