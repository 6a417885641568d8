/*
 * Builds pictures of the update interface in two ways. The cards and the release notes are drawn
 * from a ReleaseInfo filled in by hand and ignore the session. The settings tab shows an Updater
 * instead, so announceRelease or failCheck has to run before updatesTab builds the view. The last
 * screen brings an Updater of its own in place of the session's.
 */
#include "UpdateScreens.h"

#include "ScreenSession.h"
#include "views/settings/SettingsView.h"
#include "views/update/UpdateBadge.h"
#include "views/update/WhatsNewView.h"

#include <QVBoxLayout>

namespace {

// Headings, lists, bold text, a link and CRLF line ends all occur here, so one picture covers them
// together.
const QString releaseNotes = QStringLiteral(
    "## Nouveautés\r\n\r\n- Le détail d'un ticket s'ouvre **deux fois plus vite**.\r\n- Les mentions "
    "proposent d'abord les personnes du projet.\r\n\r\n## Corrections\r\n\r\n- Une pièce jointe renommée "
    "pendant son envoi garde son nom.\r\n- Voir [le journal complet](https://exemple.fr/kestrelux/1.5).");

// Version 1.5 (build 150) is newer than the 1.4 (build 140) the session's updater runs as.
ReleaseInfo release()
{
    ReleaseInfo info;
    info.version = QStringLiteral("1.5");
    info.build = QStringLiteral("150");
    info.notes = releaseNotes;
    return info;
}

// The three cards the sidebar shows, one above the other at a width of the sidebar.
std::unique_ptr<QWidget> badges(int width)
{
    auto column = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    for (const UpdaterState &state : {UpdaterState::available(release()),
                                      UpdaterState::downloading(release()), UpdaterState::ready(release())}) {
        auto *card = new SidebarCard(0, column.get());
        // The result of cardFor is dereferenced at once, so each state listed above must be one
        // that has a card.
        card->setContent(UpdateBadge::cardFor(state)->content);
        layout->addWidget(card);
    }
    layout->addStretch(1);
    // The height is worked out from the width, so the column can grow taller at 210 than at 240
    // when texts wrap.
    column->resize(width, column->heightForWidth(width));
    return column;
}

std::unique_ptr<QWidget> updatesTab(ScreenSession &session)
{
    session.store().setAccentChoice(AccentChoice::indigo);
    return std::make_unique<SettingsView>(session.store(), session.updater(), session.defaults(),
                                          QStringLiteral("updates"));
}

} // namespace

QList<Screen> updateScreens()
{
    return {
        {QStringLiteral("update-badges"), [](ScreenSession &) { return badges(240); }},
        // At the sidebar's least width the texts take a second line rather than an ellipsis.
        {QStringLiteral("update-badges-narrow"), [](ScreenSession &) { return badges(210); }},
        {QStringLiteral("whats-new"),
         [](ScreenSession &) { return std::make_unique<WhatsNewView>(release()); }},
        {QStringLiteral("whats-new-without-notes"),
         [](ScreenSession &) {
             ReleaseInfo plain = release();
             // Blank rather than empty: the view receives a string of spaces and a line break,
             // with nothing to read in it.
             plain.notes = QStringLiteral(" \n ");
             return std::make_unique<WhatsNewView>(plain);
         }},
        {QStringLiteral("settings-updates-available"),
         [](ScreenSession &session) {
             session.announceRelease(releaseNotes);
             return updatesTab(session);
         }},
        {QStringLiteral("settings-updates-failed"),
         [](ScreenSession &session) {
             session.failCheck();
             return updatesTab(session);
         }},
        // A copy run from its build tree, which is updated by hand.
        {QStringLiteral("settings-updates-by-hand"),
         [](ScreenSession &session) {
             // The session's updater only lends its version and build; fields not set here keep
             // their defaults.
             UpdaterConfiguration configuration;
             configuration.version = session.updater().currentVersion();
             configuration.build = session.updater().currentBuild();
             configuration.settings = session.defaults();
             // Made without a parent, since the tab that will own it needs it in its constructor;
             // setParent below hands it over.
             auto *byHand = new Updater(std::move(configuration));
             session.store().setAccentChoice(AccentChoice::indigo);
             auto tab = std::make_unique<SettingsView>(session.store(), *byHand, session.defaults(),
                                                       QStringLiteral("updates"));
             // Goes with the tab, after the views that show it.
             byHand->setParent(tab.get());
             return tab;
         }},
    };
}
