/*
 * Qt Test cases that drive the settings tabs with real clicks and key presses and check the
 * labels, the store and the saved preferences that result. A test that needs a store takes a fresh
 * StoreHarness, builds the store from it and then the view, so the view is destroyed first and the
 * harness last. Functions ending in _data supply the rows that the slot of the same name fetches
 * by column name. For the account tab, enter() scripts the fake backend and then brings the store
 * to the wanted session, in that order. Expected texts are in French, so the translations are
 * installed before the first test runs.
 */
#include "platform/QtTranslations.h"
#include "services/jira/CredentialsStore.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/SettingsSection.h"
#include "views/components/SettingsSwitch.h"
#include "views/settings/AccentSwatch.h"
#include "views/settings/AccountSettings.h"
#include "views/settings/AppearanceSettings.h"
#include "views/settings/SettingsView.h"
#include "views/settings/ShortcutsSettings.h"
#include "views/settings/ThemeTile.h"
#include "views/theme/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Passing std::nullopt for `email` makes an account without an address, which the account tab
// treats differently from one that has it.
JiraUser person(const QString &id, const QString &name, std::optional<QString> email)
{
    JiraUser user;
    user.id = id;
    user.name = name;
    user.email = std::move(email);
    return user;
}

// One string serves as id, key and name, so projects made from different keys differ in all three.
Project projectKeyed(const QString &key)
{
    Project project;
    project.id = key;
    project.key = key;
    project.name = key;
    return project;
}

// What an activation asks of the backend, the current user answered or held.
void scriptSession(FakeIssueService &backend, std::optional<JiraUser> user, int projects)
{
    // With no user, no answer is scripted for "currentUser", which is how a test leaves that
    // request pending.
    if (user)
        backend.willAnswer("currentUser", *user);
    // Keys count up from zero: for `projects` = 3 the list holds P0, P1 and P2.
    QList<Project> list;
    for (int index = 0; index < projects; ++index)
        list.append(projectKeyed(QStringLiteral("P%1").arg(index)));
    backend.willAnswer("projects", list);
    backend.willAnswer("priorities", QList<IssuePriority>());
    backend.willAnswer("issues", QList<Issue>());
    backend.willAnswer("issues", QList<Issue>());
}

// The starting points that enter() can give a store. Launching is the state of a store on which
// nothing has been called yet.
enum class Session
{
    launching,
    signedOut,
    signedIn,
    demo,
};

// The store in a session; `user` none leaves the current user's loading under way.
void enter(StoreHarness &harness, AppStore &store, Session session, std::optional<JiraUser> user,
           int projects)
{
    // The first two cases return, because the waits after the switch expect the ready phase. The
    // other two break out to reach those waits.
    switch (session) {
    case Session::launching:
        return;
    case Session::signedOut:
        // waitFor() runs the event loop until the coroutine has finished, so the store has settled
        // when the caller goes on. This branch puts no credentials in the harness.
        QCoro::waitFor(store.bootstrap());
        return;
    case Session::signedIn:
        // Credentials and backend answers are put in place before the session is restored, so they
        // are there when the store asks for them. The address here differs on purpose of checking
        // from the site name the account test gives the backend: the tab is expected to show the
        // latter.
        harness.credentials->stored =
            CredentialsStore::Found{JiraCredentials{QUrl(QStringLiteral("https://acme.atlassian.net")),
                                                    QStringLiteral("lea@acme.fr"), QStringLiteral("jeton")}};
        scriptSession(*harness.backend, user, projects);
        store.restoreSavedSession();
        break;
    case Session::demo:
        // A demo session takes the same scripted answers but needs no stored credentials.
        scriptSession(*harness.backend, user, projects);
        store.startDemo();
        break;
    }
    // The QTRY macros keep the event loop running while they poll, which lets the asynchronous
    // loading advance. A failure returns from this helper only: the calling test is marked as
    // failed but continues with its next statement.
    QTRY_COMPARE(store.phase(), AppStore::Phase::ready);
    // The projects are loaded once the user is: with the user's loading held, none are.
    QTRY_COMPARE(store.projects().size(), qsizetype(user ? projects : 0));
}

// Gives one entry per row, in the order of rows(), so positions match. A row without a label still
// takes a place in the list, and callers that want only the labelled ones drop it.
QStringList rowLabels(const SettingsSection &section)
{
    QStringList labels;
    for (const QWidget *row : section.rows())
        labels.append(SettingsSection::rowLabel(row));
    return labels;
}

// Texts come in the order of the box, so comparing the list also fixes which index stands for
// which choice.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int index = 0; index < box.count(); ++index)
        items.append(box.itemText(index));
    return items;
}

// Counting, rather than looking for the first selected tile, lets a test catch two tiles selected
// at once as well as none.
int selectedTiles(const AppearanceSettings &view)
{
    return int(std::count_if(view.tiles().cbegin(), view.tiles().cend(),
                             [](const ThemeTile *tile) { return tile->isSelected(); }));
}

} // namespace

// Registers the types so that they can be test data columns, written by addColumn() and read by
// QFETCH. The macro specialises a Qt template and therefore has to stand outside any namespace.
Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(std::optional<JiraUser>)

class SettingsViewTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running.
    // That suits a precondition on which the expected French texts rest.
    void initTestCase()
    {
        QVERIFY2(QtTranslations::install(*QCoreApplication::instance()),
                 "Qt's French translations are missing");
    }

    // `account` and `connection` say which of the two sections is visible. The last three columns
    // are read only when `account` is true, hence the empty strings elsewhere. The two sections
    // are not exclusive: a demo with a user shows both, while a demo without one shows the
    // connection section alone.
    void accountTabShowsTheSectionsOfTheSession_data()
    {
        QTest::addColumn<Session>("session");
        QTest::addColumn<std::optional<JiraUser>>("user");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("connection");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("detail");

        const JiraUser lea = person(u"u1"_qs, u"Léa Martin"_qs, u"lea@acme.fr"_qs);
        // Without an e-mail address the detail line falls back to the site name, which the row for
        // this user expects.
        const JiraUser noMail = person(u"u2"_qs, u"Paul"_qs, std::nullopt);
        QTest::newRow("launching") << Session::launching << std::optional<JiraUser>() << false << true
                                   << QString() << QString() << QString();
        QTest::newRow("signed out") << Session::signedOut << std::optional<JiraUser>() << false << true
                                    << QString() << QString() << QString();
        QTest::newRow("signed in") << Session::signedIn << std::optional(lea) << true << false
                                   << u"Connecté à Jira Cloud"_qs << u"Se déconnecter"_qs
                                   << u"lea@acme.fr"_qs;
        QTest::newRow("signed in, no e-mail: the site")
            << Session::signedIn << std::optional(noMail) << true << false << u"Connecté à Jira Cloud"_qs
            << u"Se déconnecter"_qs << u"acme.test"_qs;
        // The user could not be loaded (a revoked token): the way out stays.
        QTest::newRow("signed in, no current user")
            << Session::signedIn << std::optional<JiraUser>() << true << false << u"Connecté à Jira Cloud"_qs
            << u"Se déconnecter"_qs << u"acme.test"_qs;
        QTest::newRow("demo") << Session::demo << std::optional(lea) << true << true << u"Mode démo"_qs
                              << u"Quitter la démo"_qs << u"lea@acme.fr"_qs;
        QTest::newRow("demo, no current user") << Session::demo << std::optional<JiraUser>() << false << true
                                               << QString() << QString() << QString();
    }
    void accountTabShowsTheSectionsOfTheSession()
    {
        QFETCH(Session, session);
        QFETCH(std::optional<JiraUser>, user);
        QFETCH(bool, account);
        QFETCH(bool, connection);
        QFETCH(QString, header);
        QFETCH(QString, button);
        QFETCH(QString, detail);
        StoreHarness harness;
        // Set before the store is made, so that the name is in place for the whole session. It is
        // what the site label, and the detail line without an e-mail, are compared with.
        harness.backend->setSiteName(u"acme.test"_qs);
        const auto store = harness.makeStore();
        // The view is built before the session starts, so the checks below prove that it follows
        // the store's changes and not merely that it reads the state it was built on.
        AccountSettings view(*store, harness.defaults());
        view.resize(600, 500);
        // isVisible() is false for any child of a window that is not shown, so the visibility
        // checks need this call.
        view.show();
        enter(harness, *store, session, user, 3);

        QCOMPARE(view.accountSection().isVisible(), account);
        QCOMPARE(view.connectionSection().isVisible(), connection);
        // Checked in each session, since the section keeps its title even while it is hidden.
        QCOMPARE(view.connectionSection().title().text(), u"Connexion Jira Cloud"_qs);
        if (account) {
            QCOMPARE(view.accountSection().title().text(), header);
            QCOMPARE(view.signOutButton().text(), button);
            QCOMPARE(view.findChild<QLabel *>(u"detail"_qs)->text(), detail);
            // With the user's loading held, the section is visible but the name stays empty.
            QCOMPARE(view.findChild<QLabel *>(u"name"_qs)->text(), user ? user->name : QString());
            // mid(1) leaves out the first row, so only the labels of the rows after it are
            // compared here.
            QCOMPARE(rowLabels(view.accountSection()).mid(1), (QStringList{u"Site"_qs, u"Projets"_qs}));
            QCOMPARE(view.findChild<QLabel *>(u"site"_qs)->text(), u"acme.test"_qs);
            // enter() is asked for three projects, but they load only once the user has: the label
            // reads 3 with a user and 0 without.
            QCOMPARE(view.findChild<QLabel *>(u"projects"_qs)->text(), user ? u"3"_qs : u"0"_qs);
        }
        // The static rule is given the store's own state and must return the same pair that the
        // visible widgets showed, so rule and view cannot drift apart unnoticed.
        QCOMPARE(AccountSettings::sectionsFor(store->phase(), store->isDemo(), store->me().has_value()),
                 (AccountSettings::Sections{account, connection}));
    }

    void signingOutFromTheTabShowsTheFormAtOnce_data()
    {
        QTest::addColumn<Session>("session");
        QTest::newRow("signed in") << Session::signedIn;
        QTest::newRow("demo") << Session::demo;
    }
    void signingOutFromTheTabShowsTheFormAtOnce()
    {
        QFETCH(Session, session);
        StoreHarness harness;
        const auto store = harness.makeStore();
        AccountSettings view(*store, harness.defaults());
        view.show();
        // The user has no e-mail address and there is one project: all this test needs is an
        // account section with its button.
        enter(harness, *store, session, person(u"u1"_qs, u"Léa"_qs, std::nullopt), 1);
        QVERIFY(view.accountSection().isVisible());

        QTest::mouseClick(&view.signOutButton(), Qt::LeftButton);
        // A plain QCOMPARE, not a polling one: the phase has to change while the click is being
        // handled. The visibility checks that follow are immediate for the same reason.
        QCOMPARE(store->phase(), AppStore::Phase::signedOut);
        QVERIFY(!store->isDemo());
        QVERIFY(!view.accountSection().isVisible());
        QVERIFY(view.connectionSection().isVisible());
        // Keeps the store and the harness alive until the store reports itself idle, so work still
        // running after the sign-out does not outlive them.
        QVERIFY(StoreHarness::waitUntilIdle(*store));
    }

    // What `index` means depends on `control`: a place among the tiles, swatches or property
    // switches, a segment of the density picker, or a row of a combo box. It is unused for
    // "completed", which has a single switch. `property` names the store's property to read back,
    // and `expected` must hold that property's own type for the comparison to succeed.
    void appearanceControlsWriteTheStore_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("tile Sombre") << u"tile"_qs << 2 << u"appearance"_qs
                                     << QVariant::fromValue(AppearanceMode::dark);
        QTest::newRow("tile Clair") << u"tile"_qs << 1 << u"appearance"_qs
                                    << QVariant::fromValue(AppearanceMode::light);
        // Swatches follow the order indigo, blue, violet, pink, so index 3 is pink.
        QTest::newRow("swatch Rose") << u"swatch"_qs << 3 << u"accentChoice"_qs
                                     << QVariant::fromValue(AccentChoice::pink);
        QTest::newRow("swatch Graphite")
            << u"swatch"_qs << 6 << u"accentChoice"_qs << QVariant::fromValue(AccentChoice::graphite);
        QTest::newRow("Densité Compacte")
            << u"density"_qs << 1 << u"density"_qs << QVariant::fromValue(RowDensity::compact);
        QTest::newRow("Disposition Tableau")
            << u"layout"_qs << 1 << u"layout"_qs << QVariant::fromValue(LayoutMode::board);
        QTest::newRow("Regrouper par Projet")
            << u"grouping"_qs << 3 << u"grouping"_qs << QVariant::fromValue(Grouping::project);
        QTest::newRow("Trier par Ordre Jira")
            << u"ordering"_qs << 4 << u"ordering"_qs << QVariant::fromValue(Ordering::manual);
        QTest::newRow("Trier par Numéro")
            << u"ordering"_qs << 3 << u"ordering"_qs << QVariant::fromValue(Ordering::key);
        QTest::newRow("terminés off") << u"completed"_qs << 0 << u"showCompleted"_qs << QVariant(false);
        // One flag changes; the other six keep their values.
        DisplayProperties noKey;
        // Starts from a default DisplayProperties, which is also what a fresh store holds, and
        // turns off the flag of the first switch.
        noKey.key = false;
        QTest::newRow("Clé off") << u"property"_qs << 0 << u"display"_qs << QVariant::fromValue(noKey);
        DisplayProperties withType;
        // The type flag is the one that is off by default, so this row turns a switch on where its
        // neighbours turn one off.
        withType.type = true;
        QTest::newRow("Type on") << u"property"_qs << 2 << u"display"_qs << QVariant::fromValue(withType);
        DisplayProperties noUpdated;
        noUpdated.updated = false;
        QTest::newRow("Date de mise à jour off")
            << u"property"_qs << 6 << u"display"_qs << QVariant::fromValue(noUpdated);
    }
    void appearanceControlsWriteTheStore()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        StoreHarness harness;
        const auto store = harness.makeStore();
        AppearanceSettings view(*store);
        view.resize(600, 800);
        view.show();
        // Clicks are aimed at positions inside the widgets, so the window must be on screen and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Guards the test against proving nothing: if the store already held the expected value, a
        // dead control would pass.
        QVERIFY(store->property(property.toLatin1()) != expected);

        // Selecting a row from code does not emit activated(), which Qt keeps for a choice made by
        // the user, so it is emitted by hand. The index is set first, so a slot that reads the box
        // finds the new row.
        const auto choose = [](QComboBox &box, int row) {
            box.setCurrentIndex(row);
            Q_EMIT box.activated(row);
        };
        if (control == u"tile")
            QTest::mouseClick(view.tiles().at(index), Qt::LeftButton);
        else if (control == u"swatch")
            QTest::mouseClick(view.swatches().at(index), Qt::LeftButton);
        else if (control == u"density") {
            // The segments are areas of a single widget, so the click is aimed at the centre of
            // the wanted one. For index 1 that is the compact density.
            SegmentedPicker &picker = view.densityPicker();
            QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(index).center());
        } else if (control == u"layout")
            choose(view.layoutPicker(), index);
        else if (control == u"grouping")
            choose(view.groupingPicker(), index);
        else if (control == u"ordering")
            choose(view.orderingPicker(), index);
        else if (control == u"completed")
            QTest::mouseClick(&view.completedSwitch(), Qt::LeftButton);
        else
            QTest::mouseClick(view.propertySwitches().at(index), Qt::LeftButton);

        // property() takes a C string. The temporary made by toLatin1() lives until the end of the
        // full expression, long enough for the call.
        QCOMPARE(store->property(property.toLatin1()), expected);
        // Written through to the preferences: a new store reads the same value.
        const auto again = harness.makeStore();
        // The first store is still alive at this point, so the value was saved by the change
        // itself and not on the store's destruction.
        QCOMPARE(again->property(property.toLatin1()), expected);
    }

    // The reverse direction: the store is changed through its own methods and the controls must
    // show it. Nothing is polled, so each control has to be up to date when the store's call
    // returns.
    void appearanceControlsFollowChangesMadeElsewhere()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        AppearanceSettings view(*store);
        // A fresh store follows the system theme, which is the first tile.
        QCOMPARE(selectedTiles(view), 1);
        QVERIFY(view.tiles().at(0)->isSelected());
        QCOMPARE(view.accentName().text(), u"Indigo (Zephyrin)"_qs);

        // One step of the cycle goes from the first tile to the second, and the count makes sure
        // that the first was deselected.
        store->cycleAppearance();
        QCOMPARE(selectedTiles(view), 1);
        QVERIFY(view.tiles().at(1)->isSelected());
        store->setAccentChoice(AccentChoice::orange);
        QCOMPARE(view.accentName().text(), u"Orange"_qs);
        // Gathers every swatch marked as current, so an old one left marked would show up as a
        // second entry.
        QStringList current;
        for (const AccentSwatch *swatch : view.swatches()) {
            if (swatch->isCurrent())
                current.append(label(swatch->accent()));
        }
        QCOMPARE(current, QStringList{u"Orange"_qs});
        store->setDensity(RowDensity::compact);
        QCOMPARE(view.densityPicker().current(), 1);
        store->setLayout(LayoutMode::board);
        QCOMPARE(view.layoutPicker().currentText(), u"Tableau"_qs);
        store->setGrouping(Grouping::assignee);
        QCOMPARE(view.groupingPicker().currentText(), u"Assigné"_qs);
        store->setOrdering(Ordering::created);
        QCOMPARE(view.orderingPicker().currentText(), u"Création"_qs);
        store->setShowCompleted(false);
        QVERIFY(!view.completedSwitch().isChecked());
        // From the defaults, labels go off and type goes on. Switches are in the order key,
        // priority, type, labels, assignee, due date, updated, so the only false is expected at
        // index 3, and index 2 has turned true.
        DisplayProperties display;
        display.labels = false;
        display.type = true;
        store->setDisplay(display);
        QList<bool> shown;
        for (const SettingsSwitch *toggle : view.propertySwitches())
            shown.append(toggle->isChecked());
        QCOMPARE(shown, (QList<bool>{true, true, true, false, true, true, true}));
    }

    void aClickOnASwitchRowsTextFlipsTheSwitch()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        AppearanceSettings view(*store);
        view.resize(600, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The starting value matters: the first click is expected to turn the switch off and the
        // second to turn it on again.
        QVERIFY(store->showCompleted());
        // The label is looked up among the children of the switch's parent, so it is the text of
        // that very row and not of another one.
        auto *text = view.completedSwitch().parentWidget()->findChild<QLabel *>(u"rowLabel"_qs);
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(!store->showCompleted());
        QVERIFY(!view.completedSwitch().isChecked());
        // The first click landed in the middle of the label, this one lands 4 pixels from its left
        // edge: the whole label has to respond.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
        QVERIFY(store->showCompleted());
        // The right button does nothing.
        QTest::mouseClick(text, Qt::RightButton);
        QVERIFY(store->showCompleted());
    }

    // Besides the wording, this fixes the order of the choices, on which the indexes in
    // appearanceControlsWriteTheStore_data() rely. Projet at index 3 of the grouping box is one
    // example. Reordering a list here means changing those indexes too.
    void appearanceTabOffersThePartsChoices()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        AppearanceSettings view(*store);
        QStringList tiles;
        for (const ThemeTile *tile : view.tiles())
            tiles.append(tile->text());
        QCOMPARE(tiles, (QStringList{u"Système"_qs, u"Clair"_qs, u"Sombre"_qs}));
        QStringList swatches;
        for (const AccentSwatch *swatch : view.swatches())
            swatches.append(swatch->accessibleName());
        QCOMPARE(swatches, (QStringList{u"Indigo (Zephyrin)"_qs, u"Bleu"_qs, u"Violet"_qs, u"Rose"_qs,
                                        u"Orange"_qs, u"Vert"_qs, u"Graphite"_qs}));
        QCOMPARE(view.densityPicker().options(), (QStringList{u"Confortable"_qs, u"Compacte"_qs}));
        QCOMPARE(itemsOf(view.layoutPicker()), (QStringList{u"Liste"_qs, u"Tableau"_qs}));
        QCOMPARE(itemsOf(view.groupingPicker()),
                 (QStringList{u"Statut"_qs, u"Assigné"_qs, u"Priorité"_qs, u"Projet"_qs, u"Aucun"_qs}));
        QCOMPARE(
            itemsOf(view.orderingPicker()),
            (QStringList{u"Priorité"_qs, u"Mise à jour"_qs, u"Création"_qs, u"Numéro"_qs, u"Ordre Jira"_qs}));
        QStringList sections;
        QStringList rows;
        // The order of the sections is checked as well, so it depends on the order in which the
        // view's children are found.
        for (const SettingsSection *section : view.findChildren<SettingsSection *>()) {
            sections.append(section->title().text());
            rows += rowLabels(*section);
        }
        QCOMPARE(sections, (QStringList{u"Thème"_qs, u"Couleur d'accent"_qs, u"Liste"_qs,
                                        u"Vue des tickets"_qs, u"Propriétés dans la liste"_qs}));
        // Rows without a label yield empty strings. They are dropped so that only the labelled
        // rows are compared.
        rows.removeAll(QString());
        QCOMPARE(rows,
                 (QStringList{u"Densité"_qs, u"Disposition"_qs, u"Regrouper par"_qs, u"Trier par"_qs,
                              u"Afficher les tickets terminés"_qs, u"Clé"_qs, u"Priorité"_qs, u"Type"_qs,
                              u"Étiquettes"_qs, u"Assigné"_qs, u"Échéance"_qs, u"Date de mise à jour"_qs}));
    }

    void shortcutRowsAreExact()
    {
        // Each pair gives the keys first and the description second. Both are strings, so a
        // swapped pair would compile and only fail in the comparison.
        const QList<ShortcutsSettings::Group> expected{
            {u"Général"_qs,
             {{u"Ctrl+K"_qs, u"Palette de commandes"_qs},
              {u"C"_qs, u"Nouveau ticket"_qs},
              {u"Ctrl+R"_qs, u"Actualiser"_qs},
              {u"1 / 2"_qs, u"Vue liste / tableau"_qs},
              {u"Ctrl+F"_qs, u"Filtrer"_qs}}},
            {u"Navigation"_qs,
             {{u"J / K  ou  ↓ / ↑"_qs, u"Ticket suivant / précédent"_qs},
              {u"Retour"_qs, u"Ouvrir le ticket"_qs},
              {u"Espace"_qs, u"Afficher / masquer l'aperçu"_qs},
              {u"Ctrl+Retour"_qs, u"Ouvrir dans une nouvelle fenêtre"_qs},
              {u"Échap"_qs, u"Fermer / désélectionner"_qs}}},
            {u"Ticket"_qs,
             {{u"S"_qs, u"Changer le statut"_qs},
              {u"P"_qs, u"Changer la priorité"_qs},
              {u"A"_qs, u"Assigner"_qs},
              {u"I"_qs, u"M'assigner"_qs},
              {u"L"_qs, u"Étiquettes"_qs},
              {u"X  ·  Ctrl+clic  ·  Maj+clic"_qs, u"Sélection multiple"_qs},
              {u"Ctrl+."_qs, u"Copier la clé"_qs},
              {u"Ctrl+Maj+."_qs, u"Copier le nom de branche git"_qs},
              {u"Ctrl+Maj+,"_qs, u"Copier le lien"_qs},
              {u"Ctrl+Maj+O"_qs, u"Ouvrir dans Jira"_qs},
              {u"Ctrl+Retour (commentaire)"_qs, u"Envoyer le commentaire"_qs}}},
        };
        const QList<ShortcutsSettings::Group> &groups = ShortcutsSettings::groups();
        // Sizes are compared before any indexing. QCOMPARE leaves the function on a mismatch, so
        // the loops below cannot run past the end of the shorter list.
        QCOMPARE(groups.size(), expected.size());
        for (qsizetype group = 0; group < groups.size(); ++group) {
            QCOMPARE(groups[group].title, expected[group].title);
            QCOMPARE(groups[group].rows.size(), expected[group].rows.size());
            for (qsizetype row = 0; row < groups[group].rows.size(); ++row) {
                QCOMPARE(groups[group].rows[row].keys, expected[group].rows[row].keys);
                QCOMPARE(groups[group].rows[row].description, expected[group].rows[row].description);
            }
        }

        // The tab shows the same rows, description on the leading side and keys on the trailing side.
        ShortcutsSettings view;
        const QList<SettingsSection *> sections = view.findChildren<SettingsSection *>();
        QCOMPARE(sections.size(), 3);
        for (qsizetype group = 0; group < sections.size(); ++group) {
            QCOMPARE(sections[group]->title().text(), expected[group].title);
            QStringList keys;
            QStringList descriptions;
            for (const ShortcutsSettings::Row &row : expected[group].rows) {
                keys.append(row.keys);
                descriptions.append(row.description);
            }
            QCOMPARE(rowLabels(*sections[group]), descriptions);
            QStringList shownKeys;
            // The key texts are found by the object name "keys" within each row, so that name is
            // part of what the test relies on.
            for (const QWidget *row : sections[group]->rows())
                shownKeys.append(row->findChild<QLabel *>(u"keys"_qs)->text());
            QCOMPARE(shownKeys, keys);
        }
    }

    void theTabIsRememberedAcrossWindows()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        {
            // The inner scope destroys the first view before the second is built, so the tab can
            // only come back through the preferences.
            SettingsView first(*store, m_updater, harness.defaults(), SettingsView::defaultTab());
            QCOMPARE(first.tab(), u"account"_qs);
            QTest::mouseClick(first.tabButtons().at(3), Qt::LeftButton);
            QCOMPARE(first.tab(), u"updates"_qs);
            // The key is spelled out here but taken from tabKey() below. Renaming the stored key
            // therefore fails this test instead of silently losing the users' saved tab.
            QCOMPARE(harness.defaults().string(u"settingsTab"_qs), std::optional(u"updates"_qs));
        }
        // The view does not choose its starting tab: the caller reads the preference and passes it
        // in. The fallback would give "account", so arriving on "updates" proves that the saved
        // value was used.
        SettingsView second(
            *store, m_updater, harness.defaults(),
            harness.defaults().string(SettingsView::tabKey()).value_or(SettingsView::defaultTab()));
        QCOMPARE(second.tab(), u"updates"_qs);
        QVERIFY(second.tabButtons().at(3)->isChecked());
        QCOMPARE(second.page(u"updates"_qs)->objectName(), u"updatesSettings"_qs);
    }

    // As in a tab bar, the keyboard comes to the tabs on the selected one, backwards as forwards, and the
    // arrows then choose the tab beside it, the ends joined.
    void theKeyboardComesToTheSelectedTab_data()
    {
        // Keys travel as int and are cast back to Qt::Key when pressed. The second and fourth rows
        // cover the joined ends: left from "account" gives "updates", and right from "updates"
        // gives "account".
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("next");
        QTest::newRow("first tab, right") << u"account"_qs << int(Qt::Key_Right) << u"appearance"_qs;
        QTest::newRow("first tab, left") << u"account"_qs << int(Qt::Key_Left) << u"updates"_qs;
        QTest::newRow("third tab, left") << u"shortcuts"_qs << int(Qt::Key_Left) << u"appearance"_qs;
        QTest::newRow("last tab, right") << u"updates"_qs << int(Qt::Key_Right) << u"account"_qs;
    }
    void theKeyboardComesToTheSelectedTab()
    {
        QFETCH(QString, tab);
        QFETCH(int, key);
        QFETCH(QString, next);
        StoreHarness harness;
        const auto store = harness.makeStore();
        SettingsView view(*store, m_updater, harness.defaults(), tab);
        view.show();
        // Keyboard focus belongs to the active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QList<QAbstractButton *> &buttons = view.tabButtons();
        // tabs() and tabButtons() share one order, which lets the index of a tab's name find its
        // button.
        QAbstractButton *selected = buttons.at(SettingsView::tabs().indexOf(tab));

        // Both directions start over from the page of the tab, so the second pass does not depend
        // on where the first one ended.
        for (const Qt::Key move : {Qt::Key_Tab, Qt::Key_Backtab}) {
            view.page(tab)->setFocus(Qt::OtherFocusReason);
            QAbstractButton *reached = nullptr;
            // The limit of 40 presses turns a focus chain that does not lead to the tabs into a
            // failure instead of an endless loop.
            for (int press = 0; press < 40 && !reached; ++press) {
                // Focus moves with each press, so the receiver is looked up again every time, with
                // the view standing in when nothing has focus. Backtab carries Shift, as it does
                // on a keyboard.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, move,
                                move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                // Buttons on the page itself may be passed on the way. They are reset to null so
                // that the search goes on until a tab button is met.
                reached = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
                if (reached && !buttons.contains(reached))
                    reached = nullptr;
            }
            // The first tab button met must be the selected one. If an unselected tab could be
            // reached with Tab, one of the two directions could stop on it, and a search that
            // found nothing fails here with null.
            QCOMPARE(reached, selected);
        }

        QTest::keyClick(selected, Qt::Key(key));
        QCOMPARE(view.tab(), next);
        QAbstractButton *chosen = buttons.at(SettingsView::tabs().indexOf(next));
        QVERIFY(chosen->isChecked());
        // The arrow has to move the focus along with the selection, otherwise the next arrow press
        // would start from the old tab.
        QVERIFY(chosen->hasFocus());
    }

    // A control the keyboard reaches in a page taller than the window is scrolled into view, whichever way
    // the keyboard came in: Tab from the tab buttons, or Maj+Tab round to the page's last control.
    void aControlTheKeyboardReachesIsScrolledIntoView_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab from the tab buttons, the page scrolled to its end") << true;
        QTest::newRow("Maj+Tab from the tab buttons, the page at its top") << false;
    }
    void aControlTheKeyboardReachesIsScrolledIntoView()
    {
        QFETCH(bool, forward);
        StoreHarness harness;
        const auto store = harness.makeStore();
        SettingsView view(*store, m_updater, harness.defaults(), u"appearance"_qs);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Shrinking the window to its minimum height makes the page taller than its viewport,
        // without which there would be nothing to scroll.
        view.resize(view.width(), view.minimumSizeHint().height());
        QWidget *page = view.page(u"appearance"_qs);
        auto *area = page->findChild<QScrollArea *>();
        QVERIFY(area);
        // The scroll range is worked out when the layout runs, which may be after resize() has
        // returned, hence the polling.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QScrollBar *bar = area->verticalScrollBar();
        // The page starts at the end opposite to the control about to be reached: at the bottom
        // when Tab goes to the first control, at the top when Backtab goes to the last. Left at
        // the near end, the control would be visible without any scrolling.
        bar->setValue(forward ? bar->maximum() : bar->minimum());

        QAbstractButton *tabButton = view.tabButtons().at(SettingsView::tabs().indexOf(u"appearance"_qs));
        tabButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabButton, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *reached = QApplication::focusWidget();
        // The focus must have entered the scrolled content. This also makes the viewport an
        // ancestor of the control, which mapTo() requires below.
        QVERIFY(reached && area->widget()->isAncestorOf(reached));
        // The control's rectangle is converted to viewport coordinates and has to fit entirely, so
        // a control that is cut off fails. On failure the message gives its name and the scroll
        // position.
        QTRY_VERIFY2(area->viewport()->rect().contains(
                         QRect(reached->mapTo(area->viewport(), QPoint()), reached->size())),
                     qPrintable(reached->objectName() + u' ' + QString::number(bar->value())));
    }

    void theViewKeepsItsSizeOnEveryTab()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        SettingsView view(*store, m_updater, harness.defaults(), SettingsView::defaultTab());
        view.show();
        QStringList labels;
        for (QAbstractButton *button : view.tabButtons()) {
            labels.append(button->text());
            QTest::mouseClick(button, Qt::LeftButton);
            // Checked after each click, so a page with other size needs cannot resize the window
            // when it is shown.
            QCOMPARE(view.size(), QSize(600, 560));
        }
        QCOMPARE(labels, (QStringList{u"Compte"_qs, u"Apparence"_qs, u"Raccourcis"_qs, u"Mises à jour"_qs}));
        QCOMPARE(SettingsView::tabs(),
                 (QStringList{u"account"_qs, u"appearance"_qs, u"shortcuts"_qs, u"updates"_qs}));
    }

    void anAccentChangeRetintsTheWindow()
    {
        StoreHarness harness;
        // The accent hook is replaced in a copy of the environment before the store is built from
        // it, which is why this test constructs its AppStore directly rather than through
        // makeStore().
        StoreEnvironment environment = harness.environment();
        environment.publishAccent = Theme::publishAccent;
        AppStore store(environment);
        SettingsView view(store, m_updater, harness.defaults(), u"appearance"_qs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Makes sure that the window starts in another accent, so the green found later comes from
        // the click.
        QCOMPARE(view.palette().color(QPalette::Highlight), Theme::color(AccentChoice::indigo));
        // Index 5 is the green swatch, after indigo, blue, violet, pink and orange.
        QTest::mouseClick(view.findChild<AppearanceSettings *>()->swatches().at(5), Qt::LeftButton);
        QCOMPARE(store.accentChoice(), AccentChoice::green);
        QCOMPARE(view.palette().color(QPalette::Highlight), Theme::color(AccentChoice::green));
        // A control deep inside takes it too.
        QCOMPARE(view.findChild<QComboBox *>()->palette().color(QPalette::Highlight),
                 Theme::color(AccentChoice::green));
        // The selected tab is drawn in the accent.
        const QImage tab = view.tabButtons().at(1)->grab().toImage();
        // One pixel of exactly the accent colour is enough, and both loops stop at the first.
        // QColor::rgb() reports full opacity, so the comparison looks at the colour alone.
        bool accentSeen = false;
        for (int y = 0; y < tab.height() && !accentSeen; ++y) {
            for (int x = 0; x < tab.width() && !accentSeen; ++x)
                accentSeen = tab.pixelColor(x, y).rgb() == Theme::color(AccentChoice::green).rgb();
        }
        QVERIFY(accentSeen);
        // The accent is published beyond this test's own store and view, so indigo is put back for
        // whatever runs next.
        Theme::publishAccent(AccentChoice::indigo);
    }
};

// Supplies a main() that creates the QApplication the widgets need. The .moc file is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(SettingsViewTest)
#include "tst_settingsview.moc"
