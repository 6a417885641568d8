/*
 * Populates the issue context menu from a store holding three known issues, then checks which
 * entries it offers and what choosing them does. Tests find an entry by its titles, trigger it,
 * and read the effect in the store, in what the harness recorded (copied texts, opened pages,
 * backend operations) or in the opener. Expected titles are the French texts of the interface, so
 * a change of wording there fails here. The two tests of the issues screen go further: they put a
 * view on screen, send it a pointer or keyboard request, and read the popup from a timer while it
 * is open.
 */
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/issues/IssueContextMenu.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/theme/Motion.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssuePriority high{u"2"_qs, u"High"_qs, PriorityLevel::high};
const IssuePriority low{u"4"_qs, u"Low"_qs, PriorityLevel::low};
const JiraUser ada{u"u-ada"_qs, u"Ada Lovelace"_qs, std::nullopt, std::nullopt};
const JiraUser tom{u"u-tom"_qs, u"Tom & Jerry"_qs, std::nullopt, std::nullopt};

// A store in session whose signed-in user the test sets.
class Store : public StoreInSession
{
public:
    using AppStore::setMe;
    using StoreInSession::StoreInSession;
};

// The key, the id and the summary all derive from the number: 2 gives "WEB-2", "id-WEB-2" and
// "Réparer le tiroir n°2". Tests rely on these exact texts.
Issue issue(int number, const IssueStatus &status, QStringList labels)
{
    Issue made;
    made.key = u"WEB-"_qs + QString::number(number);
    made.id = u"id-"_qs + made.key;
    // The accents and the degree sign matter: the branch name test expects them folded or replaced
    // by dashes.
    made.summary = u"Réparer le tiroir n°"_qs + QString::number(number);
    made.projectKey = u"WEB"_qs;
    made.status = status;
    made.labels = std::move(labels);
    made.updated = QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    return made;
}

// WEB-1 (to do, "ui"), WEB-2 (in progress, "ui" and "api"), WEB-3 (to do, assigned to Tom), with or without
// their labels.
void load(Store &store, bool labelled, bool signedIn)
{
    QList<Issue> issues{issue(1, todo, {u"ui"_qs}), issue(2, inProgress, {u"ui"_qs, u"api"_qs}),
                        issue(3, todo, {})};
    // WEB-3 is the one issue that starts with an assignee, so tests can tell an assignment that
    // was left alone from one that was removed.
    issues[2].assignee = tom;
    // Clearing the labels of all three issues leaves the store with no label to offer, which is
    // the case where the menu has no "Étiquettes" submenu.
    if (!labelled) {
        for (Issue &each : issues)
            each.labels.clear();
    }
    store.setShowCompleted(true);
    store.setIssues(issues);
    store.setPriorities({high, low});
    store.setMe(signedIn ? std::optional(ada) : std::nullopt);
}

// One entry per line: a submenu as its title followed by its entries between brackets, a separator as "—",
// a disabled entry after "!".
QString describe(const QMenu &menu)
{
    // Calls itself for submenus, so a status submenu reads "Statut[À faire|En cours]". Since
    // disabled entries get a "!", comparing with a text that has none also checks that the entries
    // are enabled.
    QStringList entries;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            entries.append(u"—"_qs);
        else if (const QMenu *submenu = action->menu())
            entries.append(action->text() + u'[' + describe(*submenu) + u']');
        else
            entries.append((action->isEnabled() ? QString() : u"!"_qs) + action->text());
    }
    return entries.join(u'|');
}

// Unlike describe(), gives a submenu by its title alone and does not mark disabled entries, so
// tests of the overall layout do not depend on the options inside.
QString topLevel(const QMenu &menu)
{
    QStringList entries;
    for (const QAction *action : menu.actions())
        entries.append(action->isSeparator() ? u"—"_qs : action->text());
    return entries.join(u'|');
}

// Matches the displayed text exactly and skips plain entries of the same title; null when no
// submenu has it.
QMenu *submenu(const QMenu &menu, const QString &title)
{
    for (const QAction *action : menu.actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// The entry at a path of titles ("Assigner/M'assigner"); fails the test when it is missing.
QAction *entry(const QMenu &menu, const QString &path)
{
    const QStringList titles = path.split(u'/');
    const QMenu *current = &menu;
    // Stops one title short of the end, because the last one names the entry itself.
    // "Assigner/M'assigner" goes down once and then looks for "M'assigner"; a path of one title
    // stays in the top menu.
    for (qsizetype depth = 0; depth + 1 < titles.size(); ++depth) {
        current = submenu(*current, titles[depth]);
        if (!current)
            return nullptr;
    }
    for (QAction *action : current->actions()) {
        if (action->text() == titles.last())
            return action;
    }
    return nullptr;
}

// The order of the members matters: the store is built on the harness, so the harness comes first,
// and the menu comes last so that it is destroyed before the store and the opener its entries were
// populated with. The constructor's body loads the issues once all four members exist.
struct Fixture
{
    explicit Fixture(bool labelled = true, bool signedIn = true) { load(store, labelled, signedIn); }

    void open(const QStringList &keys) { IssueContextMenu::populate(menu, store, keys, opener); }

    StoreHarness harness;
    Store store{harness};
    RecordingOpener opener;
    QMenu menu;
};

// What follows the field submenus when the menu is for a single key. The two adjacent literals are
// joined before the suffix applies, so this is one string.
const QString singleIssueEntries = u"Ouvrir dans une nouvelle fenêtre|Ouvrir dans Jira|—|Copier la clé|"
                                   "Copier le lien|Copier le nom de branche git"_qs;

} // namespace

class IssueContextMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. With motion on, the list glides to a focused row, and the tests
    // that read row positions could catch it part-way.
    void initTestCase() { Motion::setEnabled(false); }

    void entriesDependOnTheKeysAndWhatTheStoreKnows_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<QString>("entries");
        const QString fields = u"Statut|Priorité|Assigner|"_qs;
        QTest::newRow("one key") << QStringList{u"WEB-1"_qs} << true
                                 << fields + u"Étiquettes|—|"_qs + singleIssueEntries;
        QTest::newRow("several keys") << QStringList{u"WEB-1"_qs, u"WEB-2"_qs, u"WEB-3"_qs} << true
                                      << fields + u"Étiquettes|—|Copier les 3 clés"_qs;
        // Without known labels only the submenu goes; the separator after the fields stays.
        QTest::newRow("one key, no labels known")
            << QStringList{u"WEB-1"_qs} << false << fields + u"—|"_qs + singleIssueEntries;
        QTest::newRow("two keys, no labels known")
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << false << fields + u"—|Copier les 2 clés"_qs;
        // "Étiquettes" depends on the labels the store knows, not on those of the keys asked for:
        // OPS-9 is not in the store, yet its menu is the same as that of WEB-1.
        QTest::newRow("one key the store does not hold")
            << QStringList{u"OPS-9"_qs} << true << fields + u"Étiquettes|—|"_qs + singleIssueEntries;
    }

    void entriesDependOnTheKeysAndWhatTheStoreKnows()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, labelled);
        QFETCH(QString, entries);
        Fixture fixture(labelled);
        fixture.open(keys);
        QCOMPARE(topLevel(fixture.menu), entries);
    }

    void submenusListTheStoresOptions()
    {
        Fixture fixture;
        const QStringList keys{u"WEB-1"_qs};
        fixture.open(keys);

        QStringList statuses;
        for (const IssueStatus &status : fixture.store.statusOptions(keys))
            statuses.append(status.label());
        // Guards the next comparison: if the store offered no status, both sides would be empty
        // and would compare equal.
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(describe(*submenu(fixture.menu, u"Statut"_qs)), statuses.join(u'|'));
        // The priorities are named "High" and "Low" in the store's data, so this also checks that
        // the menu shows its own French wording for them.
        QCOMPARE(describe(*submenu(fixture.menu, u"Priorité"_qs)), u"Haute|Basse"_qs);
        QStringList people;
        for (const JiraUser &user : fixture.store.assigneeOptions(keys))
            people.append(QString(user.name).replace(u'&', u"&&"_qs));
        // A menu reads a single "&" as the mark of a shortcut letter, so a name must have it
        // doubled to be shown as written. This makes sure the list really holds such a name.
        QVERIFY(people.contains(u"Tom && Jerry"_qs));
        QCOMPARE(describe(*submenu(fixture.menu, u"Assigner"_qs)),
                 u"M'assigner|Retirer l'assignation|—|"_qs + people.join(u'|'));
        // WEB-1 only has "ui", but the labels of the other issues are offered too, in alphabetical
        // order rather than the order they were loaded in.
        QCOMPARE(describe(*submenu(fixture.menu, u"Étiquettes"_qs)), u"api|ui"_qs);
    }

    void entriesCarryTheirPictures()
    {
        Fixture fixture;
        fixture.open({u"WEB-1"_qs});
        for (const QString &path :
             {u"Statut/À faire"_qs, u"Priorité/Haute"_qs, u"Assigner/M'assigner"_qs,
              u"Assigner/Retirer l'assignation"_qs, u"Assigner/Tom && Jerry"_qs,
              u"Ouvrir dans une nouvelle fenêtre"_qs, u"Ouvrir dans Jira"_qs, u"Copier la clé"_qs,
              u"Copier le lien"_qs, u"Copier le nom de branche git"_qs}) {
            QAction *action = entry(fixture.menu, path);
            // Checked before the icon is read, so a missing entry fails with its path instead of
            // dereferencing null.
            QVERIFY2(action, qPrintable(path));
            QVERIFY2(!action->icon().isNull(), qPrintable(path));
        }
        // Label entries are the exception: they carry neither a picture nor a check mark.
        QVERIFY(entry(fixture.menu, u"Étiquettes/ui"_qs)->icon().isNull());
        QVERIFY(!entry(fixture.menu, u"Étiquettes/ui"_qs)->isCheckable());
    }

    void assigningMyselfNeedsTheSignedInUser_data()
    {
        QTest::addColumn<bool>("signedInWhenOpened");
        QTest::addColumn<bool>("signedInWhenChosen");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("assignee");
        QTest::newRow("signed in") << true << true << true << u"u-ada"_qs;
        // Offered as the menu bar offers it, whoever is signed in; without a known user it changes nothing.
        QTest::newRow("no user known") << false << false << true << u"u-tom"_qs;
        QTest::newRow("user gone before the choice") << true << false << true << u"u-tom"_qs;
    }

    void assigningMyselfNeedsTheSignedInUser()
    {
        QFETCH(bool, signedInWhenOpened);
        QFETCH(bool, signedInWhenChosen);
        QFETCH(bool, enabled);
        QFETCH(QString, assignee);
        Fixture fixture(true, signedInWhenOpened);
        fixture.open({u"WEB-3"_qs});
        QAction *me = entry(fixture.menu, u"Assigner/M'assigner"_qs);
        QCOMPARE(me->isEnabled(), enabled);

        // Changing the user between opening and choosing shows that the entry looks up who is
        // signed in when it is chosen, not when the menu is made.
        fixture.store.setMe(signedInWhenChosen ? std::optional(ada) : std::nullopt);
        // Emits the signal directly because trigger() does nothing on a disabled action; the
        // handler is thus run whatever the enabled state.
        Q_EMIT me->triggered();
        // An issue left without an assignee gives an empty id here, which matches neither expected
        // value and fails the comparison cleanly.
        QCOMPARE(fixture.store.issue(u"WEB-3"_qs)->assignee.value_or(JiraUser()).id, assignee);
        // With no known user, the store must also send nothing to the backend, not merely show the
        // old assignee.
        QCOMPARE(fixture.harness.backend->operations().contains(u"assign"_qs), signedInWhenChosen);
    }

    void fieldEntriesActOnEveryKey()
    {
        Fixture fixture;
        const QStringList keys{u"WEB-1"_qs, u"WEB-2"_qs, u"WEB-3"_qs};
        fixture.open(keys);

        // The three choices come from one menu populated before the first of them, so its entries
        // have to keep working on the same keys while the store changes under them.
        entry(fixture.menu, u"Statut/"_qs + inProgress.label())->trigger();
        entry(fixture.menu, u"Priorité/Basse"_qs)->trigger();
        entry(fixture.menu, u"Assigner/Retirer l'assignation"_qs)->trigger();
        for (const QString &key : keys) {
            const Issue shown = *fixture.store.issue(key);
            // WEB-2 was in progress from the start and WEB-3 alone had an assignee, so the keys
            // reach the same result from different states.
            QCOMPARE(shown.status.groupKey(), inProgress.groupKey());
            QCOMPARE(shown.priority, std::optional(low));
            QVERIFY(!shown.assignee);
        }
    }

    void aLabelAllIssuesHaveIsRemovedElseAdded_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("labelsAfter");
        // WEB-1 goes from "ui" to no label, joined as an empty text, and WEB-2 from "ui,api" to
        // "api".
        QTest::newRow("all have it") << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << u"ui"_qs
                                     << QStringList{u""_qs, u"api"_qs};
        // Only WEB-2 has "api", so the choice adds it: WEB-1 becomes "ui,api", and WEB-2 keeps a
        // single "api" rather than getting a second one.
        QTest::newRow("some have it")
            << QStringList{u"WEB-1"_qs, u"WEB-2"_qs} << u"api"_qs << QStringList{u"ui,api"_qs, u"ui,api"_qs};
    }

    void aLabelAllIssuesHaveIsRemovedElseAdded()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, label);
        QFETCH(QStringList, labelsAfter);
        Fixture fixture;
        fixture.open(keys);
        entry(fixture.menu, u"Étiquettes/"_qs + label)->trigger();
        QStringList shown;
        for (const QString &key : keys)
            shown.append(fixture.store.issue(key)->labels.join(u','));
        QCOMPARE(shown, labelsAfter);
    }

    void copyEntriesPutTheirTextOnTheClipboard_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QString>("toast");
        // The keys are given out of order to show that the copied text is sorted and not in the
        // order of the selection.
        QTest::newRow("keys, sorted")
            << QStringList{u"WEB-3"_qs, u"WEB-1"_qs, u"WEB-2"_qs} << u"Copier les 3 clés"_qs
            << QStringList{u"WEB-1, WEB-2, WEB-3"_qs} << u"Clés copié"_qs;
        QTest::newRow("key") << QStringList{u"WEB-2"_qs} << u"Copier la clé"_qs << QStringList{u"WEB-2"_qs}
                             << u"Clé WEB-2 copié"_qs;
        QTest::newRow("link") << QStringList{u"WEB-2"_qs} << u"Copier le lien"_qs
                              << QStringList{u"https://exemple.atlassian.net/browse/WEB-2"_qs}
                              << u"Lien copié"_qs;
        // "Réparer le tiroir n°2" becomes "reparer-le-tiroir-n-2": lower case, accents dropped,
        // and the spaces and the degree sign turned into dashes.
        QTest::newRow("branch") << QStringList{u"WEB-2"_qs} << u"Copier le nom de branche git"_qs
                                << QStringList{u"feature/WEB-2-reparer-le-tiroir-n-2"_qs}
                                << u"Nom de branche copié"_qs;
        // The branch name needs the issue's summary, so for a key the store does not hold nothing
        // is copied and no toast appears. The entry is still there to be chosen.
        QTest::newRow("branch of an issue not held")
            << QStringList{u"OPS-9"_qs} << u"Copier le nom de branche git"_qs << QStringList{} << QString();
    }

    void copyEntriesPutTheirTextOnTheClipboard()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, title);
        QFETCH(QStringList, copied);
        QFETCH(QString, toast);
        Fixture fixture;
        fixture.harness.backend->setBrowseURL(u"WEB-2"_qs,
                                              QUrl(u"https://exemple.atlassian.net/browse/WEB-2"_qs));
        fixture.open(keys);
        entry(fixture.menu, title)->trigger();
        // Compares the whole list of copied texts, so copying twice fails as well as copying the
        // wrong text.
        QCOMPARE(fixture.harness.copied, copied);
        QCOMPARE(fixture.store.toasts().isEmpty(), toast.isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(fixture.store.toasts().last().message, toast);
    }

    // A secondary click on a row of the issues screen opens the menu for the row's context: every checked
    // issue when the row is checked, else the row alone.
    void rowsOfTheIssuesScreenOpenTheMenuForTheirContext_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("lastEntry");
        // WEB-1 and WEB-2 are checked by the test. The last entry tells the two contexts apart: it
        // counts the keys when the menu covers both, and is the branch name when it covers one
        // issue.
        QTest::newRow("checked row") << u"WEB-2"_qs << u"Copier les 2 clés"_qs;
        QTest::newRow("unchecked row") << u"WEB-3"_qs << u"Copier le nom de branche git"_qs;
    }

    void rowsOfTheIssuesScreenOpenTheMenuForTheirContext()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, lastEntry);
        Fixture fixture;
        fixture.store.setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        IssuesView view(fixture.store, fixture.opener);
        view.resize(900, 500);
        view.show();
        // Row rectangles are read from the view just below, so it has to be laid out and on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        IssueListView &list = view.list();
        const QRect row = list.visualRect(list.listModel().index(list.listModel().rowOf(clicked)));

        QString shown;
        // Has to be set before the event is sent: the menu runs its own event loop while the event
        // is handled, and the timer fires inside it to read the menu and close it. Without the
        // close, sendEvent() would not return.
        QTimer::singleShot(0, &view, [&shown] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = topLevel(*menu);
                menu->close();
            }
        });
        // Sent to the viewport because visualRect() answers in the viewport's coordinates; the
        // global position is the same point on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(),
                                list.viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(list.viewport(), &event);
        QVERIFY(shown.startsWith(u"Statut|Priorité|Assigner|Étiquettes|—|"_qs));
        QVERIFY2(shown.endsWith(lastEntry), qPrintable(shown));
    }

    // The Menu key (which the desktop delivers as a context menu asked from the keyboard) and Maj+F10 open
    // the menu of the focused issue's context from the list the keyboard is on, wherever the pointer is.
    void theKeyboardOpensTheFocusedIssuesMenu_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("lastEntry");
        for (const bool menuKey : {true, false}) {
            const char *key = menuKey ? "Menu key" : "Maj+F10";
            QTest::addRow("%s, checked row", key) << menuKey << u"WEB-2"_qs << u"Copier les 2 clés"_qs;
            QTest::addRow("%s, unchecked row", key)
                << menuKey << u"WEB-3"_qs << u"Copier le nom de branche git"_qs;
            // An empty text stands for no focus at all, and for no menu expected.
            QTest::addRow("%s, no focused issue", key) << menuKey << QString() << QString();
        }
    }

    void theKeyboardOpensTheFocusedIssuesMenu()
    {
        QFETCH(bool, menuKey);
        QFETCH(QString, focused);
        QFETCH(QString, lastEntry);
        Fixture fixture;
        fixture.store.setChecked({u"WEB-1"_qs, u"WEB-2"_qs});
        fixture.store.setFocusedKey(focused.isEmpty() ? std::nullopt : std::optional(focused));
        IssuesView view(fixture.store, fixture.opener);
        view.resize(900, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        IssueListView &list = view.list();
        list.setFocus(Qt::TabFocusReason);

        QString shown;
        QPoint at;
        // The position is taken before closing, while the popup is still there. Having the view as
        // context cancels the timer if it has not fired when the view is destroyed, as can happen
        // when no menu opens.
        QTimer::singleShot(0, &view, [&shown, &at] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = topLevel(*menu);
                at = menu->pos();
                menu->close();
            }
        });
        if (menuKey) {
            // Far from every row: the pointer has nothing to do with the keyboard's menu.
            const QPoint corner(list.width() - 1, list.height() - 1);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, corner, list.mapToGlobal(corner));
            // Goes to the list itself, which has the keyboard focus, and not to its viewport as
            // the pointer's request does in the test above.
            QApplication::sendEvent(&list, &event);
        } else {
            QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        }
        // Without a focused issue there is no row to measure, so the test ends once it is sure
        // that no menu was opened.
        if (focused.isEmpty()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown));
            return;
        }
        QVERIFY2(shown.endsWith(lastEntry), qPrintable(shown));
        // The menu stands by the focused row.
        const QRect row = list.visualRect(list.listModel().index(list.listModel().rowOf(focused)));
        // The menu's position is in screen coordinates and the row's in the viewport's, so the row
        // is moved to the screen before they are compared.
        const QRect rowOnScreen(list.viewport()->mapToGlobal(row.topLeft()), row.size());
        QVERIFY2(rowOnScreen.contains(at), qPrintable(u"%1,%2"_qs.arg(at.x()).arg(at.y())));
    }

    void openEntriesOpenTheIssueAlone()
    {
        Fixture fixture;
        const QUrl page(u"https://exemple.atlassian.net/browse/WEB-2"_qs);
        fixture.harness.backend->setBrowseURL(u"WEB-2"_qs, page);
        fixture.open({u"WEB-2"_qs});
        entry(fixture.menu, u"Ouvrir dans une nouvelle fenêtre"_qs)->trigger();
        entry(fixture.menu, u"Ouvrir dans Jira"_qs)->trigger();
        // The two entries take different ways out: the new window goes through the opener with the
        // key, the Jira page through the harness with the address the backend gave. Comparing
        // whole lists checks that each happened exactly once.
        QCOMPARE(fixture.opener.issues, QStringList{u"WEB-2"_qs});
        QCOMPARE(fixture.harness.opened, QList<QUrl>{page});
    }
};

// Provides main() with the application object that widgets need. The moc output is included below
// because the test class, with its Q_OBJECT, is declared in this source and not in a header.
QTEST_MAIN(IssueContextMenuTest)
#include "tst_issuecontextmenu.moc"
