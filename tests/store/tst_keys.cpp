/*
 * Presses keys on a store and compares its state before and after. A table row gives the key, a
 * starting state written as tokens, whether the press should count as used, and the expected
 * change as text. The test applies the tokens, takes a snapshot with stateOf(), calls handleKey(),
 * takes a second snapshot and lets changes() reduce the two to the entries that differ. A fake
 * backend records the service calls and a callback records the windows asked for, so both show up
 * in the snapshot as well. Three separate tests cover what the table leaves out.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QtTest>

#include <memory>

namespace {

// A store whose session the test sets, as the session operations would.
class KeyStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::setMe;
    using AppStore::setPhase;
    using AppStore::setService;
};

// Id and key are the same string, so an issue named in a recorded call reads as its key whichever
// of the two the store passes.
Issue issueOf(const QString &key)
{
    Issue issue;
    issue.id = key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    issue.projectKey = QStringLiteral("WEB");
    return issue;
}

QString orDash(const std::optional<QString> &text)
{
    // A missing text and an empty one both give "-", so clearing the search text reads "filter:-"
    // either way.
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

QString joined(const QStringList &keys)
{
    return keys.isEmpty() ? QStringLiteral("-") : keys.join(',');
}

// Everything a key may change, one entry per part, so that a row can name only what its key changes.
QMap<QString, QString> stateOf(const AppStore &store, const QStringList &opened,
                               const FakeIssueService &backend)
{
    // Closed is "-", an open palette that is not a picker is "root", and a picker gives its kind
    // and targets, such as "status:WEB-2".
    QString palette = QStringLiteral("-");
    if (const auto &mode = store.palette()) {
        if (const auto *picker = std::get_if<PaletteMode::Picker>(&mode->value))
            palette = toRaw(picker->kind) + ':' + picker->keys.join(',');
        else
            palette = QStringLiteral("root");
    }
    // The error mark and the symbol are part of the text, so an expected toast also pins that it
    // is no error and which symbol it has.
    QStringList toasts;
    for (const Toast &toast : store.toasts())
        toasts.append(toast.message + (toast.isError ? QStringLiteral(" (erreur)") : QString()) + " [" +
                      toast.symbol + ']');
    // Calls of other kinds are passed over, so the refresh that follows an assignment does not
    // show up in a row's effect.
    QStringList assigned;
    for (const FakeIssueService::Call &call : backend.calls()) {
        if (call.operation == u"assign")
            assigned.append(call.arguments.at(0).toString() + "→" +
                            call.arguments.at(1).value<std::optional<JiraUser>>()->id);
    }
    return {
        {"focus", orDash(store.focusedKey())},
        {"checked", joined(QStringList(store.checked().cbegin(), store.checked().cend()))},
        {"inspector", orDash(store.inspectorKey())},
        {"filter", orDash(store.filterText())},
        {"palette", palette},
        {"layout", toRaw(store.layout())},
        {"creating", store.isCreating() ? QStringLiteral("yes") : QStringLiteral("no")},
        {"toast", joined(toasts)},
        {"window", joined(opened)},
        {"assign", joined(assigned)},
    };
}

// The entries that differ, as "name:value" in name order.
QString changes(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    // Both maps come from stateOf() and so have the same names; walking one is enough. If the
    // focus goes from WEB-2 to WEB-3 and nothing else changes, the result is "focus:WEB-3"; with
    // no change it is an empty string.
    QStringList changed;
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        if (before.value(entry.key()) != entry.value())
            changed.append(entry.key() + ':' + entry.value());
    }
    return changed.join(' ');
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;
const Qt::KeyboardModifiers meta = Qt::MetaModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

// The values are fixed, so a test can hand one result to setMe() and compare an assignee with
// another.
JiraUser me()
{
    JiraUser user;
    user.id = QStringLiteral("acc-me");
    user.name = QStringLiteral("Moi Même");
    return user;
}

// Sets one part of the state a row starts from; false for a token it does not know.
bool applyToken(KeyStore &store, const QString &token)
{
    // Takes all that follows the first "=", so "filter=con" gives "con"; a token without "=" gives
    // an empty value, which its branch does not read.
    const QString value = token.section('=', 1);
    if (token.startsWith(u"focus=")) {
        store.setFocusedKey(value);
    } else if (token.startsWith(u"checked=")) {
        // At least one key has to follow "checked=", because splitting an empty string gives a
        // single empty key.
        const QStringList keys = value.split(',');
        store.setChecked(std::set<QString>(keys.cbegin(), keys.cend()));
    } else if (token.startsWith(u"inspector=")) {
        store.setInspectorKey(value);
    } else if (token.startsWith(u"filter=")) {
        store.setFilterText(value);
    } else if (token == u"collapsed") {
        // This has to be the id of the one group the list has under Grouping::none, which the test
        // sets before it applies the tokens.
        store.setCollapsedGroups({u"all"_qs});
    } else if (token == u"board") {
        store.setLayout(LayoutMode::board);
    } else if (token == u"nome") {
        // Takes back the user the test has just set, which works because tokens are applied after
        // the common setup.
        store.setMe(std::nullopt);
    } else {
        // Lets the test fail on a misspelt token instead of running the row from the wrong state.
        return false;
    }
    return true;
}

// Written the way stateOf() prints a toast: the message, then the symbol in brackets.
const QString noTarget = QStringLiteral("Sélectionne d'abord un ticket [hand.point.up.left]");

} // namespace

class KeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The state is written as tokens: "focus=K", "checked=K,K", "inspector=K", "filter=T", "collapsed" (the
    // list's one group collapsed), "board" (the board layout instead of the list) and "nome" (the signed-in
    // user failed to load). Issues WEB-1, WEB-2 and WEB-3 are on screen in that order. The effect names only
    // what changed.
    void aKeyActsOnTheStateAndSaysWhetherItWasUsed_data()
    {
        // "used" is what handleKey() returns and is independent of "effect": Down on the last
        // issue is used and changes nothing.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("effect");

        // The parameter types turn Qt::Key values into int and literals into QString, since the
        // data must match the column types exactly and come in the order of the columns.
        const auto row = [](const char *name, int key, Qt::KeyboardModifiers modifiers, const QString &text,
                            const QString &state, bool used, const QString &effect) {
            QTest::newRow(name) << key << modifiers << text << state << used << effect;
        };

        // Return and keypad Enter.
        row("Return inspects the focused issue", Qt::Key_Return, none, "\r", "focus=WEB-2", true,
            "inspector:WEB-2");
        // The keypad flag comes with the key itself and must not count as a held modifier.
        row("keypad Enter inspects the focused issue", Qt::Key_Enter, keypad, "\r", "focus=WEB-2", true,
            "inspector:WEB-2");
        // Starting with the inspector on WEB-1 shows that Return moves it to the focused issue.
        row("Shift+Return inspects too", Qt::Key_Return, shift, "\r", "focus=WEB-2 inspector=WEB-1", true,
            "inspector:WEB-2");
        // The inspector stays on WEB-3, so it is not part of the effect.
        row("Return with only an inspected issue focuses it", Qt::Key_Return, none, "\r", "inspector=WEB-3",
            true, "focus:WEB-3");
        row("Return with nothing to act on", Qt::Key_Return, none, "\r", "", false, "");
        row("Ctrl+Return opens the focused issue's window", Qt::Key_Return, ctrl, "", "focus=WEB-2", true,
            "window:WEB-2");
        row("Ctrl+Shift+keypad Enter opens it too", Qt::Key_Enter, ctrl | shift | keypad, "", "focus=WEB-2",
            true, "window:WEB-2");
        // The focused issue comes first; the inspected one stands in when there is no focus.
        row("Ctrl+Return with only an inspected issue opens that one", Qt::Key_Return, ctrl, "",
            "inspector=WEB-3", true, "window:WEB-3");
        row("Ctrl+Return with nothing to act on", Qt::Key_Return, ctrl, "", "", false, "");
        row("Alt+Return is left to the menus", Qt::Key_Return, alt, "\r", "focus=WEB-2", false, "");
        // Alt rules the key out even when Ctrl is held too, though Ctrl alone would open the
        // window.
        row("Ctrl+Alt+Return is left to the menus", Qt::Key_Return, ctrl | alt, "", "focus=WEB-2", false, "");
        row("Meta+Return is left to the menus", Qt::Key_Return, meta, "", "focus=WEB-2", false, "");

        // Space.
        row("Space opens the inspector on the focused issue", Qt::Key_Space, none, " ", "focus=WEB-2", true,
            "inspector:WEB-2");
        // Space toggles: with inspector and focus both on WEB-2 it closes, while on another issue
        // it moves, as the next row shows.
        row("Space closes the inspector showing the focused issue", Qt::Key_Space, none, " ",
            "focus=WEB-2 inspector=WEB-2", true, "inspector:-");
        row("Space moves the inspector to the focused issue", Qt::Key_Space, none, " ",
            "focus=WEB-2 inspector=WEB-3", true, "inspector:WEB-2");
        row("Shift+Space acts like Space", Qt::Key_Space, shift, " ", "focus=WEB-2", true, "inspector:WEB-2");
        // Unlike Return, Space does not fall back on the inspected issue.
        row("Space without a focused issue", Qt::Key_Space, none, " ", "inspector=WEB-3", false, "");
        row("Meta+Space is left to the menus", Qt::Key_Space, meta, " ", "focus=WEB-2", false, "");

        // Escape undoes one thing at a time.
        row("Escape clears the checks first", Qt::Key_Escape, none, "\x1b",
            "focus=WEB-2 checked=WEB-1,WEB-3 inspector=WEB-1 filter=con", true, "checked:-");
        // This row and the next two start from the state the previous press leaves behind, which
        // pins the order: checks, inspector, search text. The focus survives all of them.
        row("then closes the inspector", Qt::Key_Escape, none, "\x1b",
            "focus=WEB-2 inspector=WEB-1 filter=con", true, "inspector:-");
        row("then clears the search text", Qt::Key_Escape, none, "\x1b", "focus=WEB-2 filter=con", true,
            "filter:-");
        row("then is not used", Qt::Key_Escape, none, "\x1b", "focus=WEB-2", false, "");
        // Escape is exempt from the rule that leaves presses with Ctrl or Alt to the menus.
        row("Ctrl+Alt+Escape still clears the checks", Qt::Key_Escape, ctrl | alt, "", "checked=WEB-1", true,
            "checked:-");

        // Arrows and their letters.
        row("Down moves the focus down", Qt::Key_Down, none, "", "focus=WEB-2", true, "focus:WEB-3");
        // Some platforms set the keypad flag on ordinary arrow keys, so it has to be ignored here
        // too.
        row("Up moves the focus up", Qt::Key_Up, keypad, "", "focus=WEB-2", true, "focus:WEB-1");
        // The focus does not wrap round to WEB-1, and the press still counts as used.
        row("Down on the last issue stays and is used", Qt::Key_Down, none, "", "focus=WEB-3", true, "");
        // The issue left and the issue reached are both checked. "checked" comes before "focus"
        // because the entries are in name order.
        row("Shift+Down checks both issues", Qt::Key_Down, shift, "", "focus=WEB-2", true,
            "checked:WEB-2,WEB-3 focus:WEB-3");
        // An inspector that is open follows the focus; in the rows above it is closed and stays
        // closed.
        row("Down moves an open inspector along", Qt::Key_Down, none, "", "focus=WEB-2 inspector=WEB-2", true,
            "focus:WEB-3 inspector:WEB-3");
        row("Ctrl+Down is left to the menus", Qt::Key_Down, ctrl, "", "focus=WEB-2", false, "");
        row("Alt+Up is left to the menus", Qt::Key_Up, alt, "", "focus=WEB-2", false, "");
        row("j moves down", Qt::Key_J, none, "j", "focus=WEB-2", true, "focus:WEB-3");
        row("k moves up", Qt::Key_K, none, "k", "focus=WEB-2", true, "focus:WEB-1");
        // Shift changes the text to "K", which must still be taken as k and must extend the checks
        // as Shift with an arrow does.
        row("Shift+K extends upwards", Qt::Key_K, shift, "K", "focus=WEB-2", true,
            "checked:WEB-1,WEB-2 focus:WEB-1");
        // With Ctrl the text is a control character, "\n" for J, and not the letter.
        row("Ctrl+J is left to the menus", Qt::Key_J, ctrl, "\n", "focus=WEB-2", false, "");

        // Letters that open things.
        row("c opens the creation sheet", Qt::Key_C, none, "c", "", true, "creating:yes");
        row("s opens the status picker for the focused issue", Qt::Key_S, none, "s", "focus=WEB-2", true,
            "palette:status:WEB-2");
        // Checked issues outrank the focus: WEB-2 is focused but not checked, so it is not a
        // target.
        row("p opens the priority picker for the checked issues", Qt::Key_P, none, "p",
            "focus=WEB-2 checked=WEB-1,WEB-3", true, "palette:priority:WEB-1,WEB-3");
        // With nothing checked or focused, the inspected issue is the target.
        row("a opens the assignee picker for the inspected issue", Qt::Key_A, none, "a", "inspector=WEB-1",
            true, "palette:assignee:WEB-1");
        row("Shift+L opens the label picker", Qt::Key_L, shift, "L", "focus=WEB-3", true,
            "palette:labels:WEB-3");
        // The press counts as used because it shows a message, whereas x with no target is unused
        // and silent.
        row("s with nothing to act on asks for a selection", Qt::Key_S, none, "s", "", true,
            "toast:" + noTarget);
        row("Ctrl+S is left to the menus", Qt::Key_S, ctrl, "\x13", "focus=WEB-2", false, "");
        row("Alt+S is left to the menus", Qt::Key_S, alt, "s", "focus=WEB-2", false, "");

        // Assigning to oneself.
        row("i assigns the targets to the signed-in user", Qt::Key_I, none, "i", "checked=WEB-1,WEB-3", true,
            "assign:WEB-1→acc-me,WEB-3→acc-me");
        row("i with nothing to act on asks for a selection", Qt::Key_I, none, "i", "", true,
            "toast:" + noTarget);
        // A missing user must not be passed on as the assignee, since assigning to nobody would
        // unassign the issue.
        row("i without the signed-in user changes nothing", Qt::Key_I, none, "i", "focus=WEB-2 nome", true,
            "");

        // Checking.
        row("x checks the focused issue", Qt::Key_X, none, "x", "focus=WEB-2", true, "checked:WEB-2");
        // Just the focused issue is toggled; WEB-1 keeps its check.
        row("Shift+X unchecks it", Qt::Key_X, shift, "X", "focus=WEB-2 checked=WEB-1,WEB-2", true,
            "checked:WEB-1");
        row("x without a focused issue", Qt::Key_X, none, "x", "inspector=WEB-2", false, "");

        // A focused issue the filter or a collapsed group hides names nothing on screen: the keys act as with
        // no target, while j and k go on from it and the inspected or checked issues stay targets.
        for (const auto &[how, hidden] : {std::pair{"hidden by the filter", "focus=WEB-2 filter=WEB-1"},
                                          std::pair{"in a collapsed group", "focus=WEB-2 collapsed"}}) {
            // C++17 does not let a lambda capture structured bindings directly, hence the
            // initialisers. The second one also makes a QString, so that the extra tokens can be
            // appended to it.
            const auto hiddenRow = [&, how = how, hidden = QString::fromLatin1(hidden)](
                                       const char *name, int key, Qt::KeyboardModifiers modifiers,
                                       const QString &text, const QString &more, bool used,
                                       const QString &effect) {
                // The way of hiding is part of the name, which keeps the rows of the two passes
                // apart.
                QTest::addRow("%s, focus %s", name, how)
                    << key << modifiers << text << (hidden + more) << used << effect;
            };
            // The focus is set to WEB-2 in all of these rows, so the message proves that a hidden
            // focus is no target.
            for (const auto &[letter, key] :
                 {std::pair{"s", Qt::Key_S}, std::pair{"p", Qt::Key_P}, std::pair{"a", Qt::Key_A},
                  std::pair{"l", Qt::Key_L}, std::pair{"i", Qt::Key_I}})
                hiddenRow(letter, key, none, QString::fromLatin1(letter), "", true, "toast:" + noTarget);
            hiddenRow("x", Qt::Key_X, none, "x", "", false, "");
            hiddenRow("Ctrl+Return", Qt::Key_Return, ctrl, "", "", false, "");
            // The extra state starts with a space because it is appended: "focus=WEB-2
            // filter=WEB-1" and " inspector=WEB-2" make three tokens. The inspector shows the
            // issue, so it is a target although the list hides it.
            hiddenRow("s with the issue inspected", Qt::Key_S, none, "s", " inspector=WEB-2", true,
                      "palette:status:WEB-2");
            hiddenRow("i with the issue inspected", Qt::Key_I, none, "i", " inspector=WEB-2", true,
                      "assign:WEB-2→acc-me");
            hiddenRow("Ctrl+Return with the issue inspected", Qt::Key_Return, ctrl, "", " inspector=WEB-2",
                      true, "window:WEB-2");
            // Being inspected makes the hidden focus usable again for x, although x ignores an
            // inspected issue when nothing is focused.
            hiddenRow("x with the issue inspected", Qt::Key_X, none, "x", " inspector=WEB-2", true,
                      "checked:WEB-2");
            // The hidden focus is skipped in favour of WEB-3, which would otherwise lose to it.
            hiddenRow("p with another issue inspected", Qt::Key_P, none, "p", " inspector=WEB-3", true,
                      "palette:priority:WEB-3");
            // WEB-2 stays a target through its check, even while hidden.
            hiddenRow("p with checked issues", Qt::Key_P, none, "p", " checked=WEB-2,WEB-3", true,
                      "palette:priority:WEB-2,WEB-3");
        }
        // The filter leaves WEB-3 as the one visible issue, so it is the top of the list.
        row("j from a focus the filter hides starts at the top", Qt::Key_J, none, "j",
            "focus=WEB-2 filter=WEB-3", true, "focus:WEB-3");

        // Layout digits go by the character typed.
        row("1 shows the list", Qt::Key_1, none, "1", "board", true, "layout:list");
        row("2 shows the board", Qt::Key_2, none, "2", "", true, "layout:board");
        // Shift has to be accepted, because an AZERTY keyboard needs it to type a digit.
        row("2 typed with Shift (AZERTY) shows the board", Qt::Key_2, shift, "2", "", true, "layout:board");
        row("keypad 1 shows the list", Qt::Key_1, keypad, "1", "board", true, "layout:list");
        // It may be the same physical key as 1, but the character is "!", so the board stays.
        row("Shift+1 typing ! (QWERTY) is not used", Qt::Key_Exclam, shift, "!", "board", false, "");
        row("the AZERTY key of 1 without Shift types & and is not used", Qt::Key_Ampersand, none, "&",
            "board", false, "");
        // The text is still "2" here, so it is the modifier that must rule the press out.
        row("Ctrl+2 is left to the menus", Qt::Key_2, ctrl, "2", "", false, "");

        // Everything else.
        row("an unlisted letter", Qt::Key_Q, none, "q", "focus=WEB-2", false, "");
        // Empty text must be handled before any character of it is looked at.
        row("a key that types nothing", Qt::Key_F5, none, "", "focus=WEB-2", false, "");
        row("Tab", Qt::Key_Tab, none, "\t", "focus=WEB-2", false, "");
        // Taking the first character would open the status picker for WEB-2; the text has to be a
        // single character.
        row("two characters at once", Qt::Key_unknown, none, "ss", "focus=WEB-2", false, "");
    }
    void aKeyActsOnTheStateAndSaysWhetherItWasUsed()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(bool, used);
        QFETCH(QString, effect);

        // A new harness and store for each row keep calls, toasts and checks from leaking into the
        // next.
        StoreHarness harness;
        KeyStore store(harness.environment());
        store.setService(harness.backend);
        store.setPhase(AppStore::Phase::ready);
        // Without grouping and with manual order, the issues appear as they are passed to
        // setIssues(), which the Up and Down rows depend on.
        store.setGrouping(Grouping::none);
        store.setOrdering(Ordering::manual);
        store.setIssues({issueOf("WEB-1"), issueOf("WEB-2"), issueOf("WEB-3")});
        store.setMe(me());
        // Skipping empty parts lets an empty state mean no tokens; otherwise it would split into
        // one empty token, which applyToken() refuses.
        for (const QString &token : state.split(' ', Qt::SkipEmptyParts))
            QVERIFY2(applyToken(store, token), qPrintable("unknown state token " + token));
        QStringList opened;
        // Taken after the tokens, so that the starting state itself does not count as an effect.
        const auto before = stateOf(store, opened, *harness.backend);

        // The callback notes the key instead of opening a window, and the second snapshot reads it
        // from the same list.
        const bool handled = store.handleKey(KeyPress{key, modifiers, text},
                                             [&](const QString &issueKey) { opened.append(issueKey); });

        QCOMPARE(handled, used);
        QCOMPARE(changes(before, stateOf(store, opened, *harness.backend)), effect);
    }

    // Looks past the assign call at what the table ignores: the store's own issues and the fetch
    // that follows.
    void assigningWithIAlsoChangesTheIssuesAndRefreshesTheOpenIssues()
    {
        StoreHarness harness;
        KeyStore store(harness.environment());
        store.setService(harness.backend);
        store.setIssues({issueOf("WEB-1"), issueOf("WEB-2")});
        store.setMe(me());
        store.setFocusedKey(QString("WEB-2"));

        QVERIFY(store.handleKey(KeyPress{Qt::Key_I, Qt::NoModifier, "i"}, [](const QString &) {}));

        // Read straight after the press, without running an event loop, so the new assignee must
        // be in place when handleKey() returns.
        QCOMPARE(store.issues().at(1).assignee, me());
        QCOMPARE(store.issues().at(0).assignee, std::nullopt);
        // The order matters: a fetch made before the assignment could bring back the issues as
        // they were.
        QCOMPARE(harness.backend->operations(), (QStringList{"assign", "issues"}));
    }

    void withoutTheSignedInUserIUnassignsNothing()
    {
        StoreHarness harness;
        KeyStore store(harness.environment());
        store.setService(harness.backend);
        Issue assigned = issueOf("WEB-1");
        // The issue starts out assigned to someone else, because an unwanted unassignment would
        // not show on an issue without an assignee.
        assigned.assignee = JiraUser{"acc-other", "Autre Personne", std::nullopt, std::nullopt};
        store.setIssues({assigned});
        store.setFocusedKey(QString("WEB-1"));

        // setMe() was not called, so there is no user to assign to; the key is used all the same.
        QVERIFY(store.handleKey(KeyPress{Qt::Key_I, Qt::NoModifier, "i"}, [](const QString &) {}));

        QCOMPARE(store.issues().first().assignee, assigned.assignee);
        QVERIFY(harness.backend->calls().isEmpty());
    }

    // The phase is not set to ready here, unlike in the table, where c opens the sheet. The press
    // is still used, so a true result does not mean that the sheet opened.
    void cIsIgnoredUntilASessionIsReady()
    {
        StoreHarness harness;
        KeyStore store(harness.environment());
        QVERIFY(store.handleKey(KeyPress{Qt::Key_C, Qt::NoModifier, "c"}, [](const QString &) {}));
        QVERIFY(!store.isCreating());
    }
};

// Presses are handed over as KeyPress values, so a core application without a window system is
// enough.
QTEST_GUILESS_MAIN(KeysTest)
#include "tst_keys.moc"
