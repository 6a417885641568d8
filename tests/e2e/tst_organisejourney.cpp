/*
 * Drives one running demo app with pointer and keyboard input, then checks the store, the list
 * model, the saved defaults and the clipboard. The app is started once and shared by the test
 * slots, which Qt Test runs in the order they are declared, so state carries over. The first slot
 * needs the initial status grouping and leaves the list grouped by priority, which is the list the
 * later slots fold and click. The last slot moves the store to an activity scope. Effects of input
 * arrive through the event loop, so checks that follow it mostly poll instead of comparing at
 * once.
 */
#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/components/Popover.h"
#include "views/issues/ActivityHeader.h"
#include "views/issues/DisplayOptionsButton.h"
#include "views/issues/DisplayOptionsView.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace JourneySteps;

// Arranging the demo's list and copying from it: the grouping from the display options, a group folded and
// unfolded from its header, the branch name and the link from the palette, the activity recap from its
// header. Every step is the X server's input; the clipboard is the X server's own.
class OrganiseJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    // Null until initTestCase fills it. The helpers below dereference it unchecked, which holds
    // because Qt Test skips the test slots when initTestCase fails.
    std::unique_ptr<AppUnderTest> m_app;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }

    // The titles of the group headers the list shows, in order.
    QStringList headerTitles()
    {
        QStringList titles;
        // Headers and issues share one row numbering in this model, so each row's kind is tested
        // before its group title is taken.
        IssueListModel *rows = issueRows(root());
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->kind(row) == IssueListModel::RowKind::header)
                titles.append(rows->group(row).title);
        return titles;
    }

    // Runs a command of the palette found by its title (on the focused issue, when it acts on one).
    bool runFromThePalette(const QString &title, const QString &id)
    {
        CommandPalette *palette = openPalette(m_input, root(), Qt::CTRL | Qt::Key_K);
        if (!palette)
            return false;
        m_input.type(title);
        // Return is pressed without moving the selection, so the wanted command must first head
        // the results. Pressing while they still reflect part of the title could run another
        // command.
        if (!QTest::qWaitFor([&] {
                return !palette->model().rows().isEmpty() && palette->model().rows().constFirst().id == id;
            }))
            return false;
        m_input.press(Qt::Key_Return);
        // True means the palette is gone, not that the command has finished. Callers poll for the
        // command's own effect.
        return QTest::qWaitFor([this] { return !root()->commandPalette(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = startInRememberedDemo(m_input);
        QVERIFY(m_app);
    }

    void groupByPriorityFromTheDisplayOptions()
    {
        QCOMPARE(store().grouping(), Grouping::status);
        const QStringList byStatus = headerTitles();
        QVERIFY(!byStatus.isEmpty());

        auto *button = root()->findChild<DisplayOptionsButton *>();
        QVERIFY(button);
        m_input.click(button);
        // The options view is looked up inside the popover, so the popover has to exist and be
        // visible first.
        QTRY_VERIFY(button->popover() && button->popover()->isVisible());
        auto *options = button->popover()->findChild<DisplayOptionsView *>();
        QVERIFY(options);
        QComboBox &picker = options->groupingPicker();
        m_input.click(&picker);
        QTRY_VERIFY(picker.view()->isVisible());
        const int entry = picker.findText(label(Grouping::priority));
        QVERIFY(entry >= 0);
        QAbstractItemView *entries = picker.view();
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view around it.
        m_input.click(entries->viewport(), entries->visualRect(entries->model()->index(entry, 0)).center());
        QTRY_COMPARE(store().grouping(), Grouping::priority);
        QTRY_VERIFY(!picker.view()->isVisible());
        // The choice must reach the stored defaults as well as the store in memory.
        QCOMPARE(m_app->defaults().string(u"grouping"_qs), std::optional(u"priority"_qs));

        // The list's headers are the priorities now, each over issues of its priority.
        QTRY_VERIFY(headerTitles() != byStatus);
        IssueListModel *rows = issueRows(root());
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->kind(row) != IssueListModel::RowKind::header)
                continue;
            // get_if gives null for a group of another kind, and the failure then names that group
            // by its title.
            const auto *priority = std::get_if<IssueGroup::Priority>(&rows->group(row).kind);
            QVERIFY2(priority, qPrintable(rows->group(row).title));
            // An issue without a priority counts as level none, so it belongs under the header of
            // that level.
            for (const Issue &issue : rows->group(row).issues)
                QCOMPARE(issue.priority ? issue.priority->level : PriorityLevel::none, priority->level);
        }
        // An open popover could take the clicks of the next slot, so it is closed and its
        // disappearance awaited.
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!button->popover());
    }

    void foldAGroupFromItsHeaderAndUnfoldIt()
    {
        IssueListView *list = issueList(root());
        IssueListModel *rows = issueRows(root());
        // One group is folded and a second is needed to show that its rows stay.
        QVERIFY(rows->groupCount() >= 2);
        // Copied before the fold, so the id and issues remain at hand once the model has dropped
        // the rows.
        const IssueGroup group = rows->group(rows->headerRow(0));
        QVERIFY(!group.issues.isEmpty());
        const QStringList all = store().flatVisibleKeys();
        const QString inside = group.issues.at(0).key;
        QVERIFY(all.contains(inside));

        // The header's title side: its far end holds the button that adds an issue.
        const auto headerPoint = [&] {
            // Worked out anew at each call, since folding can change the layout. A header starting
            // at x 0 and 400 wide is clicked at x 100.
            const QRect header = list->visualRect(rows->index(rows->headerRow(0)));
            return QPoint(header.left() + header.width() / 4, header.center().y());
        };
        list->scrollToTop();
        m_input.click(list->viewport(), headerPoint());
        QTRY_VERIFY(store().collapsedGroups().contains(group.id));
        QTRY_COMPARE(rows->rowOf(inside), -1);
        QVERIFY(rows->isCollapsed(group.id));
        for (const Issue &issue : group.issues)
            QVERIFY2(!store().flatVisibleKeys().contains(issue.key), qPrintable(issue.key));
        // With 20 visible keys and 6 issues in the folded group, 14 must remain, so nothing else
        // was hidden.
        QCOMPARE(store().flatVisibleKeys().size(), all.size() - group.issues.size());
        // The other groups keep their rows.
        const QString outside = rows->group(rows->headerRow(1)).issues.at(0).key;
        QVERIFY(rows->rowOf(outside) >= 0);

        m_input.click(list->viewport(), headerPoint());
        QTRY_VERIFY(!store().collapsedGroups().contains(group.id));
        QTRY_VERIFY(rows->rowOf(inside) >= 0);
        // Compares the whole list, so unfolding must restore the order as well as the keys.
        QCOMPARE(store().flatVisibleKeys(), all);
    }

    void copyTheBranchNameAndTheLinkFromThePalette()
    {
        const QString key = store().flatVisibleKeys().constFirst();
        QVERIFY(clickRow(m_input, root(), key));
        // The copy commands act on the focused issue, so focus must have settled before the
        // palette opens.
        QTRY_COMPARE(store().focusedKey(), std::optional(key));

        // Emptied so that text left from earlier cannot satisfy the comparison below.
        QGuiApplication::clipboard()->clear();
        QVERIFY(runFromThePalette(u"Copier le nom de branche git"_qs, u"copy-branch"_qs));
        const QString branch = store().issue(key)->branchName();
        QVERIFY(branch.startsWith(u"feature/"_qs + key));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), branch);
        QTRY_VERIFY(lastToast(root()));
        QCOMPARE(lastToast(root())->toast().message, u"Nom de branche copié"_qs);

        QVERIFY(runFromThePalette(u"Copier le lien"_qs, u"copy-link"_qs));
        // The clipboard still holds the branch name until the link replaces it, hence the wait.
        // Only the ending is compared, which leaves the site's address free.
        QTRY_VERIFY2(QGuiApplication::clipboard()->text().endsWith(u"/browse/"_qs + key),
                     qPrintable(QGuiApplication::clipboard()->text()));
        QVERIFY(QUrl(QGuiApplication::clipboard()->text()).isValid());
    }

    void copyTheActivityRecapFromItsHeader()
    {
        // This week's activity, chosen from the palette (the sidebar's rows are journeyed with a project).
        QVERIFY(runFromThePalette(u"Activité · Cette semaine"_qs, u"go-this-week"_qs));
        QTRY_VERIFY(std::holds_alternative<IssueScope::Activity>(store().scope().value));
        QTRY_VERIFY(!store().isLoading());
        // The summary read below is the reference for the recap, so loading must be over before it
        // is taken.
        QVERIFY(StoreHarness::waitUntilIdle(store()));

        auto *header = root()->findChild<ActivityHeader *>();
        QVERIFY(header);
        QTRY_VERIFY(header->isVisible() && header->recapButton().isVisible());
        const ActivitySummary summary = store().activitySummary();
        // With all three lists empty, the loop over the recap's lines would pass without checking
        // anything.
        QVERIFY(!summary.done.isEmpty() || !summary.advanced.isEmpty() || !summary.created.isEmpty());

        QGuiApplication::clipboard()->clear();
        m_input.click(&header->recapButton());
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString recap = QGuiApplication::clipboard()->text();
        const QStringList lines = recap.split(u'\n');
        // A Markdown heading naming the period, then one line per issue of each counter.
        QVERIFY2(lines.constFirst().startsWith(u"## "_qs + header->titleLabel().text()), qPrintable(recap));
        QVERIFY(lines.constFirst().endsWith(header->rangeLabel().text()));
        for (const QList<Issue> *part : {&summary.done, &summary.advanced, &summary.created})
            for (const Issue &issue : *part)
                QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                                     [&](const QString &line) {
                                         // Only the start of the line is fixed, so more may follow
                                         // the summary. An issue present in two lists is satisfied
                                         // by a single line, as lines are not counted.
                                         return line.startsWith(u"- "_qs + issue.key + u' ' + issue.summary);
                                     }),
                         qPrintable(issue.key + u"\n"_qs + recap));
        QTRY_VERIFY(lastToast(root()));
        QCOMPARE(lastToast(root())->toast().message, u"Récap copié"_qs);
    }
};

QTEST_MAIN(OrganiseJourneyTest)
#include "tst_organisejourney.moc"
