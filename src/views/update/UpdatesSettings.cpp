/*
 * Builds a settings tab over the updater and keeps it in step with the updater's signals. User
 * input goes straight to the updater's setters and actions; the display is refreshed from the
 * updater by three methods, for the last check, the preferences and the state. The static
 * functions turn a state or a by-hand reason into a title, symbol, tone, action or footer without
 * touching a widget. A by-hand reason overrides the state's status and action, while release notes
 * still come from the state.
 */
#include "views/update/UpdatesSettings.h"

#include "services/update/Updater.h"
#include "views/components/BusyIndicator.h"
#include "views/components/GlassButton.h"
#include "views/components/SettingsPage.h"
#include "views/components/SettingsSection.h"
#include "views/components/SettingsSwitch.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ADFContentView.h"
#include "views/theme/DateTexts.h"
#include "views/update/ReleaseNotesDocument.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The shared look of the read-only values: secondary tone at 13 pixels.
ToneLabel *valueLabel(const QString &text, QWidget *parent)
{
    return new ToneLabel(text, TextStyle::secondary, Theme::font(13), parent);
}

} // namespace

// Builds the sections from top to bottom, then connects the controls to the updater and the
// updater to the show methods. Those methods write to widgets without checking them, so they can't
// run until all the sections exist.
UpdatesSettings::UpdatesSettings(Updater &updater, QWidget *parent)
    : QWidget(parent)
    , m_updater(updater)
{
    setObjectName(QStringLiteral("updatesSettings"));
    QVBoxLayout *column = SettingsPage::scrollingColumn(this);
    // The column belongs to the widget that scrolls, so the sections take that widget as parent
    // rather than the tab itself.
    QWidget *content = column->parentWidget();

    m_version = new SettingsSection(QStringLiteral("Version installée"), content);
    m_version->addRow(QStringLiteral("Version"), valueLabel(m_updater.currentVersion(), m_version));
    m_version->addRow(QStringLiteral("Build"), valueLabel(m_updater.currentBuild(), m_version));
    m_lastCheck = valueLabel(QString(), m_version);
    m_lastCheck->setObjectName(QStringLiteral("lastCheck"));
    m_version->addRow(QStringLiteral("Dernière vérification"), m_lastCheck);
    // The row just added is the last one. It is kept so that showLastCheck can hide the caption
    // together with its value.
    m_lastCheckRow = m_version->rows().constLast();
    column->addWidget(m_version);

    m_automatic = new SettingsSection(QStringLiteral("Mises à jour automatiques"), content);
    m_checks = new SettingsSwitch(QStringLiteral("Rechercher les mises à jour automatiquement"), m_automatic);
    m_checks->setObjectName(QStringLiteral("automaticChecks"));
    m_automatic->addRow(QStringLiteral("Rechercher les mises à jour automatiquement"), m_checks);
    m_downloads = new SettingsSwitch(QStringLiteral("Les télécharger en arrière-plan"), m_automatic);
    m_downloads->setObjectName(QStringLiteral("automaticDownloads"));
    m_automatic->addRow(QStringLiteral("Les télécharger en arrière-plan"), m_downloads);
    m_feed = new QLineEdit(m_automatic);
    m_feed->setObjectName(QStringLiteral("feed"));
    m_feed->setAccessibleName(QStringLiteral("Canal"));
    m_feed->setMinimumWidth(320);
    m_feed->setText(m_updater.customFeed());
    // An empty field shows the built-in feed's address as its prompt, or the example address when
    // there is none.
    m_feed->setPlaceholderText(m_updater.bundledFeed().value_or(placeholderFeed()));
    m_automatic->addRow(QStringLiteral("Canal"), m_feed);
    column->addWidget(m_automatic);
    // Decided once, here: no show method changes this section's visibility later, though
    // showPreferences goes on filling its controls.
    m_automatic->setVisible(!m_updater.updatedByHand());

    auto *state = new SettingsSection(QString(), content);
    state->setObjectName(QStringLiteral("stateSection"));
    state->title().hide();
    auto *statusRow = new QWidget(state);
    m_statusRow = new QHBoxLayout(statusRow);
    m_statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusRow->setSpacing(6);
    m_statusSymbol = new SymbolView(QString(), TextStyle::primary, 15, statusRow);
    m_statusTitle = new ToneLabel(QString(), TextStyle::primary, Theme::font(13), statusRow);
    m_statusTitle->setObjectName(QStringLiteral("status"));
    // A failure's message can be long: it wraps rather than widen the tab.
    m_statusTitle->setWordWrap(true);
    m_check = new QPushButton(QStringLiteral("Rechercher maintenant"), statusRow);
    m_check->setObjectName(QStringLiteral("checkNow"));
    m_install = new GlassButton(QStringLiteral("Redémarrer et installer"), GlassButton::Look::prominent,
                                GlassButton::ControlSize::regular, statusRow);
    m_install->setObjectName(QStringLiteral("install"));
    m_spinner = new BusyIndicator(statusRow);
    m_statusRow->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    // The title takes the spare width, which pushes the spinner or button to the right edge.
    m_statusRow->addWidget(m_statusTitle, 1, Qt::AlignVCenter);
    m_statusRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_statusRow->addWidget(m_check, 0, Qt::AlignVCenter);
    m_statusRow->addWidget(m_install, 0, Qt::AlignVCenter);
    state->addRow(statusRow);
    // An empty container for the notes, whose view showState makes when the first notes arrive.
    m_stateRows = new QWidget(state);
    m_stateRows->setObjectName(QStringLiteral("notesRow"));
    new QVBoxLayout(m_stateRows);
    m_stateRows->layout()->setContentsMargins(0, 0, 0, 0);
    state->addRow(m_stateRows);
    column->addWidget(state);
    // Takes the height left over, so the sections stay together at the top.
    column->addStretch(1);

    // The clicked signal comes from the user's action and not from setChecked, so showPreferences
    // can set the switches without writing the values back to the updater.
    connect(m_checks, &QAbstractButton::clicked, this, [this](bool on) { m_updater.setAutomaticChecks(on); });
    connect(m_downloads, &QAbstractButton::clicked, this,
            [this](bool on) { m_updater.setAutomaticDownloads(on); });
    // Likewise textEdited fires for typing and not for setText. The feed is written at each edit,
    // with no confirming step.
    connect(m_feed, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_updater.setCustomFeed(text); });
    // Both report only through the updater's state.
    connect(m_check, &QPushButton::clicked, this, [this] { m_updater.check(true); });
    connect(m_install, &QPushButton::clicked, this, [this] { m_updater.installAndRelaunch(); });

    connect(&m_updater, &Updater::lastCheckChanged, this, &UpdatesSettings::showLastCheck);
    // One list can hold the three signals because their member pointers have the same type; a
    // signal with other parameters would need its own connect.
    for (auto changed :
         {&Updater::automaticChecksChanged, &Updater::automaticDownloadsChanged, &Updater::customFeedChanged})
        connect(&m_updater, changed, this, &UpdatesSettings::showPreferences);
    connect(&m_updater, &Updater::stateChanged, this, &UpdatesSettings::showState);
    // The signals tell of later changes, so the present values are drawn by hand once.
    showLastCheck();
    showPreferences();
    showState();
}

// The visitor has one overload for each alternative of the state; a new alternative without one
// fails to compile here.
UpdatesSettings::Status UpdatesSettings::statusFor(const UpdaterState &state)
{
    struct Describe
    {
        Status operator()(const UpdaterState::Idle &) const
        {
            return {QStringLiteral("Pas encore vérifié"), QStringLiteral("clock"), TextStyle::primary};
        }
        Status operator()(const UpdaterState::Checking &) const
        {
            return {QStringLiteral("Recherche…"), QStringLiteral("magnifyingglass"), TextStyle::primary};
        }
        Status operator()(const UpdaterState::UpToDate &) const
        {
            // A fixed tone: the colour is read now and does not follow a change of accent, unlike
            // the ready state's tone, which is resolved when painting.
            return {QStringLiteral("Kestrelux est à jour"), QStringLiteral("checkmark.seal.fill"),
                    Tone(Theme::review())};
        }
        Status operator()(const UpdaterState::Available &available) const
        {
            return {QStringLiteral("Version ") + available.release.version + QStringLiteral(" disponible"),
                    QStringLiteral("arrow.down.circle"), TextStyle::primary};
        }
        Status operator()(const UpdaterState::Downloading &downloading) const
        {
            return {QStringLiteral("Téléchargement de ") + downloading.release.version + QStringLiteral("…"),
                    QStringLiteral("arrow.down.circle"), TextStyle::primary};
        }
        Status operator()(const UpdaterState::Ready &ready) const
        {
            return {QStringLiteral("Version ") + ready.release.version + QStringLiteral(" prête"),
                    QStringLiteral("sparkles"), Tone::accent()};
        }
        Status operator()(const UpdaterState::Failed &failed) const
        {
            // The updater's message is the title as it stands, with no prefix.
            return {failed.message, QStringLiteral("exclamationmark.triangle"),
                    Tone(Theme::color(AccentChoice::orange))};
        }
        Status operator()(const UpdaterState::Installing &) const
        {
            return {QStringLiteral("Installation…"), QStringLiteral("gearshape"), TextStyle::primary};
        }
    };
    return std::visit(Describe{}, state.value);
}

UpdatesSettings::Status UpdatesSettings::statusFor(Updater::ByHand reason)
{
    switch (reason) {
    case Updater::ByHand::noInstallFolder:
        return {
            QStringLiteral("Lancée depuis son dossier de compilation, cette copie se met à jour à la main."),
            QStringLiteral("info.circle.fill"), TextStyle::secondary};
    case Updater::ByHand::noPublicKey:
        return {QStringLiteral("Construite sans clé de publication, cette copie se met à jour à la main."),
                QStringLiteral("info.circle.fill"), TextStyle::secondary};
    }
    // Each reason returns above. A new one needs its own case, since reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

UpdatesSettings::Action UpdatesSettings::actionFor(const UpdaterState &state)
{
    // Ready installs and the three working states spin. The rest, idle, up to date, available and
    // failed, offer a check, so an available release still shows the check button here and no
    // download button.
    if (state.is<UpdaterState::Ready>())
        return Action::install;
    if (state.is<UpdaterState::Downloading>() || state.is<UpdaterState::Checking>() ||
        state.is<UpdaterState::Installing>())
        return Action::busy;
    return Action::check;
}

QString UpdatesSettings::footerFor(const std::optional<QString> &bundledFeed, const QString &customFeed)
{
    // A typed feed of white space counts as none. Without a built-in feed, "  " gives the second
    // note and "abc" the first, as the text is not tested for being an address.
    if (bundledFeed || !customFeed.trimmed().isEmpty())
        return QStringLiteral("Chaque mise à jour est vérifiée (empreinte SHA-256 et signature du même "
                              "développeur) avant installation.");
    return QStringLiteral("Aucun canal configuré : colle l'adresse du fichier latest.json publié par "
                          "scripts/release.sh.");
}

void UpdatesSettings::showLastCheck()
{
    const std::optional<QDateTime> &moment = m_updater.lastCheck();
    // With no check yet the whole row goes, rather than showing a caption beside an empty value.
    m_lastCheckRow->setVisible(moment.has_value());
    m_lastCheck->setText(moment ? DateTexts::abbreviatedDateTime(*moment) : QString());
}

void UpdatesSettings::showPreferences()
{
    m_checks->setChecked(m_updater.automaticChecks());
    m_downloads->setChecked(m_updater.automaticDownloads());
    // Greyed while checks are off, keeping its value.
    m_downloads->setEnabled(m_updater.automaticChecks());
    // The field is the user's while they type in it.
    if (!m_feed->hasFocus() && m_feed->text() != m_updater.customFeed())
        m_feed->setText(m_updater.customFeed());
    m_automatic->setFooter(footerFor(m_updater.bundledFeed(), m_updater.customFeed()));
    // The button goes by the resolved feed address while the footer goes by the raw text, so the
    // two can differ for text that gives no address.
    m_check->setEnabled(m_updater.feedURL().has_value());
}

void UpdatesSettings::showState()
{
    const UpdaterState &state = m_updater.state();
    const std::optional<Updater::ByHand> byHand = m_updater.updatedByHand();
    // A by-hand reason wins whatever the state is.
    const Status status = byHand ? statusFor(*byHand) : statusFor(state);
    m_statusSymbol->setName(status.symbol);
    m_statusSymbol->setTone(status.tone);
    m_statusTitle->setText(status.title);
    m_statusTitle->setTone(status.tone);

    // An empty action equals none of the three values below, so a by-hand copy shows neither
    // button nor spinner. Otherwise exactly one of them is visible.
    const std::optional<Action> action = byHand ? std::nullopt : std::optional(actionFor(state));
    m_check->setVisible(action == Action::check);
    m_install->setVisible(action == Action::install);
    m_spinner->setVisible(action == Action::busy);

    const std::optional<ReleaseInfo> release = state.release();
    // No notes come out when the state carries no release, or when its release has missing or
    // blank notes.
    const std::optional<ADFNode> notes = release ? releaseNotesDocument(release->notes) : std::nullopt;
    // The view is made once and then given new content. When notes go away it stays, holding the
    // old ones, and its row is hidden.
    if (notes && m_notes)
        m_notes->setNode(*notes);
    else if (notes) {
        m_notes = new ADFContentView(*notes, 6, false, nullptr, m_stateRows);
        m_notes->setObjectName(QStringLiteral("notes"));
        m_notes->setFont(Theme::font(12));
        m_stateRows->layout()->addWidget(m_notes);
    }
    // The row's frame goes with it, so no empty padding is left under the state.
    m_stateRows->parentWidget()->setVisible(notes.has_value());
}
