/*
 * Checks that a command behaves the same wherever it is offered. The data function pairs each row
 * of the command table with the places that show it and with no, one or two target issues. The
 * test then builds two equal workspaces, drives one through the real control and the other through
 * the store's own run, and compares everything recorded in both. The lists of commands for the
 * menu, context menu and selection bar are kept by hand here, while palette and key rows come from
 * the table itself. A last test pins some shortcut hints as literal text.
 */
#include "app/AppCommands.h"
#include "platform/QtTranslations.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/ShortcutText.h"
#include "views/issues/IssueContextMenu.h"
#include "views/issues/SelectionBar.h"
#include "views/issues/SelectionBarButton.h"
#include "views/palette/PaletteRows.h"
#include "views/theme/Motion.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

const JiraUser me{QStringLiteral("acc-me"), QStringLiteral("Moi Même"), std::nullopt, std::nullopt};

Issue issueOf(const QString &key)
{
    Issue issue;
    issue.id = key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    issue.projectKey = QStringLiteral("KX");
    return issue;
}

// Everything a command can change, compared between a place's control and the table's own run.
struct Effects
{
    // Empty while the palette is closed, "root" when it is open without a picker, otherwise the
    // picker's kind and its keys, as in "kind:KX-1,KX-2".
    QString palette;
    LayoutMode layout = LayoutMode::list;
    bool showCompleted = true;
    AppearanceMode appearance = AppearanceMode::system;
    bool creating = false;
    std::optional<QString> focused;
    std::optional<QString> inspected;
    // A set, so the order in which issues were checked plays no part in the comparison.
    std::set<QString> checked;
    QStringList toasts;
    QStringList copied;
    QList<QUrl> opened;
    QStringList windows;
    QStringList settings;
    // Each backend call as its operation and first argument; later arguments are not compared.
    QStringList calls;

    // Compares every field, so a new one counts at once, but it tells nothing until effects()
    // fills it in.
    bool operator==(const Effects &) const = default;
};

// Text for failure messages. Opened URLs and settings are printed as counts, although the
// comparison looks at their contents. The values go through a single arg() call, which replaces
// all markers in one pass, so a "%1" inside a toast or a copied text is not replaced in its turn.
QString describe(const Effects &effects)
{
    return QStringLiteral("palette %1, layout %2, completed %3, appearance %4, creating %5, focus %6, "
                          "inspector %7, checked %8, toasts [%9], copied [%10], opened %11, windows [%12], "
                          "settings %13, calls [%14]")
        .arg(effects.palette, toRaw(effects.layout), QString::number(effects.showCompleted),
             toRaw(effects.appearance), QString::number(effects.creating), effects.focused.value_or("-"),
             effects.inspected.value_or("-"),
             QStringList(effects.checked.cbegin(), effects.checked.cend()).join(','),
             effects.toasts.join(';'), effects.copied.join(';'), QString::number(effects.opened.size()),
             effects.windows.join(','), QString::number(effects.settings.size()), effects.calls.join(','));
}

// A running session with two issues, acting on one focused issue or on both checked.
struct Workspace
{
    // The store is built from the harness, so the harness has to be declared first and destroyed
    // last.
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;

    explicit Workspace(const QString &targets)
    {
        store.setMe(me);
        store.setIssues({issueOf(QStringLiteral("KX-1")), issueOf(QStringLiteral("KX-2"))});
        // Each issue has its own URL, so a copied or opened link shows which issue it came from.
        for (const QString &key : {QStringLiteral("KX-1"), QStringLiteral("KX-2")})
            harness.backend->setBrowseURL(key, QUrl(QStringLiteral("https://site.example/browse/") + key));
        // "none" matches neither branch and leaves nothing focused or checked.
        if (targets == u"one")
            store.setFocusedKey(QStringLiteral("KX-1"));
        else if (targets == u"two")
            store.setChecked({QStringLiteral("KX-1"), QStringLiteral("KX-2")});
    }

    Effects effects() const
    {
        Effects effects;
        // The reference lives as long as the if block, which keeps the picker pointer below valid.
        if (const std::optional<PaletteMode> &mode = store.palette()) {
            // Null when the palette is in any mode other than a picker; that case is recorded as
            // "root".
            const auto *picker = std::get_if<PaletteMode::Picker>(&mode->value);
            effects.palette =
                picker ? toRaw(picker->kind) + ':' + picker->keys.join(',') : QStringLiteral("root");
        }
        effects.layout = store.layout();
        effects.showCompleted = store.showCompleted();
        effects.appearance = store.appearance();
        effects.creating = store.isCreating();
        effects.focused = store.focusedKey();
        effects.inspected = store.inspectorKey();
        effects.checked = store.checked();
        for (const Toast &toast : store.toasts())
            effects.toasts.append(toast.message);
        effects.copied = harness.copied;
        effects.opened = harness.opened;
        effects.windows = opener.issues;
        effects.settings = opener.settings;
        // value(0) yields an empty variant for a call without arguments, so such a call is
        // recorded as its operation and a trailing space instead of failing.
        for (const FakeIssueService::Call &call : harness.backend->calls())
            effects.calls.append(call.operation + ' ' + call.arguments.value(0).toString());
        return effects;
    }

    // The command run as the table runs it, from that place, on those issues.
    Effects runFromTable(CommandId id, CommandSurface surface, const QStringList &targets)
    {
        // The effects are read straight after the run, without waiting on the event loop, just as
        // the test reads them after using a control.
        store.run(id, surface, targets, opener.forCommands());
        return effects();
    }
};

// The places a command appears in.
enum class Place
{
    menu,
    palette,
    contextMenu,
    selectionBar,
    key,
};

QString nameOf(Place place)
{
    switch (place) {
    case Place::menu:
        return QStringLiteral("menu");
    case Place::palette:
        return QStringLiteral("palette");
    case Place::contextMenu:
        return QStringLiteral("context menu");
    case Place::selectionBar:
        return QStringLiteral("selection bar");
    case Place::key:
        return QStringLiteral("key");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a place
    // added without a name.
    return {};
}

// A command belongs here once the application menu has an action for it: the test fails on a
// listed command without one, and a command left out gets no menu rows.
const QList<CommandId> menuCommands{
    CommandId::settings,      CommandId::newIssue,       CommandId::palette,    CommandId::reload,
    CommandId::changeStatus,  CommandId::changePriority, CommandId::assignTo,   CommandId::assignToMe,
    CommandId::labels,        CommandId::copyKeys,       CommandId::copyBranch, CommandId::copyLink,
    CommandId::openInBrowser, CommandId::showList,       CommandId::showBoard,  CommandId::togglePreview,
};
const QList<CommandId> contextCommands{CommandId::assignToMe,    CommandId::copyKeys,
                                       CommandId::copyBranch,    CommandId::copyLink,
                                       CommandId::openInBrowser, CommandId::openInWindow};
const QList<CommandId> barCommands{CommandId::changeStatus, CommandId::changePriority, CommandId::assignTo,
                                   CommandId::labels, CommandId::copyKeys};

// Searches depth first and returns the first entry whose text equals the title exactly, or null.
// An entry that opens a submenu is only searched, never returned, even if its own text matches.
QAction *entryTitled(const QMenu &menu, const QString &title)
{
    for (QAction *entry : menu.actions()) {
        if (entry->menu()) {
            if (QAction *inner = entryTitled(*entry->menu(), title))
                return inner;
        } else if (entry->text() == title) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

class CommandTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Motion::setEnabled(false);
        // The last test expects "Maj" for the Shift key, a word that comes from Qt's own French
        // catalogue.
        QVERIFY2(QtTranslations::install(*QCoreApplication::instance()),
                 "Qt's French translations are missing");
    }

    // Menu, palette and key give three rows each, the context menu two and the selection bar one,
    // so a command present in all five places is tested 12 times.
    void everyPlaceShowsAndRunsTheTablesCommand_data()
    {
        QTest::addColumn<CommandId>("id");
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("targets");
        for (const Command &command : CommandTable::all()) {
            QList<Place> places;
            if (menuCommands.contains(command.id))
                places.append(Place::menu);
            if (!command.paletteId.isEmpty())
                places.append(Place::palette);
            if (contextCommands.contains(command.id))
                places.append(Place::contextMenu);
            if (barCommands.contains(command.id))
                places.append(Place::selectionBar);
            if (!command.key.isEmpty())
                places.append(Place::key);
            // A command found in no place stops the data function and is named in the failure, so
            // a new table row cannot go untested unnoticed.
            QVERIFY2(!places.isEmpty(), qPrintable(command.title));
            for (const Place place : std::as_const(places)) {
                for (const QString &targets :
                     {QStringLiteral("none"), QStringLiteral("one"), QStringLiteral("two")}) {
                    // The bar shows only while issues are checked; a context menu is always about issues.
                    if ((place == Place::selectionBar && targets != u"two") ||
                        (place == Place::contextMenu && targets == u"none"))
                        continue;
                    // Reads, for example, "Nouveau ticket, key, one".
                    QTest::addRow("%s, %s, %s", qPrintable(command.title), qPrintable(nameOf(place)),
                                  qPrintable(targets))
                        << command.id << place << targets;
                }
            }
        }
    }

    // Whatever the place, a command shows the table's title, key and enablement, and its control changes the
    // store exactly as the table's own run of that command does.
    void everyPlaceShowsAndRunsTheTablesCommand()
    {
        QFETCH(CommandId, id);
        QFETCH(Place, place);
        QFETCH(QString, targets);
        const Command &command = CommandTable::of(id);
        // Both start from the same state and share no store, backend or opener. Only the first is
        // touched through a control, so what each one records can be put down to a single run.
        Workspace shown(targets);
        Workspace reference(targets);
        // The list is shown from the board (and the palette offers the layout not shown).
        if (id == CommandId::showList) {
            // Done on both sides and before the snapshot below; otherwise the two layouts would
            // differ from the start, or showing the list might change nothing.
            shown.store.setLayout(LayoutMode::board);
            reference.store.setLayout(LayoutMode::board);
        }
        const Effects before = reference.effects();
        // Read before the control acts, because the command may change the focus or the checked
        // issues. A command that works on the focused issue alone asks the table for its targets
        // instead.
        QStringList acted = shown.store.actionTargets();
        if (command.targets == Command::Targets::focused)
            acted = CommandTable::targets(id, shown.store);

        switch (place) {
        case Place::menu: {
            AppCommands commands(shown.store, shown.opener, [] { return nullptr; });
            QAction *entry = commands.action(id);
            QVERIFY(entry);
            // The settings entry has a menu title of its own; the others show the title the table
            // gives for the store's current state.
            QCOMPARE(entry->text(),
                     id == CommandId::settings ? command.menuTitle : CommandTable::title(id, shown.store));
            QCOMPARE(entry->shortcut(), command.shortcut);
            QCOMPARE(entry->isEnabled(), CommandTable::isEnabled(id, shown.store));
            // A disabled action ignores trigger(), so when the entry is disabled the table's own
            // run must change nothing either.
            entry->trigger();
            break;
        }
        case Place::palette: {
            // The PaletteRows object is a temporary, gone before row->run() is called below, so a
            // row's action must not rely on it.
            const QList<OptionItem> rows = PaletteRows(shown.store, shown.opener).actionItems();
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const OptionItem &item) {
                return item.id == command.paletteId;
            });
            // The row has to be there exactly when the table offers the command for these issues.
            // When both agree that it is absent, there is nothing to run and the test ends here.
            QCOMPARE(row != rows.cend(), CommandTable::isOffered(id, acted));
            if (row == rows.cend())
                return;
            QCOMPARE(row->title, CommandTable::title(id, shown.store));
            // A row without a shortcut has to match an empty hint.
            QCOMPARE(row->shortcut.value_or(QString()), ShortcutText::hint(command));
            QCOMPARE(row->keepsOpen, command.keepsPaletteOpen);
            QCOMPARE(row->icon, OptionIcon{OptionIcon::Symbol{command.symbol}});
            row->run();
            break;
        }
        case Place::contextMenu: {
            // The menu is asked for on KX-1 and the store decides which issues that covers. The
            // answer replaces the targets read above, so the table later runs on the same issues
            // as the menu.
            acted = shown.store.contextKeys(QStringLiteral("KX-1"));
            QMenu menu;
            IssueContextMenu::populate(menu, shown.store, acted, shown.opener);
            // The plural title needs both several issues and a template in the table; its marker
            // then takes the count, 2 in the "two" rows. A command without a template keeps its
            // plain title.
            const bool many = acted.size() > 1 && !command.manyTitle.isEmpty();
            QAction *entry = entryTitled(menu, many ? command.manyTitle.arg(acted.size()) : command.title);
            QCOMPARE(entry != nullptr, CommandTable::isOffered(id, acted));
            if (!entry)
                return;
            QCOMPARE(entry->isEnabled(), CommandTable::isEnabled(id, shown.store));
            // Qt treats one shortcut on two active actions as ambiguous, so the context menu's
            // entry carries none.
            QVERIFY(entry->shortcut().isEmpty());
            entry->trigger();
            break;
        }
        case Place::selectionBar: {
            SelectionBar bar(shown.store);
            const auto &buttons = bar.actionButtons();
            // The bar's buttons are recognised by the table's short title, so that title has to be
            // unique among them.
            const auto button =
                std::find_if(buttons.cbegin(), buttons.cend(), [&](const SelectionBarButton *each) {
                    return each->title() == command.shortTitle;
                });
            QVERIFY(button != buttons.cend());
            // A command without a key must leave the button's hint empty.
            QCOMPARE((*button)->hint(), command.key.toUpper());
            QCOMPARE((*button)->isEnabled(), CommandTable::isEnabled(id, shown.store));
            (*button)->click();
            break;
        }
        case Place::key: {
            const QString typed = command.key;
            // Turns the character into Qt's key code: "3" gives Key_0 + 3, and "c" gives Key_A +
            // 2, which is Key_C. This covers single digits and lowercase letters; any other key in
            // the table would need its own mapping here.
            const int key =
                typed.at(0).isDigit() ? Qt::Key_0 + typed.toInt() : Qt::Key_A + (typed.at(0).unicode() - 'a');
            QCOMPARE(ShortcutText::hint(command), typed.toUpper());
            // The press goes straight to the store, so no widget or keyboard focus is involved.
            // The callback passes window requests to the same recording opener the other places
            // use.
            shown.store.handleKey(KeyPress{key, Qt::NoModifier, typed},
                                  [&](const QString &issue) { shown.opener.openIssueWindow(issue); });
            break;
        }
        }

        // The run is told where it comes from, so the reference has to name the same place as the
        // control; whatever is not one of the four named places counts as the key.
        const CommandSurface surface = place == Place::menu           ? CommandSurface::menu
                                       : place == Place::palette      ? CommandSurface::palette
                                       : place == Place::contextMenu  ? CommandSurface::contextMenu
                                       : place == Place::selectionBar ? CommandSurface::selectionBar
                                                                      : CommandSurface::key;
        // Receives the targets explicitly, even when the list is empty, rather than leaving the
        // store to work them out.
        const Effects expected = reference.runFromTable(id, surface, acted);
        const Effects actual = shown.effects();
        QVERIFY2(
            actual == expected,
            qPrintable(QStringLiteral("\n   got %1\nwanted %2").arg(describe(actual), describe(expected))));
        // With something to act on, every command changes something.
        if (CommandTable::isOffered(id, acted))
            QVERIFY2(expected != before, qPrintable(describe(expected)));
    }

    // The test above compares the controls with ShortcutText itself, so a formatting mistake
    // shared by both sides would pass there. These literals catch it for a single key, a Qt
    // shortcut, a title with its hint and a translated modifier.
    void theHintsNameTheTablesKeys()
    {
        QCOMPARE(ShortcutText::hint(CommandTable::of(CommandId::changeStatus)), QStringLiteral("S"));
        QCOMPARE(ShortcutText::hint(CommandTable::of(CommandId::reload)), QStringLiteral("Ctrl+R"));
        QCOMPARE(ShortcutText::withHint(CommandTable::of(CommandId::newIssue).title,
                                        CommandTable::of(CommandId::newIssue)),
                 QStringLiteral("Nouveau ticket (C)"));
        QCOMPARE(ShortcutText::hint(CommandTable::of(CommandId::copyBranch)), QStringLiteral("Ctrl+Maj+."));
    }
};

QTEST_MAIN(CommandTableTest)
#include "tst_commandtable.moc"
