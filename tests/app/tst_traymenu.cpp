/*
 * Checks the tray menu by building it from a store in a known state, then comparing its entries,
 * as text lines, with an expected list. Entries are found by their text and triggered, and the
 * effect is read back from the store, the recording opener or the fake backend. Most tests call
 * TrayMenuBuilder directly on a local QMenu. The last two go through TrayController, to check that
 * its menu follows store changes and that it controls whether closing the last window quits.
 */
#include "app/TrayController.h"
#include "app/TrayMenuBuilder.h"
#include "store/AppStore.h"
#include "support/MenuLines.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/StatusIcon.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

namespace {

const IssueStatus inProgress("3", "En cours", "indeterminate");
const IssueStatus toDo("1", "À faire", "new");

QList<Issue> openIssues(int count, const QString &summary = QStringLiteral("Corriger la connexion"))
{
    QList<Issue> issues;
    for (int n = 1; n <= count; ++n) {
        Issue issue;
        issue.id = QString::number(n);
        issue.key = QStringLiteral("KX-%1").arg(n);
        issue.summary = summary;
        // Odd numbers are in progress and even ones to do, so KX-1 and KX-2 differ and
        // neighbouring rows don't share a status.
        issue.status = n % 2 ? inProgress : toDo;
        issues.append(issue);
    }
    return issues;
}

// The whole menu outside the ready phase, and the tail of the ready one. The leading "---" is
// expected even when nothing stands above it.
const QStringList always{"---", "Ouvrir Kestrelux", "Quitter"};
const QStringList sessionActions{"---", "Nouveau ticket…", "Actualiser"};

// The heading takes index 0, so KX-n sits at index n and a count of 12 gives 13 lines. The text
// matches only issues made with the default summary of openIssues().
QStringList issueLines(int count)
{
    QStringList lines{"(Mes tickets ouverts)"};
    for (int n = 1; n <= count; ++n)
        lines.append(QStringLiteral("KX-%1  Corriger la connexion").arg(n));
    return lines;
}

} // namespace

class TrayMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMenuFollowsThePhaseAndTheOpenIssues_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<QList<Issue>>("issues");
        QTest::addColumn<QStringList>("entries");
        // Two issues are in the store here and in the next row, so their absence shows that the
        // phase hides them.
        QTest::newRow("launching") << AppStore::Phase::launching << openIssues(2) << always;
        QTest::newRow("signed out") << AppStore::Phase::signedOut << openIssues(2) << always;
        QTest::newRow("no open issue") << AppStore::Phase::ready << QList<Issue>()
                                       << (QStringList{"(Aucun ticket ouvert)"} + sessionActions + always);
        QTest::newRow("one open issue")
            << AppStore::Phase::ready << openIssues(1) << (issueLines(1) + sessionActions + always);
        QTest::newRow("twelve") << AppStore::Phase::ready << openIssues(12)
                                << (issueLines(12) + sessionActions + always);
        // KX-13 must be left out without any extra line in its place.
        QTest::newRow("thirteen: the first twelve")
            << AppStore::Phase::ready << openIssues(13) << (issueLines(12) + sessionActions + always);
        // In a menu text a single & marks a mnemonic and a tab starts the shortcut column, so
        // "R&D\tbudget\nQ3" must come out as "R&&D budget Q3". The tags stay as literal text.
        QTest::newRow("outside text")
            << AppStore::Phase::ready << openIssues(1, QStringLiteral("R&D\tbudget\nQ3 <b>gras</b>"))
            << (QStringList{"(Mes tickets ouverts)", "KX-1  R&&D budget Q3 <b>gras</b>"} + sessionActions +
                always);
    }
    void theMenuFollowsThePhaseAndTheOpenIssues()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(QList<Issue>, issues);
        QFETCH(QStringList, entries);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setPhase(phase);
        store.setMyOpenIssues(issues);
        RecordingOpener opener;
        QMenu menu;

        TrayMenuBuilder::build(menu, store, opener);

        QCOMPARE(MenuLines::describe(menu), entries);
        QCOMPARE(MenuLines::item(menu, "Quitter")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // Each issue shows its status's menu picture.
        for (const Issue &issue : issues.mid(0, TrayMenuBuilder::issueLimit)) {
            // In the other phases the issues have no rows, so the index below would land on
            // unrelated entries.
            if (phase != AppStore::Phase::ready)
                break;
            // The 1 skips the heading: KX-1 has index 0 and is action 1, KX-12 has index 11 and is
            // action 12.
            const QAction *row = menu.actions().at(1 + issues.indexOf(issue));
            QVERIFY(!row->icon().isNull());
            // Equal cache keys mean shared icon data, so this needs menuImage() to return the same
            // icon again for a status. Two identical pictures painted separately would fail.
            QCOMPARE(row->icon().cacheKey(), StatusIcon::menuImage(issue.status).cacheKey());
        }
    }

    void anIssueOpensItsOwnWindow()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setMyOpenIssues(openIssues(3));
        RecordingOpener opener;
        QMenu menu;
        TrayMenuBuilder::build(menu, store, opener);

        MenuLines::item(menu, "KX-2  Corriger la connexion")->trigger();

        QCOMPARE(opener.issues, QStringList{"KX-2"});
        QCOMPARE(opener.mainShown, 0);
    }

    void newIssueBringsTheMainWindowThenOpensTheSheet()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setScope(IssueScope::project("KX", ProjectView::all));
        RecordingOpener opener;
        QMenu menu;
        TrayMenuBuilder::build(menu, store, opener);
        // Stays at -1 if the signal never comes. A 0 would mean that the sheet was asked for
        // before the main window was shown.
        int shownBeforeSheet = -1;
        connect(&store, &AppStore::isCreatingChanged, this, [&] { shownBeforeSheet = opener.mainShown; });

        MenuLines::item(menu, "Nouveau ticket…")->trigger();

        QCOMPARE(shownBeforeSheet, 1);
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), std::optional<QString>("KX"));
    }

    void refreshReloadsOnlyTheOpenIssues()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        // A scope other than myIssues(), so the checks below can tell that refreshing leaves the
        // main list's scope alone.
        store.setScope(IssueScope::recent());
        RecordingOpener opener;
        QMenu menu;
        TrayMenuBuilder::build(menu, store, opener);
        harness.backend->willAnswer("issues", openIssues(2));

        MenuLines::item(menu, "Actualiser")->trigger();
        // The answer arrives through the event loop, so the test has to wait before it looks at
        // the calls.
        QTRY_COMPARE(store.myOpenIssues().size(), 2);

        QCOMPARE(harness.backend->operations(), QStringList{"issues"});
        QCOMPARE(harness.backend->calls().first().arguments.first().value<IssueScope>(),
                 IssueScope::myIssues());
        QCOMPARE(store.scope(), IssueScope::recent());
        QVERIFY(store.issues().isEmpty());
    }

    void openKestreluxBringsTheMainWindow()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        RecordingOpener opener;
        QMenu menu;
        TrayMenuBuilder::build(menu, *store, opener);

        MenuLines::item(menu, "Ouvrir Kestrelux")->trigger();

        QCOMPARE(opener.mainShown, 1);
    }

    void theTraysMenuIsRebuiltOnChange()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        RecordingOpener opener;
        TrayController tray(store, opener);
        QCOMPARE(MenuLines::describe(*tray.menu()),
                 QStringList{"(Aucun ticket ouvert)"} + sessionActions + always);

        store.setMyOpenIssues(openIssues(1));
        QCOMPARE(MenuLines::describe(*tray.menu()), issueLines(1) + sessionActions + always);

        // A status that changes shows its new picture.
        QList<Issue> done = openIssues(1);
        // Key and summary stay the same, so the text lines can't reveal this change; only the icon
        // does.
        done[0].status = IssueStatus("5", "Terminé", "done");
        store.setMyOpenIssues(done);
        QCOMPARE(tray.menu()->actions().at(1)->icon().cacheKey(),
                 StatusIcon::menuImage(done[0].status).cacheKey());

        // The issue is still in the store, so the phase alone must empty the list.
        store.setPhase(AppStore::Phase::signedOut);
        QCOMPARE(MenuLines::describe(*tray.menu()), always);
    }

    void closingTheLastWindowQuitsOnlyWithoutATray()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        RecordingOpener opener;
        QVERIFY(QApplication::quitOnLastWindowClosed());
        {
            // The flag belongs to the whole application: the controller clears it while it lives,
            // and its destruction at the end of this block must set it back.
            TrayController tray(store, opener);
            QVERIFY(!QApplication::quitOnLastWindowClosed());
        }
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }
};

QTEST_MAIN(TrayMenuTest)
#include "tst_traymenu.moc"
