/*
 * Triggers the application's menu commands and checks what each one leaves behind: the palette,
 * the toasts, the backend calls, the texts copied and the addresses opened. Each test builds a
 * fresh Commands, sets what the commands act on, mostly through target(), triggers an action
 * directly or from a populated menu bar, then reads the outcome. The helpers at the top turn menus
 * and store state into plain strings, so an expectation is one readable line and a failure shows
 * the difference. A bar must be populated before entryOf() can find anything in it, and targets
 * must be set before the trigger.
 */
#include "app/AppCommands.h"
#include "platform/QtTranslations.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"
#include "views/components/GlassChip.h"
#include "views/components/Popover.h"
#include "views/components/ShortcutText.h"
#include "views/create/CreateIssueView.h"
#include "views/shell/MainView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

// A running session on the scripted backend whose signed-in user the test decides.
class CommandStore : public StoreInSession
{
public:
    using AppStore::setMe;
    using StoreInSession::StoreInSession;
};

// The summary matters as well as the key: the branch name is expected to carry both, so KX-2,
// summed up as "Ticket KX-2", gives feature/KX-2-ticket-kx-2.
Issue issueOf(const QString &key)
{
    Issue issue;
    issue.id = key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    issue.projectKey = QStringLiteral("KX");
    return issue;
}

// Serves both as the user given to the store and as the expected assignee, so the comparison
// covers the whole value and not just the id.
JiraUser me()
{
    JiraUser user;
    user.id = QStringLiteral("acc-me");
    user.name = QStringLiteral("Moi Même");
    return user;
}

// The store and the commands every test acts on: issues KX-1 and KX-2 loaded, nothing selected.
struct Commands
{
    // Declaration order matters here: members are built from top to bottom, and the store needs
    // the harness while the commands need the store and the opener. Destruction runs the other
    // way, so the commands go before what they refer to.
    StoreHarness harness;
    std::unique_ptr<CommandStore> store = std::make_unique<CommandStore>(harness);
    RecordingOpener opener;
    // Null means that no workspace is on screen. A test may set it after the commands exist,
    // because the lambda below reads the member at each call. That lambda holds this, so the
    // fixture must stay where it was built.
    MainView *workspace = nullptr;
    AppCommands commands{*store, opener, [this] { return workspace; }};

    Commands() { store->setIssues({issueOf(QStringLiteral("KX-1")), issueOf(QStringLiteral("KX-2"))}); }
    // The same, with a third issue and the signed-in user known, for the commands of an issue window.
    explicit Commands(const QString &third)
        : Commands()
    {
        // The delegated constructor has already run, so the commands exist before this data
        // arrives. The call passes the whole list again, KX-1 and KX-2 included, and not just the
        // third issue.
        store->setIssues({issueOf(u"KX-1"_qs), issueOf(u"KX-2"_qs), issueOf(third)});
        store->setMe(me());
        for (const QString &key : {u"KX-1"_qs, u"KX-2"_qs, third})
            harness.backend->setBrowseURL(key, QUrl(u"https://kx.example/browse/"_qs + key));
    }

    // Goes straight to the shared action, with no menu bar involved. Tests about the entries of
    // one window use populate() and entryOf() instead.
    void trigger(CommandId command) { commands.action(command)->trigger(); }
};

// Sets what the commands act on: "checked=K,K", "focus=K", "inspector=K", or "" for nothing.
void target(AppStore &store, const QString &targets)
{
    // Takes all that follows the first '=', so "checked=KX-2,KX-1" gives "KX-2,KX-1". A text with
    // none of the three prefixes changes nothing: "" keeps the targets set earlier, which the
    // hidden-issue test relies on to leave its focused issue in place.
    const QString keys = targets.section('=', 1);
    if (targets.startsWith(u"checked=")) {
        const QStringList list = keys.split(',');
        // A set drops duplicates and the order the keys were written in, so expectations list them
        // sorted: "checked=KX-2,KX-1" is met later as KX-1,KX-2.
        store.setChecked(std::set<QString>(list.cbegin(), list.cend()));
    } else if (targets.startsWith(u"focus=")) {
        store.setFocusedKey(keys);
    } else if (targets.startsWith(u"inspector=")) {
        store.setInspectorKey(keys);
    }
}

// Sums up the palette in one word: "-" when closed, "root" for its root list, or the picker's kind
// and keys, as in "status:KX-1,KX-2". The window it belongs to is left out; effectOf() adds that.
QString paletteOf(const AppStore &store)
{
    if (!store.palette())
        return QStringLiteral("-");
    // get_if gives null when the mode holds something other than a picker, and control then falls
    // through to "root".
    if (const auto *picker = std::get_if<PaletteMode::Picker>(&store.palette()->value))
        return toRaw(picker->kind) + ':' + picker->keys.join(',');
    return QStringLiteral("root");
}

// One string for each toast, in the store's order, with the symbol in brackets and " (erreur)"
// added for an error. Comparing whole strings therefore also catches a wrong symbol or an ordinary
// message turned into an error.
QStringList toastsOf(const AppStore &store)
{
    QStringList toasts;
    for (const Toast &toast : store.toasts())
        toasts.append(toast.message + " [" + toast.symbol + ']' + (toast.isError ? " (erreur)" : ""));
    return toasts;
}

// Every entry of a menu as the user reads it: "Menu › Sous-menu | title | shortcut | état", separators as
// "Menu | —".
void describe(const QMenu &menu, const QString &path, QStringList &rows)
{
    // A submenu gets no row of its own. Its title joins the path and its entries follow at once,
    // in place, as in "&Affichage › Apparence | Clair |  | actif | non coché".
    for (const QAction *entry : menu.actions()) {
        if (entry->isSeparator()) {
            rows.append(path + QStringLiteral(" | —"));
            continue;
        }
        if (entry->menu()) {
            describe(*entry->menu(), path + QStringLiteral(" › ") + entry->text(), rows);
            continue;
        }
        // An entry without a shortcut keeps its empty column, which is why some expected rows have
        // two spaces between bars.
        QString row = path + " | " + entry->text() + " | " + ShortcutText::of(entry->shortcut()) + " | " +
                      (entry->isEnabled() ? "actif" : "inactif");
        // The last column exists only for checkable entries, so an entry that wrongly becomes
        // checkable changes its row even while unchecked.
        if (entry->isCheckable())
            row += entry->isChecked() ? QStringLiteral(" | coché") : QStringLiteral(" | non coché");
        rows.append(row);
    }
}

// The actions a menu and its submenus hold, separators and submenu entries left out.
QList<QAction *> leavesOf(const QMenu &menu)
{
    // Goes depth first in menu order, so two lists are equal only when they hold the same QAction
    // objects in the same order. The pointers are borrowed and stay valid only as long as the
    // actions do.
    QList<QAction *> leaves;
    for (QAction *entry : menu.actions()) {
        if (entry->menu())
            leaves += leavesOf(*entry->menu());
        else if (!entry->isSeparator())
            leaves.append(entry);
    }
    return leaves;
}

// Walks the menus from left to right. Each action of the bar must hold a menu, since it is
// dereferenced without a check.
QStringList describe(const QMenuBar &bar)
{
    QStringList rows;
    for (const QAction *menu : bar.actions())
        describe(*menu->menu(), menu->text(), rows);
    return rows;
}

// What the commands did, in words: the palette open and the window it shows in, the issues assigned, the
// texts copied and the addresses opened.
QString effectOf(Commands &fixture)
{
    // The parts come in a fixed order and are joined with " | ", so one string also proves that
    // nothing else of these four kinds happened. A command without effect gives an empty string.
    QStringList effect;
    // A palette without an issue window belongs to the main one. The root list opened from KX-1's
    // window reads "palette root @KX-1", and from the main window "palette root @main".
    if (const std::optional<PaletteMode> &mode = fixture.store->palette())
        effect.append(u"palette "_qs + paletteOf(*fixture.store) + u" @"_qs +
                      mode->issueWindow.value_or(u"main"_qs));
    QStringList assigned;
    // The backend records its calls in order, with the issue key as first argument of "assign".
    // Two assigned issues read as "assigned KX-2,KX-3"; calls of other kinds are not reported
    // here.
    for (const FakeIssueService::Call &call : fixture.harness.backend->calls()) {
        if (call.operation == u"assign")
            assigned.append(call.arguments.at(0).toString());
    }
    if (!assigned.isEmpty())
        effect.append(u"assigned "_qs + assigned.join(u','));
    for (const QString &text : std::as_const(fixture.harness.copied))
        effect.append(u"copied "_qs + text);
    for (const QUrl &address : std::as_const(fixture.harness.opened))
        effect.append(u"opened "_qs + address.toString());
    return effect.join(u" | "_qs);
}

// The entry of the window's menu bar for the shared command, as the menu lists it.
QAction *entryOf(const QMenuBar &bar, CommandId id)
{
    // The match is on the text, so a command whose title changes with the state, such as the
    // preview's, is found only while it shows the title of the table. The first match wins, and
    // the result is null when there is none, so check it before use.
    for (const QAction *menu : bar.actions()) {
        for (QAction *entry : leavesOf(*menu->menu())) {
            if (entry->text() == CommandTable::of(id).menuTitle)
                return entry;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name ending in _data
// exists, once for each row that slot adds. The updater is shared by the tests that build a
// MainView and outlives them, while stores and commands are rebuilt for each run.
class AppCommandsTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if it fails. The expected texts are French down
    // to the shortcuts, as in "Ctrl+Maj+O", so a missing translation is reported once here rather
    // than as many unrelated differences.
    void initTestCase()
    {
        QVERIFY2(QtTranslations::install(*QCoreApplication::instance()),
                 "Qt's French translations are missing");
    }

    void theMenusListEveryCommandWithItsShortcut_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        // The state expected of the two entries that follow the phase: the new issue and the
        // sidebar.
        QTest::addColumn<QString>("readyOnly");
        QTest::newRow("launching") << AppStore::Phase::launching << "inactif";
        QTest::newRow("signed out") << AppStore::Phase::signedOut << "inactif";
        QTest::newRow("ready") << AppStore::Phase::ready << "actif";
    }
    void theMenusListEveryCommandWithItsShortcut()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(QString, readyOnly);
        Commands fixture;
        // The phase is set before the menus are filled, so this checks the state the entries start
        // in, not how they follow a later change.
        fixture.store->setPhase(phase);
        QMenuBar bar;

        fixture.commands.populate(bar);

        // The whole list is compared, so adding, moving or renaming an entry must be repeated
        // here. The issue commands are active even when signed out and with nothing targeted: they
        // deal with a missing target when triggered. The updates entry is inactive in the three
        // phases, and these commands are built without an updater.
        const QStringList expected{
            "&Kestrelux | Rechercher les mises à jour… |  | inactif",
            "&Kestrelux | —",
            "&Kestrelux | Réglages… | Ctrl+, | actif",
            "&Kestrelux | —",
            "&Kestrelux | Quitter | Ctrl+Q | actif",
            "&Fichier | Nouveau ticket | Ctrl+N | " + readyOnly,
            "&Fichier | —",
            "&Fichier | Fermer la fenêtre | Ctrl+W | actif",
            "&Tickets | Palette de commandes… | Ctrl+K | actif",
            "&Tickets | Actualiser | Ctrl+R | actif",
            "&Tickets | —",
            "&Tickets | Changer le statut… |  | actif",
            "&Tickets | Changer la priorité… |  | actif",
            "&Tickets | Assigner à… |  | actif",
            "&Tickets | M'assigner |  | actif",
            "&Tickets | Étiquettes… |  | actif",
            "&Tickets | —",
            "&Tickets | Copier la clé | Ctrl+. | actif",
            "&Tickets | Copier le nom de branche git | Ctrl+Maj+. | actif",
            "&Tickets | Copier le lien | Ctrl+Maj+, | actif",
            "&Tickets | Ouvrir dans Jira | Ctrl+Maj+O | actif",
            "&Tickets | —",
            "&Tickets | Afficher en liste | Ctrl+Alt+1 | actif",
            "&Tickets | Afficher en tableau | Ctrl+Alt+2 | actif",
            "&Tickets | Afficher l'aperçu | Ctrl+Alt+I | actif",
            "&Affichage › Apparence | Système |  | actif | coché",
            "&Affichage › Apparence | Clair |  | actif | non coché",
            "&Affichage › Apparence | Sombre |  | actif | non coché",
            "&Affichage | —",
            "&Affichage | Masquer la barre latérale | Ctrl+Alt+S | " + readyOnly,
        };
        QCOMPARE(describe(bar), expected);
    }

    void everyWindowsMenusHoldTheSameActions()
    {
        Commands fixture;
        QMenuBar main;
        QMenuBar issue;
        fixture.commands.populate(main);
        fixture.commands.populate(issue);

        // Also guards the fixed positions used below, where 2 is the issues menu and 3 the display
        // menu.
        QCOMPARE(main.actions().size(), 4);
        for (int i = 0; i < main.actions().size(); ++i) {
            // Each window has menus of its own, holding the one set of actions.
            QVERIFY(main.actions().at(i)->menu() != issue.actions().at(i)->menu());
            QCOMPARE(leavesOf(*main.actions().at(i)->menu()), leavesOf(*issue.actions().at(i)->menu()));
        }
        // Two empty lists would be equal too. Finding a known command, and the first appearance
        // entry, shows that the menus hold the very actions the commands hand out.
        QVERIFY(
            leavesOf(*main.actions().at(2)->menu()).contains(fixture.commands.action(CommandId::copyKeys)));
        QCOMPARE(leavesOf(*main.actions().at(3)->menu()).first(),
                 fixture.commands.appearance(AppearanceMode::system));
    }

    // A command chosen in an issue window's menu is about that window's issue alone, whatever the main
    // window targets; the same entry of the main window's menu acts on its targets as before.
    void anIssueWindowsMenuActsOnItsIssue_data()
    {
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("inWindow");
        QTest::addColumn<QString>("inMain");
        const QString link = u"https://kx.example/browse/"_qs;
        // The main window targets one focused issue in the first round and two checked ones in the
        // second, and never KX-1. An effect on KX-1 can thus only come from the issue window's own
        // key.
        for (const QString &targets : {u"focus=KX-2"_qs, u"checked=KX-3,KX-2"_qs}) {
            const QString main = targets.startsWith(u"focus") ? u"KX-2"_qs : u"KX-2,KX-3"_qs;
            // The branch, link and browser commands act on a single issue even when several are
            // checked; of KX-2 and KX-3 they take KX-2.
            const QString first = u"KX-2"_qs;
            const auto row = [&](const char *name, CommandId id, const QString &window,
                                 const QString &inMain) {
                QTest::addRow("%s, %s", name, qPrintable(targets)) << id << targets << window << inMain;
            };
            // The root list names no issue, so the window it opens in is the only difference
            // between the two menus.
            row("palette", CommandId::palette, u"palette root @KX-1"_qs, u"palette root @main"_qs);
            // The two-argument arg() fills both places in one pass. With "status" and the checked
            // issues it gives "palette status:KX-2,KX-3 @main".
            for (const auto &[name, id, kind] :
                 {std::tuple{"status", CommandId::changeStatus, "status"},
                  std::tuple{"priority", CommandId::changePriority, "priority"},
                  std::tuple{"assignee", CommandId::assignTo, "assignee"},
                  std::tuple{"labels", CommandId::labels, "labels"}})
                row(name, id, u"palette %1:KX-1 @KX-1"_qs.arg(kind),
                    u"palette %1:%2 @main"_qs.arg(kind, main));
            row("me", CommandId::assignToMe, u"assigned KX-1"_qs, u"assigned "_qs + main);
            // Copied keys are separated by a comma and a space, unlike the other effects.
            // replace() changes its string in place, hence the copy of main.
            row("key", CommandId::copyKeys, u"copied KX-1"_qs,
                u"copied "_qs + QString(main).replace(u","_qs, u", "_qs));
            row("branch", CommandId::copyBranch, u"copied feature/KX-1-ticket-kx-1"_qs,
                u"copied feature/KX-2-ticket-kx-2"_qs);
            row("link", CommandId::copyLink, u"copied "_qs + link + u"KX-1"_qs, u"copied "_qs + link + first);
            row("browser", CommandId::openInBrowser, u"opened "_qs + link + u"KX-1"_qs,
                u"opened "_qs + link + first);
        }
    }
    void anIssueWindowsMenuActsOnItsIssue()
    {
        QFETCH(CommandId, command);
        QFETCH(QString, targets);
        QFETCH(QString, inWindow);
        QFETCH(QString, inMain);
        // Each row runs twice, once for each menu, and each time on a new fixture: the copied
        // texts and recorded calls pile up in the harness and would mix the two effects.
        for (const bool window : {true, false}) {
            Commands fixture(u"KX-3"_qs);
            target(*fixture.store, targets);
            QMenuBar main;
            QMenuBar issue;
            fixture.commands.populate(main);
            // Passing a key ties this bar's issue entries to KX-1; the bar filled without one
            // follows the store's targets. Both bars exist in each run, so having the other window
            // around must not change the result.
            fixture.commands.populate(issue, u"KX-1"_qs);
            QAction *entry = entryOf(window ? issue : main, command);
            QVERIFY(entry);
            QVERIFY(entry->isEnabled());

            entry->trigger();

            QCOMPARE(effectOf(fixture), window ? inWindow : inMain);
            // Only the prompt to select an issue is looked for, since copying rightly shows a
            // toast of its own.
            QCOMPARE(toastsOf(*fixture.store).filter(u"Sélectionne"_qs), QStringList());
        }
    }

    // The main window's menu acts on an issue nothing on screen names no more than on none: a focused issue
    // the filter hides, or in a collapsed group, is no target; one in the inspector, or checked, still is.
    void theMenuLeavesAHiddenFocusedIssueAlone_data()
    {
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("effect");
        // Whether the prompt to select an issue is expected. With no target the four pickers ask
        // for one, while the other commands stay silent.
        QTest::addColumn<bool>("toast");
        const QString link = u"https://kx.example/browse/"_qs;
        for (const QString &hidden : {u"filter"_qs, u"collapsed"_qs}) {
            const auto row = [&](const char *name, CommandId id, const QString &targets,
                                 const QString &effect, bool toast) {
                QTest::addRow("%s, %s, %s", name, qPrintable(hidden), qPrintable(targets))
                    << id << hidden << targets << effect << toast;
            };
            for (const auto &[name, id, kind] :
                 {std::tuple{"status", CommandId::changeStatus, "status"},
                  std::tuple{"priority", CommandId::changePriority, "priority"},
                  std::tuple{"assignee", CommandId::assignTo, "assignee"},
                  std::tuple{"labels", CommandId::labels, "labels"}}) {
                // With "" the hidden, focused KX-2 is the only candidate left, so the empty effect
                // shows that it was passed over. The next row names the same issue through the
                // inspector, and the picker opens on it.
                row(name, id, u""_qs, u""_qs, true);
                row(name, id, u"inspector=KX-2"_qs, u"palette %1:KX-2 @main"_qs.arg(kind), false);
            }
            const std::tuple<const char *, CommandId, QString> others[]{
                {"me", CommandId::assignToMe, u"assigned KX-2"_qs},
                {"key", CommandId::copyKeys, u"copied KX-2"_qs},
                {"branch", CommandId::copyBranch, u"copied feature/KX-2-ticket-kx-2"_qs},
                {"link", CommandId::copyLink, u"copied "_qs + link + u"KX-2"_qs},
                {"browser", CommandId::openInBrowser, u"opened "_qs + link + u"KX-2"_qs}};
            for (const auto &[name, id, effect] : others) {
                row(name, id, u""_qs, u""_qs, false);
                row(name, id, u"inspector=KX-2"_qs, effect, false);
            }
            // Checked issues count even when the list does not draw them. These two commands are
            // tried with two keys because they act on each checked issue, not just on the first.
            row("me", CommandId::assignToMe, u"checked=KX-2,KX-3"_qs, u"assigned KX-2,KX-3"_qs, false);
            row("key", CommandId::copyKeys, u"checked=KX-2,KX-3"_qs, u"copied KX-2, KX-3"_qs, false);
        }
    }
    void theMenuLeavesAHiddenFocusedIssueAlone()
    {
        QFETCH(CommandId, command);
        QFETCH(QString, hidden);
        QFETCH(QString, targets);
        QFETCH(QString, effect);
        QFETCH(bool, toast);
        Commands fixture(u"KX-3"_qs);
        // The focus is set while the issue is still visible and the list is narrowed afterwards,
        // which gives the state under test: a focused key with no row.
        fixture.store->setFocusedKey(u"KX-2"_qs);
        if (hidden == u"filter") {
            fixture.store->setFilterText(u"KX-1"_qs);
        } else {
            QSet<QString> groups;
            // Collapsing every group hides KX-2 without the test having to know which group it
            // falls in.
            for (const IssueGroup &group : fixture.store->groups())
                groups.insert(group.id);
            fixture.store->setCollapsedGroups(groups);
        }
        // Checks the setup itself. If KX-2 were still drawn, acting on it would be right and the
        // expectations below would mean nothing.
        QVERIFY(!fixture.store->flatVisibleKeys().contains(u"KX-2"_qs));
        target(*fixture.store, targets);
        QMenuBar main;
        fixture.commands.populate(main);
        QAction *entry = entryOf(main, command);
        QVERIFY(entry);
        // An empty effect must come from the command's own decision and not from a disabled entry.
        QVERIFY(entry->isEnabled());

        entry->trigger();

        QCOMPARE(effectOf(fixture), effect);
        QCOMPARE(toastsOf(*fixture.store).filter(u"Sélectionne"_qs),
                 toast ? QStringList{u"Sélectionne d'abord un ticket [hand.point.up.left]"_qs}
                       : QStringList());
    }

    // An issue window's menus list what the main window's do, in the same order with the same shortcuts;
    // its entries on its issue are its own (no shortcut of a window runs another window's entry) and wait
    // for the store to hold the issue, as the window shows it, while the others are the shared ones.
    void anIssueWindowsEntriesAreItsOwnAndFollowItsIssue()
    {
        Commands fixture;
        QMenuBar main;
        QMenuBar issue;
        fixture.commands.populate(main);
        // KX-9 is not in the store yet. A menu can be filled for an issue that arrives later, and
        // its entries must follow.
        fixture.commands.populate(issue, u"KX-9"_qs);
        const auto tickets = [](const QMenuBar &bar) { return leavesOf(*bar.actions().at(2)->menu()); };
        // The palette has to stay first: the expected states below are matched by position, and
        // index 0 is the one that remains active without the issue.
        const QList<CommandId> own{
            CommandId::palette,    CommandId::changeStatus, CommandId::changePriority, CommandId::assignTo,
            CommandId::assignToMe, CommandId::labels,       CommandId::copyKeys,       CommandId::copyBranch,
            CommandId::copyLink,   CommandId::openInBrowser};
        // These are compared as pointers: the issue window shows the same action, so its title,
        // state and shortcut cannot drift from the main window's.
        for (const CommandId id : {CommandId::newIssue, CommandId::reload, CommandId::showList,
                                   CommandId::showBoard, CommandId::togglePreview, CommandId::settings})
            QCOMPARE(entryOf(issue, id), fixture.commands.action(id));
        for (const CommandId id : own) {
            QVERIFY(entryOf(issue, id));
            QVERIFY(entryOf(issue, id) != fixture.commands.action(id));
            // A wider context would let the shortcut fire from another window and act on the wrong
            // issue, or clash with the shared action that has the same keys.
            QCOMPARE(entryOf(issue, id)->shortcutContext(), Qt::WindowShortcut);
            QVERIFY(!tickets(main).contains(entryOf(issue, id)));
        }
        // Looks the entries up again at each call, so it reads their present state, in the order
        // of own.
        const auto enabled = [&] {
            QStringList on;
            for (const CommandId id : own)
                on.append(entryOf(issue, id)->isEnabled() ? u"actif"_qs : u"inactif"_qs);
            return on;
        };
        // The issue is not held yet: only the palette can be opened.
        QStringList waiting(own.size(), u"inactif"_qs);
        waiting[0] = u"actif"_qs;
        QCOMPARE(enabled(), waiting);

        fixture.store->setIssues({issueOf(u"KX-1"_qs), issueOf(u"KX-9"_qs)});
        QCOMPARE(enabled(), QStringList(own.size(), u"actif"_qs));
        // The rows can match only now: until KX-9 is held, its entries read "inactif" where the
        // main window's read "actif".
        QCOMPARE(describe(issue), describe(main));

        // Only the phase changes here, and that is enough to send the entries back to waiting. The
        // palette entry again stays active.
        fixture.store->setPhase(AppStore::Phase::signedOut);
        QCOMPARE(enabled(), waiting);
        // The main window's entries stay as they were.
        for (const CommandId id : own)
            QVERIFY(fixture.commands.action(id)->isEnabled());
    }

    void thePreviewTitleFollowsTheInspector()
    {
        Commands fixture;
        QAction *preview = fixture.commands.action(CommandId::togglePreview);
        QCOMPARE(preview->text(), QStringLiteral("Afficher l'aperçu"));

        fixture.store->setInspectorKey(QStringLiteral("KX-2"));
        QCOMPARE(preview->text(), QStringLiteral("Masquer l'aperçu"));

        preview->trigger();
        QCOMPARE(fixture.store->inspectorKey(), std::nullopt);
        QCOMPARE(preview->text(), QStringLiteral("Afficher l'aperçu"));

        // With the inspector closed, the command needs an issue to open it on and takes the
        // focused one. The title follows the inspector whether it was changed by the store or by
        // the command.
        fixture.store->setFocusedKey(QStringLiteral("KX-1"));
        preview->trigger();
        QCOMPARE(fixture.store->inspectorKey(), QStringLiteral("KX-1"));
        QCOMPARE(preview->text(), QStringLiteral("Masquer l'aperçu"));
    }

    void theAppearanceEntryIsTheStoresAndPersists_data()
    {
        QTest::addColumn<AppearanceMode>("chosen");
        QTest::newRow("Sombre") << AppearanceMode::dark;
        QTest::newRow("Clair") << AppearanceMode::light;
        QTest::newRow("Système, after Sombre") << AppearanceMode::system;
    }
    void theAppearanceEntryIsTheStoresAndPersists()
    {
        QFETCH(AppearanceMode, chosen);
        Commands fixture;
        // Starting from dark makes the system and light rows real changes. The dark row covers
        // choosing the mode already in force.
        fixture.store->setAppearance(AppearanceMode::dark);
        // Drops what the setup applied, so that the first item below is the one caused by the
        // trigger.
        fixture.harness.appliedAppearances.clear();

        fixture.commands.appearance(chosen)->trigger();

        QCOMPARE(fixture.store->appearance(), chosen);
        // When nothing was applied, value() falls back to dark. The dark row therefore passes with
        // or without a second application, while the other two fail if the mode was not applied.
        QCOMPARE(fixture.harness.appliedAppearances.value(0, AppearanceMode::dark), chosen);
        QCOMPARE(fixture.harness.defaults().string(QStringLiteral("appearance")), toRaw(chosen));
        // Collects every checked entry instead of testing the chosen one alone, so a second entry
        // left checked fails too.
        QStringList checked;
        for (const AppearanceMode mode : allAppearanceModes()) {
            if (fixture.commands.appearance(mode)->isChecked())
                checked.append(label(mode));
        }
        QCOMPARE(checked, QStringList{label(chosen)});

        // The next run's store reads the preference back, and its commands check that entry.
        CommandStore next(fixture.harness);
        AppCommands nextCommands(next, fixture.opener, [] { return nullptr; });
        QVERIFY(nextCommands.appearance(chosen)->isChecked());
    }

    void theEntryCheckedFollowsAChangeMadeElsewhere()
    {
        Commands fixture;
        // A new store starts on the system mode, whose entry is checked, and one step of the cycle
        // leads to light. No menu action is used, so the check mark must come from the store's own
        // change.
        fixture.store->cycleAppearance();
        QVERIFY(fixture.commands.appearance(AppearanceMode::light)->isChecked());
        QVERIFY(!fixture.commands.appearance(AppearanceMode::system)->isChecked());
    }

    void thePaletteCommandOpensTheRootListOrClosesThePalette_data()
    {
        QTest::addColumn<std::optional<PaletteMode>>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("closed") << std::optional<PaletteMode>() << "root";
        QTest::newRow("on its root list") << std::optional(PaletteMode::root()) << "-";
        // Any open palette is closed, whatever it shows: the command does not go back from a
        // picker to the root list.
        QTest::newRow("showing a picker")
            << std::optional(PaletteMode::picker(PickerKind::status, {QStringLiteral("KX-1")})) << "-";
    }
    void thePaletteCommandOpensTheRootListOrClosesThePalette()
    {
        QFETCH(std::optional<PaletteMode>, before);
        QFETCH(QString, after);
        Commands fixture;
        fixture.store->setPalette(before);

        fixture.trigger(CommandId::palette);

        QCOMPARE(paletteOf(*fixture.store), after);
    }

    void aPickerActsOnTheTargetsOrAsksForOne_data()
    {
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QStringList>("toasts");
        const QStringList none;
        const QStringList askForOne{"Sélectionne d'abord un ticket [hand.point.up.left]"};
        QTest::newRow("status, nothing targeted") << CommandId::changeStatus << ""
                                                  << "-" << askForOne;
        QTest::newRow("priority, nothing targeted") << CommandId::changePriority << ""
                                                    << "-" << askForOne;
        QTest::newRow("assignee, nothing targeted") << CommandId::assignTo << ""
                                                    << "-" << askForOne;
        QTest::newRow("labels, nothing targeted") << CommandId::labels << ""
                                                  << "-" << askForOne;
        QTest::newRow("status, checked issues") << CommandId::changeStatus << "checked=KX-2,KX-1"
                                                << "status:KX-1,KX-2" << none;
        QTest::newRow("priority, focused issue") << CommandId::changePriority << "focus=KX-2"
                                                 << "priority:KX-2" << none;
        QTest::newRow("assignee, inspected issue") << CommandId::assignTo << "inspector=KX-1"
                                                   << "assignee:KX-1" << none;
        // An issue the list does not hold, shown in the inspector (found by the palette's search).
        QTest::newRow("labels, unknown key") << CommandId::labels << "inspector=ZZ-9"
                                             << "labels:ZZ-9" << none;
        // A focused issue the list does not draw names nothing on screen.
        QTest::newRow("labels, focused issue not drawn") << CommandId::labels << "focus=ZZ-9"
                                                         << "-" << askForOne;
    }
    void aPickerActsOnTheTargetsOrAsksForOne()
    {
        QFETCH(CommandId, command);
        QFETCH(QString, targets);
        QFETCH(QString, palette);
        QFETCH(QStringList, toasts);
        Commands fixture;
        target(*fixture.store, targets);

        fixture.trigger(command);

        QCOMPARE(paletteOf(*fixture.store), palette);
        // Here the toasts are compared in full, so a picker that opens must show none at all.
        QCOMPARE(toastsOf(*fixture.store), toasts);
    }

    void assignToMeNeedsTheSignedInUserAndATarget_data()
    {
        QTest::addColumn<bool>("knowsMe");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QStringList>("assigned");
        QTest::newRow("focused issue") << true << "focus=KX-2" << QStringList{"KX-2"};
        QTest::newRow("checked issues") << true << "checked=KX-1,KX-2" << QStringList{"KX-1", "KX-2"};
        QTest::newRow("nothing targeted") << true << "" << QStringList{};
        QTest::newRow("signed-in user not loaded") << false << "focus=KX-2" << QStringList{};
    }
    void assignToMeNeedsTheSignedInUserAndATarget()
    {
        QFETCH(bool, knowsMe);
        QFETCH(QString, targets);
        QFETCH(QStringList, assigned);
        Commands fixture;
        // KX-2 starts assigned to someone else, so both a change and the absence of one can be
        // seen on it.
        Issue taken = issueOf(QStringLiteral("KX-2"));
        taken.assignee = JiraUser{"acc-other", "Autre Personne", std::nullopt, std::nullopt};
        fixture.store->setIssues({issueOf(QStringLiteral("KX-1")), taken});
        // The plain fixture leaves the signed-in user unknown, which is what the last row needs.
        if (knowsMe)
            fixture.store->setMe(me());
        target(*fixture.store, targets);

        fixture.trigger(CommandId::assignToMe);

        QStringList sent;
        for (const FakeIssueService::Call &call : fixture.harness.backend->calls()) {
            if (call.operation == u"assign") {
                QCOMPARE(call.arguments.at(1).value<std::optional<JiraUser>>(), me());
                sent.append(call.arguments.at(0).toString());
            }
        }
        QCOMPARE(sent, assigned);
        // Index 1 is KX-2. It is read right after the trigger, with no wait: the store must
        // already show the new assignee, or still the former one when nothing was sent.
        QCOMPARE(fixture.store->issues().at(1).assignee, assigned.contains("KX-2") ? me() : taken.assignee);
        // With no target or no known user the command must not reach the backend at all, not even
        // with a call other than "assign".
        if (assigned.isEmpty())
            QVERIFY(fixture.harness.backend->calls().isEmpty());
        QCOMPARE(toastsOf(*fixture.store), QStringList{});
    }

    void copyAndOpenActOnTheTargetOrDoNothingSilently_data()
    {
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("toasts");
        const QStringList none;
        const QString link = QStringLiteral("https://kx.example/browse/KX-2");
        QTest::newRow("key, nothing targeted") << CommandId::copyKeys << "" << none << none << none;
        QTest::newRow("branch, nothing targeted") << CommandId::copyBranch << "" << none << none << none;
        QTest::newRow("link, nothing targeted") << CommandId::copyLink << "" << none << none << none;
        QTest::newRow("browser, nothing targeted") << CommandId::openInBrowser << "" << none << none << none;
        // Several keys make one copied text, "KX-1, KX-2", and a single toast.
        QTest::newRow("keys of the checked issues")
            << CommandId::copyKeys << "checked=KX-2,KX-1" << QStringList{"KX-1, KX-2"} << none
            << QStringList{"Clés copié [doc.on.doc.fill]"};
        QTest::newRow("branch of the focused issue")
            << CommandId::copyBranch << "focus=KX-2" << QStringList{"feature/KX-2-ticket-kx-2"} << none
            << QStringList{"Nom de branche copié [doc.on.doc.fill]"};
        QTest::newRow("link of the focused issue") << CommandId::copyLink << "focus=KX-2" << QStringList{link}
                                                   << none << QStringList{"Lien copié [doc.on.doc.fill]"};
        // Opening in the browser is confirmed by no toast, unlike the copies.
        QTest::newRow("browser on the focused issue")
            << CommandId::openInBrowser << "focus=KX-2" << none << QStringList{link} << none;
    }
    void copyAndOpenActOnTheTargetOrDoNothingSilently()
    {
        QFETCH(CommandId, command);
        QFETCH(QString, targets);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, toasts);
        Commands fixture;
        // The expected links come from this address. The rows that target nothing must stay silent
        // although it is set.
        fixture.harness.backend->setBrowseURL(QStringLiteral("KX-2"),
                                              QUrl(QStringLiteral("https://kx.example/browse/KX-2")));
        target(*fixture.store, targets);

        fixture.trigger(command);

        QCOMPARE(fixture.harness.copied, copied);
        QStringList addresses;
        for (const QUrl &address : std::as_const(fixture.harness.opened))
            addresses.append(address.toString());
        QCOMPARE(addresses, opened);
        QCOMPARE(toastsOf(*fixture.store), toasts);
    }

    void theLayoutCommandsSetAndKeepTheLayout_data()
    {
        QTest::addColumn<CommandId>("command");
        QTest::addColumn<LayoutMode>("layout");
        QTest::addColumn<int>("changes");
        QTest::newRow("list while already a list") << CommandId::showList << LayoutMode::list << 0;
        QTest::newRow("board") << CommandId::showBoard << LayoutMode::board << 1;
    }
    void theLayoutCommandsSetAndKeepTheLayout()
    {
        QFETCH(CommandId, command);
        QFETCH(LayoutMode, layout);
        QFETCH(int, changes);
        Commands fixture;
        // The first row counts on the list being the starting layout: choosing it again must
        // signal nothing, while the board signals once.
        QCOMPARE(fixture.store->layout(), LayoutMode::list);
        QSignalSpy changed(fixture.store.get(), &AppStore::layoutChanged);

        fixture.trigger(command);

        QCOMPARE(fixture.store->layout(), layout);
        QCOMPARE(changed.size(), changes);
        // The stored preference must match in both rows, even in the one where no change is
        // signalled.
        QCOMPARE(fixture.harness.defaults().string(QStringLiteral("layout")), toRaw(layout));
    }

    // Ctrl+Q quits from wherever the keyboard is, as the menu says: the main window's menu bar does not reach
    // a window-modal sheet over it, a popup of that sheet, or a window without a menu bar.
    void quittingWorksFromEveryWindowAndPopup_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a window with the menu bar") << u"menu window"_qs;
        QTest::newRow("the creation sheet over it") << u"sheet"_qs;
        QTest::newRow("a picker of the sheet") << u"picker"_qs;
        QTest::newRow("a window without a menu bar") << u"bare window"_qs;
    }
    void quittingWorksFromEveryWindowAndPopup()
    {
        QFETCH(QString, where);
        Commands fixture;
        QAction *quit = fixture.commands.action(AppCommands::MenuEntry::quit);
        // What quitting does is the application's; here it is only counted.
        QObject::disconnect(quit, &QAction::triggered, nullptr, nullptr);
        // The spy has to come after the disconnection, which removes every receiver of the signal
        // and would silence the spy as well.
        QSignalSpy quitting(quit, &QAction::triggered);

        QWidget window;
        auto *bar = new QMenuBar(&window);
        fixture.commands.populate(*bar);
        auto *field = new QLineEdit(&window);
        field->move(0, 40);
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        // A key goes to the active window, and activation depends on the window system, so the
        // test waits for it before giving a field the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        // Declared outside the branch so that it is still alive when the key is sent.
        QWidget bare;
        // A QPointer turns null if the sheet is deleted on the way, which the test at the end
        // relies on.
        QPointer<CreateIssueView> sheet;
        if (where == u"bare window") {
            auto *own = new QLineEdit(&bare);
            bare.show();
            bare.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&bare));
            own->setFocus();
        } else if (where != u"menu window") {
            sheet = new CreateIssueView(*fixture.store, &window);
            sheet->setWindowModality(Qt::WindowModal);
            sheet->open();
            sheet->activateWindow();
            QTRY_VERIFY(sheet->isActiveWindow());
            sheet->titleField()->setFocus();
            if (where == u"picker") {
                GlassChip *chip = sheet->chip(CreateIssueView::Chip::priority);
                chip->present();
                // Being exposed is not enough: the key is sent to the active popup, so the test
                // also waits until the application reports one. Otherwise it would go to the sheet
                // and repeat the previous row.
                QVERIFY(QTest::qWaitForWindowExposed(chip->popover()));
                QTRY_VERIFY(QApplication::activePopupWidget());
            }
        }
        // Through the window in front, as the desktop delivers a key.
        QWidget *front = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                           : QApplication::activeWindow();
        QVERIFY(front && front->focusWidget());
        // Sent to the native window rather than to a widget, so that it passes through Qt's
        // shortcut handling. A key event given straight to the field would bypass the very thing
        // under test.
        QTest::keyClick(front->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        // Exactly one: two actions claiming the same keys in one window would make the shortcut
        // ambiguous, and neither would be triggered.
        QCOMPARE(quitting.size(), 1);
        if (sheet)
            sheet->reject();
    }

    void newIssueOpensTheCreationSheet()
    {
        Commands fixture;
        fixture.store->setFocusedKey(QStringLiteral("KX-1"));

        fixture.trigger(CommandId::newIssue);

        // Only the store's state is checked. The command asks for the sheet there, and no view is
        // needed for it.
        QVERIFY(fixture.store->isCreating());
    }

    void settingsOpenThroughTheOpenerOnTheLastTab()
    {
        Commands fixture;
        fixture.trigger(CommandId::settings);
        // The opener keeps the requests it gets. One entry without a tab name means a single
        // request that leaves the choice of tab open.
        QCOMPARE(fixture.opener.settings, QStringList{QString()});
    }

    void theSidebarCommandPutsTheSidebarAwayAndBack()
    {
        Commands fixture;
        // Built after the fixture and so destroyed before it, as it refers to the fixture's store
        // and opener.
        MainView workspace(*fixture.store, fixture.opener, m_updater);
        QAction *sidebar = fixture.commands.action(AppCommands::MenuEntry::sidebar);
        // No workspace on screen: nothing to act on.
        sidebar->trigger();
        QCOMPARE(sidebar->text(), QStringLiteral("Masquer la barre latérale"));

        // The commands were built long before this workspace. They find it because they ask for
        // the current one each time.
        fixture.workspace = &workspace;
        sidebar->trigger();
        QVERIFY(!workspace.isSidebarShown());
        // isHidden() tells whether the sidebar itself was put away. isVisible() would be false in
        // any case here, as the workspace is never shown.
        QVERIFY(workspace.sidebar()->isHidden());
        QCOMPARE(sidebar->text(), QStringLiteral("Afficher la barre latérale"));

        sidebar->trigger();
        QVERIFY(workspace.isSidebarShown());
        QCOMPARE(sidebar->text(), QStringLiteral("Masquer la barre latérale"));
    }

    void theSidebarTitleIsReadAgainWhenTheMenuOpens()
    {
        Commands fixture;
        MainView workspace(*fixture.store, fixture.opener, m_updater);
        fixture.workspace = &workspace;
        QMenuBar bar;
        fixture.commands.populate(bar);
        // A new workspace (the accent changed) shows its sidebar whatever the old one did.
        workspace.setSidebarShown(false);

        // Stands for opening the display menu without putting one on screen. The sidebar was
        // changed on the workspace directly, behind the commands, so this signal is what makes
        // them read its state again.
        Q_EMIT bar.actions().at(3)->menu()->aboutToShow();

        QCOMPARE(fixture.commands.action(AppCommands::MenuEntry::sidebar)->text(),
                 QStringLiteral("Afficher la barre latérale"));
    }
};

// Provides main() with the application object the widgets need. The include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AppCommandsTest)
#include "tst_appcommands.moc"
