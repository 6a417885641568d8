/*
 * Exercises the issue detail as a user meets it: loading, editing the title, laying out the
 * properties, following the breadcrumb, dropping files and living in the inspector or a window of
 * its own. DetailOnStore puts a view on a session whose backend holds its calls, so a test decides
 * when a load is answered or failed and what is on screen meanwhile. Actions go in as clicks, keys
 * or hand-made events; results are read from the widgets, the store and the backend's record of
 * calls. Loading starts with show(), so tests about loading or focus call it first.
 */
#include "services/JiraError.h"
#include "support/UpdaterFixture.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/PropertyChip.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/DetailContext.h"
#include "views/detail/DropOverlay.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/detail/PropertiesBar.h"
#include "views/detail/TitleEditor.h"
#include "views/shell/MainView.h"
#include "views/theme/Motion.h"

#include "support/NodeFixture.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus doing(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);

// The list form of an issue: hasDetails is not set here, and tests needing the full form set it
// themselves. The project key is what precedes the first hyphen, so WEB-1 gives WEB, and the id
// becomes id-WEB-1.
Issue listed(const QString &key, const QString &summary = u"Réparer la connexion"_qs)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = summary;
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = todo;
    return issue;
}

// A detail of WEB-1 (listed) in a shown window, on a ready session of the scripted backend.
struct DetailOnStore
{
    // Declared in order of dependence. Destruction runs backwards, so the window and the detail
    // inside it go before the opener, the store and the harness they use.
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    IssueDetailView *detail = nullptr;
    QLineEdit *elsewhere = nullptr;

    // The key need not be among the issues: an empty list gives a view of an issue the store does
    // not know yet.
    explicit DetailOnStore(QList<Issue> issues = {listed(u"WEB-1"_qs)}, const QString &key = u"WEB-1"_qs,
                           bool inWindow = false)
    {
        // Filled before the view is built, so the view finds a listed issue from its first moment.
        store.setIssues(std::move(issues));
        detail = new IssueDetailView(store, opener, key, inWindow, window.get());
        elsewhere = new QLineEdit(window.get());
        // Below the detail, which ends at 680 in a window 740 high, so this field can take the
        // focus from the title without covering anything.
        elsewhere->move(0, 700);
        detail->resize(600, 680);
        window->resize(600, 740);
    }

    bool show()
    {
        window->show();
        // Keyboard focus goes to widgets of the active window, so the tests that check hasFocus()
        // depend on this.
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The detail load this view started, still held by the backend.
    int heldLoad() const
    {
        // The numbers are positions in the backend's list of calls. The last one is taken so that
        // a retry, not an earlier load, gets the answer; -1 means that nothing is held.
        const QList<int> held = harness.backend->held(u"issue"_qs);
        return held.isEmpty() ? -1 : held.last();
    }
};

} // namespace

class IssueDetailViewTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // The column "before" is the body while the load is held, "after" the body once the outcome is
    // applied. Both are stored as int, which needs no metatype registration for the enum.
    void bodyFollowsTheStore_data()
    {
        QTest::addColumn<bool>("isListed");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        using Body = IssueDetailView::Body;
        QTest::newRow("listed, load answers")
            << true << u"answer"_qs << int(Body::content) << int(Body::content);
        // A failure does not take away what the list already gave: the error body is for an issue
        // with nothing to show.
        QTest::newRow("listed, load fails: the list form stays")
            << true << u"fail"_qs << int(Body::content) << int(Body::content);
        QTest::newRow("unknown, load answers")
            << false << u"answer"_qs << int(Body::loading) << int(Body::content);
        QTest::newRow("unknown, load fails")
            << false << u"fail"_qs << int(Body::loading) << int(Body::unavailable);
        QTest::newRow("unknown, still loading")
            << false << u"none"_qs << int(Body::loading) << int(Body::loading);
    }

    void bodyFollowsTheStore()
    {
        QFETCH(bool, isListed);
        QFETCH(QString, outcome);
        QFETCH(int, before);
        QFETCH(int, after);
        DetailOnStore fixture(isListed ? QList<Issue>{listed(u"WEB-1"_qs)} : QList<Issue>{});
        // Building the view asks for nothing, so a detail that is never shown costs no request.
        QCOMPARE(fixture.harness.backend->held(u"issue"_qs).size(), 0);
        QVERIFY(fixture.show());
        // Shown: the load starts, once.
        QTRY_COMPARE(fixture.harness.backend->held(u"issue"_qs).size(), 1);
        QCOMPARE(int(fixture.detail->body()), before);
        // The list form already has a place for the description, but the attachments stay hidden
        // until the details have come.
        if (isListed) {
            QVERIFY(fixture.detail->findChild<QWidget *>(u"description-WEB-1"_qs));
            QVERIFY(fixture.detail->findChild<QWidget *>(u"attachmentsSection"_qs)->isHidden());
        }
        // A different summary from the listed one, so the title can prove that the answer was
        // taken in.
        Issue full = listed(u"WEB-1"_qs, u"Réparer la connexion SSO"_qs);
        full.hasDetails = true;
        // The outcome "none" matches neither branch and leaves the load held, which keeps the
        // loading body on screen.
        if (outcome == u"answer"_qs)
            fixture.harness.backend->answer(fixture.heldLoad(), full);
        else if (outcome == u"fail"_qs)
            fixture.harness.backend->fail(fixture.heldLoad(), JiraError::http(404, u"Ticket introuvable"_qs));
        QTRY_COMPARE(int(fixture.detail->body()), after);
        if (after == int(IssueDetailView::Body::unavailable)) {
            ContentUnavailableWidget *error = fixture.detail->unavailable();
            QCOMPARE(error->title(), u"Ticket indisponible"_qs);
            // The view shows the message the store keeps for this key, so the expected text is
            // read from there.
            QCOMPARE(error->description(), fixture.store.detailErrors().value(u"WEB-1"_qs));
            QCOMPARE(error->buttonText(), u"Réessayer"_qs);
            // A successful retry shows the detail.
            Q_EMIT error->buttonClicked();
            // The failed load is no longer held, so a count of 1 means the retry has been sent and
            // heldLoad() points at it.
            QTRY_COMPARE(fixture.harness.backend->held(u"issue"_qs).size(), 1);
            fixture.harness.backend->answer(fixture.heldLoad(), full);
            QTRY_COMPARE(fixture.detail->body(), IssueDetailView::Body::content);
        }
        if (outcome == u"answer"_qs) {
            // The full issue replaces the list form; the title follows, as nobody edits it.
            QTRY_COMPARE(fixture.detail->titleEditor()->toPlainText(), full.summary);
            QVERIFY(!fixture.detail->findChild<QWidget *>(u"attachmentsSection"_qs)->isHidden());
        }
        // Counts all the loads ever sent, answered or not: one for a showing, and a second where
        // the retry button was used. A store update that set off another load would show up here.
        QCOMPARE(fixture.harness.backend->operations().count(u"issue"_qs),
                 after == int(IssueDetailView::Body::unavailable) ? 2 : 1);
    }

    void aLateAnswerNeverReachesADeletedView()
    {
        DetailOnStore fixture(QList<Issue>{});
        QVERIFY(fixture.show());
        QTRY_COMPARE(fixture.harness.backend->held(u"issue"_qs).size(), 1);
        // Deleted with its load still held. From here on the fixture's detail pointer dangles, so
        // the rest of the test goes through the harness and the store.
        delete fixture.detail;
        fixture.harness.backend->answer(fixture.heldLoad(), listed(u"WEB-1"_qs));
        // The answer still counts for the store, which owns the result of the load; the view was
        // just the one that asked.
        QTRY_VERIFY(fixture.store.issue(u"WEB-1"_qs).has_value());
    }

    void toolbarAndHeaderDependOnThePlace()
    {
        // The inspector offers a new window and a close button. A detail already in its own window
        // has neither, as the window frame closes it.
        for (const bool inWindow : {false, true}) {
            DetailOnStore fixture({listed(u"WEB-1"_qs)}, u"WEB-1"_qs, inWindow);
            QStringList titles;
            for (QToolButton *button : fixture.detail->toolbarButtons())
                titles.append(button->text());
            QStringList expected{u"Copier le nom de branche"_qs, u"Copier le lien"_qs,
                                 u"Ouvrir dans Jira"_qs};
            if (!inWindow)
                expected.append(u"Nouvelle fenêtre"_qs);
            QCOMPARE(titles, expected);
            QCOMPARE(fixture.detail->closeButton() != nullptr, !inWindow);
        }
        DetailOnStore fixture;
        // The focus and the inspector are set apart on the same key, so that closing can be seen
        // to clear one and leave the other.
        fixture.store.setFocusedKey(u"WEB-1"_qs);
        fixture.store.setInspectorKey(u"WEB-1"_qs);
        // Relies on the order checked above: in the inspector the last button opens a new window,
        // and the first copies the branch name.
        fixture.detail->toolbarButtons().last()->click();
        QCOMPARE(fixture.opener.issues, QStringList{u"WEB-1"_qs});
        fixture.detail->toolbarButtons().first()->click();
        QCOMPARE(fixture.harness.copied.last(), listed(u"WEB-1"_qs).branchName());
        // Closing leaves the focus as it was.
        fixture.detail->closeButton()->click();
        QCOMPARE(fixture.store.inspectorKey(), std::nullopt);
        QCOMPARE(fixture.store.focusedKey(), std::optional<QString>(u"WEB-1"_qs));
    }

    void storeUpdatesLeaveTheTitleBeingEdited()
    {
        DetailOnStore fixture;
        QVERIFY(fixture.show());
        TitleEditor *title = fixture.detail->titleEditor();
        title->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(title->hasFocus());
        // With all the text selected, the first key typed replaces the old title instead of adding
        // to it.
        title->selectAll();
        QTest::keyClicks(title, u"Mon titre"_qs);
        // Changes two fields at once: the summary must stay out of the field being edited, while
        // the status must still reach its chip.
        Issue changed = listed(u"WEB-1"_qs, u"Renommé ailleurs"_qs);
        changed.status = doing;
        fixture.store.setIssues({changed});
        QCOMPARE(title->toPlainText(), u"Mon titre"_qs);
        // The same object as before: the update went into the existing field. Building a new one
        // would lose the cursor and the focus.
        QCOMPARE(fixture.detail->titleEditor(), title);
        QCOMPARE(fixture.detail->properties()->chip(PickerKind::status)->title(), doing.label());
    }

    // Each row is one edit: the text put in the field, the way of leaving it, a rename arriving in
    // between (empty for none), the summaries the backend should get and the text left on screen.
    void titleEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("shownAfter");
        const QString old = u"Réparer la connexion"_qs;
        QTest::newRow("Return sends it trimmed") << u"  Nouveau titre \n"_qs << u"return"_qs << QString()
                                                 << QStringList{u"Nouveau titre"_qs} << u"Nouveau titre"_qs;
        QTest::newRow("a click elsewhere sends it")
            << u"Nouveau titre"_qs << u"click"_qs << QString() << QStringList{u"Nouveau titre"_qs}
            << u"Nouveau titre"_qs;
        // A popup, such as a context menu, takes the focus for a moment. The edit is not over, so
        // the typed text stays in the field unsent.
        QTest::newRow("a popup taking the focus sends nothing")
            << u"Nouveau titre"_qs << u"popup"_qs << QString() << QStringList{} << u"Nouveau titre"_qs;
        QTest::newRow("the window closing sends it")
            << u"Nouveau titre"_qs << u"close"_qs << QString() << QStringList{u"Nouveau titre"_qs}
            << u"Nouveau titre"_qs;
        // After the popup the field has already had one focus loss that ended nothing, and the
        // text must not be lost when the window then closes.
        QTest::newRow("the window closing after a popup took the focus sends it")
            << u"Nouveau titre"_qs << u"popup, close"_qs << QString() << QStringList{u"Nouveau titre"_qs}
            << u"Nouveau titre"_qs;
        QTest::newRow("the window closing with the text unchanged sends nothing")
            << old << u"close"_qs << QString() << QStringList{} << old;
        QTest::newRow("unchanged text sends nothing")
            << old << u"return"_qs << QString() << QStringList{} << old;
        // The comparison is made on the trimmed text, so this equals the old summary: nothing is
        // sent and the field drops the spaces.
        QTest::newRow("spaces at the ends only")
            << u" "_qs + old + u"  "_qs << u"click"_qs << QString() << QStringList{} << old;
        QTest::newRow("whitespace only shows the summary again")
            << u"   "_qs << u"return"_qs << QString() << QStringList{} << old;
        // An empty title is never sent; the field goes back to the stored summary, as it does for
        // whitespace.
        QTest::newRow("emptied") << QString() << u"click"_qs << QString() << QStringList{} << old;
        QTest::newRow("remote rename while editing: the typed text wins")
            << u"Mon titre"_qs << u"click"_qs << u"Renommé ailleurs"_qs << QStringList{u"Mon titre"_qs}
            << u"Mon titre"_qs;
        // The text equals the summary the edit began with, not the current one. Comparing with the
        // current one would send the old title back and undo the rename.
        QTest::newRow("remote rename while merely passing through: it is kept")
            << old << u"click"_qs << u"Renommé ailleurs"_qs << QStringList{} << u"Renommé ailleurs"_qs;
    }

    void titleEditor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, remote);
        QFETCH(QStringList, sent);
        QFETCH(QString, shownAfter);
        DetailOnStore fixture;
        QVERIFY(fixture.show());
        TitleEditor *title = fixture.detail->titleEditor();
        QCOMPARE(title->toPlainText(), u"Réparer la connexion"_qs);
        title->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(title->hasFocus());
        // Replaces the whole text in one step, line break included, which keys could not do since
        // Return ends the edit.
        title->setPlainText(typed);
        // Arrives while the field has the focus and after the text has changed, which is when the
        // two versions compete.
        if (!remote.isEmpty())
            fixture.store.setIssues({listed(u"WEB-1"_qs, remote)});
        if (leave == u"return"_qs) {
            QTest::keyClick(title, Qt::Key_Return);
            QVERIFY(!title->hasFocus());
        } else if (leave == u"click"_qs) {
            fixture.elsewhere->setFocus(Qt::MouseFocusReason);
        } else if (leave.startsWith(u"popup"_qs)) {
            // Sent by hand, because no real popup is opened: the reason carried by the event is
            // what the field has to go by.
            QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
            QApplication::sendEvent(title, &out);
        }
        // A separate test, not another branch of the chain above, so that "popup, close" goes
        // through both steps in turn.
        if (leave.endsWith(u"close"_qs)) {
            // Qt tells the field the active window changed, which is no end of an edit by itself.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(title, &out);
            fixture.window->close();
        }
        // Compared without waiting: the summary has to be sent within the step that ends the edit,
        // as a closing window leaves no later moment for it.
        QCOMPARE(fixture.harness.backend->summariesSent(), sent);
        QCOMPARE(title->toPlainText(), shownAfter);
        // No line break ever gets into a title.
        QVERIFY(!title->toPlainText().contains(u'\n'));
    }

    // Up to two labels are written out. From three on, the first is followed by the number of the
    // others: three give "ux +2", eleven give "a +10".
    void labelsTitle_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QStringList{} << u"Étiquettes"_qs;
        QTest::newRow("one") << QStringList{u"ux"_qs} << u"ux"_qs;
        QTest::newRow("two") << QStringList{u"ux"_qs, u"api"_qs} << u"ux, api"_qs;
        QTest::newRow("three") << QStringList{u"ux"_qs, u"api"_qs, u"web"_qs} << u"ux +2"_qs;
        QTest::newRow("eleven") << QStringList(11, u"a"_qs) << u"a +10"_qs;
    }

    void labelsTitle()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, title);
        QCOMPARE(PropertiesBar::labelsTitle(labels), title);
    }

    // The chips are rectangles on a plane, and a group is the bounding rectangle of neighbours on
    // one line. A chip without a neighbour yields no group, which is why some rows expect an empty
    // list.
    void glassGroups_data()
    {
        QTest::addColumn<QList<QRect>>("chips");
        QTest::addColumn<QList<QRect>>("groups");
        const QRect a(0, 0, 80, 26);
        QTest::newRow("none") << QList<QRect>{} << QList<QRect>{};
        QTest::newRow("a chip alone has its own glass") << QList<QRect>{a} << QList<QRect>{};
        // Chips 80 wide placed every 88 leave gaps of 8, and the third ends at 176 + 80 = 256, the
        // width of the group.
        QTest::newRow("one line, gaps of 8") << QList<QRect>{a, a.translated(88, 0), a.translated(176, 0)}
                                             << QList<QRect>{QRect(0, 0, 256, 26)};
        QTest::newRow("a gap of 10 still joins")
            << QList<QRect>{a, a.translated(90, 0)} << QList<QRect>{QRect(0, 0, 170, 26)};
        // The second chip starts at 91 and the first covers 80, a gap of 11. Together with the row
        // above, this fixes the joining distance at exactly 10.
        QTest::newRow("a gap of 11 parts") << QList<QRect>{a, a.translated(91, 0)} << QList<QRect>{};
        // From -2 with a height of 30, the tag has its middle at 13, like a chip of 26 starting at
        // 0. Lines are thus told apart by more than equal tops, and the group grows to the taller
        // height.
        QTest::newRow("a taller tag on the line joins, centred")
            << QList<QRect>{a, QRect(88, -2, 60, 30)} << QList<QRect>{QRect(0, -2, 148, 30)};
        // The lines are 34 apart and the chips 26 high, so the vertical gap is 8, less than the
        // joining distance, and still they do not merge. The groups come out from top to bottom
        // whatever the order given.
        QTest::newRow("two lines, two capsules, given out of order")
            << QList<QRect>{a.translated(0, 34), a.translated(88, 0), a, a.translated(88, 34)}
            << QList<QRect>{QRect(0, 0, 168, 26), QRect(0, 34, 168, 26)};
        QTest::newRow("the last chip alone on its line")
            << QList<QRect>{a, a.translated(88, 0), a.translated(0, 34)}
            << QList<QRect>{QRect(0, 0, 168, 26)};
    }

    void glassGroups()
    {
        QFETCH(QList<QRect>, chips);
        QFETCH(QList<QRect>, groups);
        QCOMPARE(PropertiesBar::glassGroups(chips, PropertiesBar::glassJoinDistance), groups);
    }

    // Laid out, the bar's chips sit on one capsule per line, which covers every chip of its line.
    void propertiesBarGroupsItsChipsPerLine()
    {
        Issue issue = listed(u"WEB-1"_qs);
        // A type makes the tag visible, so the taller kind of item takes part in the layout.
        issue.type = IssueType{u"10"_qs, u"Bug"_qs};
        DetailOnStore bare({issue});
        PropertiesBar *bar = bare.detail->properties();
        const QList<QWidget *> chips{bar->chip(PickerKind::status),
                                     bar->chip(PickerKind::priority),
                                     bar->chip(PickerKind::assignee),
                                     bar->chip(PickerKind::labels),
                                     bar->dueDateChip(),
                                     bar->typeTag()};
        // The wide bar holds all its chips on one line; the narrow one has to wrap them.
        for (const int width : {1000, 260}) {
            bar->resize(width, bar->heightForWidth(width));
            // The window is not shown in this test, so the layout is applied by hand; otherwise
            // the geometries read below would not match the new width.
            bar->layout()->setGeometry(bar->rect());
            const QList<QRect> groups = bar->glassGroups();
            QVERIFY(!groups.isEmpty());
            if (width == 1000)
                QCOMPARE(groups.size(), 1);
            else
                QVERIFY(groups.size() > 1);
            for (QWidget *chip : chips) {
                if (chip->isHidden())
                    continue;
                // Counts the capsules that contain the chip entirely; one that merely overlaps it
                // does not count.
                const int covering =
                    int(std::count_if(groups.cbegin(), groups.cend(),
                                      [chip](const QRect &g) { return g.contains(chip->geometry()); }));
                // A chip alone on its line has no capsule under it; no chip has two.
                QVERIFY(covering <= 1);
                if (width == 1000)
                    QCOMPARE(covering, 1);
            }
        }
    }

    void propertiesBarShowsTheIssue()
    {
        Issue issue = listed(u"WEB-1"_qs);
        DetailOnStore bare({issue});
        PropertiesBar *bar = bare.detail->properties();
        QCOMPARE(bar->chip(PickerKind::priority)->title(), u"Priorité"_qs);
        QCOMPARE(bar->chip(PickerKind::assignee)->title(), u"Non assigné"_qs);
        QCOMPARE(bar->chip(PickerKind::labels)->title(), u"Étiquettes"_qs);
        QVERIFY(bar->typeTag()->isHidden());
        // The keys name the issues a picker opened from the chip would act on, here the one shown.
        for (PickerKind kind :
             {PickerKind::status, PickerKind::priority, PickerKind::assignee, PickerKind::labels})
            QCOMPARE(bar->chip(kind)->keys(), QStringList{u"WEB-1"_qs});
        issue.type = IssueType{u"10"_qs, u"Bug"_qs};
        issue.assignee = JiraUser{u"u1"_qs, u"Léa Martin"_qs, std::nullopt, std::nullopt};
        issue.labels = {u"ux"_qs, u"api"_qs};
        // The local copy changes nothing until it is put in the store. The bar pointer is used
        // again afterwards, so the update has to refresh the bar in place.
        bare.store.setIssues({issue});
        QCOMPARE(bar->chip(PickerKind::assignee)->title(), u"Léa Martin"_qs);
        QCOMPARE(bar->chip(PickerKind::labels)->title(), u"ux, api"_qs);
        QVERIFY(!bar->typeTag()->isHidden());
        QCOMPARE(bar->typeTag()->toolTip(), u"Type de ticket"_qs);
    }

    void breadcrumbActions()
    {
        Issue issue = listed(u"WEB-2"_qs);
        // The summary holds markup on purpose: Qt shows a tool tip that looks like HTML as rich
        // text, so it has to be escaped to appear as written.
        issue.parent = IssueRef{u"id-1"_qs, u"WEB-1"_qs, u"<b>Épopée</b>"_qs, std::nullopt, std::nullopt};
        DetailOnStore fixture({listed(u"WEB-1"_qs), issue}, u"WEB-2"_qs);
        Breadcrumb *crumbs = fixture.detail->breadcrumb();
        QVERIFY(crumbs->parentButton());
        // The parent's summary is shown as written, never as markup.
        QVERIFY(crumbs->parentButton()->toolTip().contains(u"&lt;b&gt;"_qs));
        // Moves both the focus and the inspector to the parent. This view keeps its own key, which
        // is why its key button still copies WEB-2 below.
        crumbs->parentButton()->click();
        QCOMPARE(fixture.store.focusedKey(), std::optional<QString>(u"WEB-1"_qs));
        QCOMPARE(fixture.store.inspectorKey(), std::optional<QString>(u"WEB-1"_qs));
        crumbs->keyButton()->click();
        QCOMPARE(fixture.harness.copied.last(), u"WEB-2"_qs);
        // Nothing known but the key: the key button alone.
        DetailOnStore bare({listed(u"WEB-1"_qs)});
        QVERIFY(!bare.detail->breadcrumb()->parentButton());
        QCOMPARE(bare.detail->breadcrumb()->findChildren<QWidget *>(u"separator"_qs).size(), 0);
        QVERIFY(!bare.detail->allowsInternal());
    }

    void theDropOverlayFadesWhileTheDropGoesThrough()
    {
        // The checks for an opacity below 1 need a fade that takes time, so animations are
        // switched on whatever the default is.
        Motion::setEnabled(true);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(u"note.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        DetailOnStore fixture;
        QVERIFY(fixture.show());
        // Drag events keep a pointer to this data and do not own it, so it has to outlive those
        // sent below.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        const QPoint at(300, 300);

        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &enter);
        auto *overlay = fixture.detail->findChild<DropOverlay *>();
        QVERIFY(overlay);
        QVERIFY(fixture.detail->isDropTargeted());
        QVERIFY(overlay->isVisible());
        // Read right after the event, before the animation can finish; the next check waits for
        // its end.
        QVERIFY(overlay->opacity() < 1.0);
        QTRY_COMPARE(overlay->opacity(), 1.0);

        QDragLeaveEvent leave;
        QApplication::sendEvent(fixture.detail, &leave);
        // Two separate states: the view stops being a target at once, while the overlay remains
        // visible until its fade is over.
        QVERIFY(!fixture.detail->isDropTargeted());
        QVERIFY(overlay->isVisible());
        QTRY_VERIFY(overlay->isHidden());
        QCOMPARE(overlay->opacity(), 0.0);

        // A drop while the overlay is still fading in is taken at once.
        QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &again);
        // Shows that the fade is still running, without which the drop below would prove nothing
        // about an overlay halfway in.
        QVERIFY(overlay->opacity() < 1.0);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!fixture.detail->isDropTargeted());
        // The upload is the proof that the drop reached the view and was not swallowed by the
        // overlay lying on top of it.
        QTRY_COMPARE(fixture.harness.backend->held(u"uploadAttachments"_qs).size(), 1);
        QTRY_VERIFY(overlay->isHidden());
    }

    // The places differ in who would take the drop first: text fields accept drops on their own
    // account and would insert the address, while other widgets leave it to a parent.
    void filesDroppedAnywhereOnTheDetailAreAttached_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("files");
        QTest::newRow("files on the title") << u"title"_qs << true;
        QTest::newRow("files on the composer") << u"composer"_qs << true;
        QTest::newRow("files on the description's editor") << u"editor"_qs << true;
        QTest::newRow("files on the rendered description") << u"description"_qs << true;
        QTest::newRow("files on an attachment tile") << u"tile"_qs << true;
        QTest::newRow("text on the composer stays text") << u"composer"_qs << false;
    }

    void filesDroppedAnywhereOnTheDetailAreAttached()
    {
        QFETCH(QString, where);
        QFETCH(bool, files);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(u"note.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        Issue issue = listed(u"WEB-1"_qs);
        // With the details present, the attachments section is shown and has a tile to drop on.
        issue.hasDetails = true;
        issue.description = nodeOf(
            R"({"type": "doc", "version": 1, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Texte"}]}]})");
        Attachment attached;
        attached.id = u"10"_qs;
        attached.filename = u"a.pdf"_qs;
        attached.mimeType = u"application/pdf"_qs;
        attached.size = 12;
        issue.attachments = {attached};
        DetailOnStore fixture({issue});
        QVERIFY(fixture.show());
        IssueDetailView *detail = fixture.detail;
        QWidget *under = nullptr;
        if (where == u"title"_qs) {
            // The viewport, not the text widget itself, is what lies under the pointer in a
            // scrolling editor.
            under = detail->titleEditor()->viewport();
        } else if (where == u"composer"_qs) {
            under = detail->composer()->editor()->viewport();
        } else if (where == u"editor"_qs) {
            // The editor is opened first, as a drop can land on it only while it is visible.
            detail->description()->startEditing();
            under = detail->description()->editor()->viewport();
        } else if (where == u"description"_qs) {
            under = detail->findChild<QWidget *>(u"descriptionRendered"_qs);
        } else {
            under = detail->attachmentsSection()->grid()->tile(u"10"_qs);
        }
        QVERIFY(under);
        QTRY_VERIFY(under->isVisible());
        // The text of the three editable fields together. Compared before and after, it shows that
        // no file address was typed into one of them.
        const auto texts = [detail] {
            return QStringList{detail->titleEditor()->toPlainText(), detail->composer()->text(),
                               detail->description()->editor()->toPlainText()};
        };
        const QStringList before = texts();
        // As the window picks a drop's target: the widget under the pointer, or its first parent taking
        // drops.
        QWidget *target = under;
        // Ends with a null target if no ancestor takes drops, which the check below turns into a
        // failure.
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        QVERIFY(target);
        QMimeData data;
        const QUrl address = QUrl::fromLocalFile(file.fileName());
        if (files)
            data.setUrls({address});
        // File managers offer the addresses as text too.
        data.setText(files ? address.toString() : u"mot déposé"_qs);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        // Both kinds of drag are accepted, but the detail claims those with files. Plain text
        // belongs to the composer, so no overlay may announce an upload.
        QCOMPARE(detail->isDropTargeted(), files);
        // A real drag sends moves between the enter and the drop, and a text field can refuse at
        // that point even after accepting the enter.
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!detail->isDropTargeted());
        if (files) {
            QTRY_COMPARE(fixture.harness.backend->held(u"uploadAttachments"_qs).size(), 1);
            QCOMPARE(texts(), before);
        } else {
            // Text follows the field's usual path: it is inserted, and nothing is uploaded.
            QVERIFY(fixture.harness.backend->held(u"uploadAttachments"_qs).isEmpty());
            QVERIFY(detail->composer()->text().contains(u"mot déposé"_qs));
        }
    }

    void longMediaNamesNeverWidenTheDetail_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("the inspector at its least") << 380;
        QTest::newRow("a wide window") << 860;
    }

    void longMediaNamesNeverWidenTheDetail()
    {
        QFETCH(int, width);
        // Each wider than the widest column.
        const QString longName =
            u"compte-rendu-de-la-reunion-du-comite-de-pilotage-"_qs.repeated(4) + u"mars.pdf"_qs;
        const QString unmatched =
            u"capture-ecran-du-tableau-de-bord-des-ventes-"_qs.repeated(4) + u"fin.png"_qs;
        Issue issue = listed(u"WEB-1"_qs);
        issue.hasDetails = true;
        Attachment file;
        file.id = u"10"_qs;
        file.filename = longName;
        file.mimeType = u"application/pdf"_qs;
        file.size = 12;
        issue.attachments = {file};
        // The first media names the file, the second names nothing the issue has.
        const QString media =
            u"{\"type\": \"mediaSingle\", \"content\": [{\"type\": \"media\", \"attrs\": %1}]}"_qs;
        // The first block points to the attachment by its id, "10". The second carries just an
        // alternative text, which matches no attachment's name.
        const QString blocks = media.arg(u"{\"kestreluxAttachmentID\": \"10\"}"_qs) + u","_qs +
                               media.arg(u"{\"alt\": \""_qs + unmatched + u"\"}"_qs);
        issue.description =
            nodeOf((u"{\"type\": \"doc\", \"version\": 1, \"content\": ["_qs + blocks + u"]}"_qs).toUtf8());
        DetailOnStore fixture({issue});
        // Sized before showing, so the first layout is already made at the width under test.
        fixture.detail->resize(width, 680);
        fixture.window->resize(width, 740);
        QVERIFY(fixture.show());
        auto *scroll = fixture.detail->findChild<QScrollArea *>(u"detailScroll"_qs);
        QVERIFY(scroll);
        auto *fileButton = fixture.detail->findChild<QWidget *>(u"mediaFile"_qs);
        auto *label = fixture.detail->findChild<QWidget *>(u"mediaUnmatched"_qs);
        QVERIFY(fileButton);
        QVERIFY(label);
        QTRY_VERIFY(fileButton->isVisible());
        // Taken from the viewport and not from the view, because a vertical scroll bar or a frame
        // may take part of the width.
        const int viewport = scroll->viewport()->width();
        QVERIFY(viewport <= width);
        // Nothing of the detail reaches past what the detail shows.
        QVERIFY(scroll->widget()->width() <= viewport);
        // The cast gives the list one element type, as a braced list of mixed pointer types cannot
        // be deduced.
        for (QWidget *shown : {static_cast<QWidget *>(fixture.detail->titleEditor()), fileButton, label}) {
            // Positions are relative to each widget's parent, so they are brought into the
            // viewport's coordinates before being compared.
            const QRect inViewport(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size());
            // QRect::right() is the last column inside, x + width - 1. A widget as wide as a
            // viewport of 100 ends at 99 and passes.
            QVERIFY2(inViewport.right() < viewport, qPrintable(shown->objectName()));
        }
        // The names lose their middle on screen; the tool tips keep them whole.
        QVERIFY(fileButton->toolTip().contains(longName));
        QVERIFY(label->toolTip().contains(unmatched));
        // The size hint still asks for the room of the long name, so a narrower button shows that
        // the layout was allowed to squeeze it.
        QVERIFY(fileButton->width() < fileButton->sizeHint().width());
    }

    void aDropUploadsTheRegularFilesOnly()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QList<QUrl> dropped;
        for (const QString &name : {u"a.txt"_qs, u"b.png"_qs}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when it goes out of scope at the end of this turn, before any
            // drop refers to it.
            file.write("x");
            dropped.append(QUrl::fromLocalFile(file.fileName()));
        }
        QVERIFY(QDir(folder.path()).mkdir(u"dossier"_qs));
        // Put between the two files, so the list reads a.txt, folder, b.png, web link. The files
        // expected are at 0 and 2, and their order must survive the filtering.
        dropped.insert(1, QUrl::fromLocalFile(folder.filePath(u"dossier"_qs)));
        dropped.append(QUrl(u"https://example.com/page"_qs));
        const QList<QUrl> files{dropped.at(0), dropped.at(2)};
        QCOMPARE(IssueDetailView::droppedFiles(dropped), files);

        DetailOnStore fixture;
        QVERIFY(fixture.show());
        QMimeData data;
        data.setUrls(dropped);
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &enter);
        // One regular file is enough for the whole drop to be accepted; the folder and the link
        // are left out without refusing the rest.
        QVERIFY(enter.isAccepted());
        QVERIFY(fixture.detail->isDropTargeted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!fixture.detail->isDropTargeted());
        QTRY_COMPARE(fixture.harness.backend->held(u"uploadAttachments"_qs).size(), 1);
        // held() gives positions in calls(), which makes the arguments of the held upload
        // readable: the issue key first, then the addresses.
        const FakeIssueService::Call &call = fixture.harness.backend->calls().at(
            fixture.harness.backend->held(u"uploadAttachments"_qs).first());
        QCOMPARE(call.arguments.at(0).toString(), u"WEB-1"_qs);
        QCOMPARE(call.arguments.at(1).value<QList<QUrl>>(), files);

        // Links alone are refused.
        QMimeData links;
        links.setUrls(
            {QUrl(u"https://example.com/page"_qs), QUrl::fromLocalFile(folder.filePath(u"dossier"_qs))});
        // Sent without an enter before it, so the drop has to judge the data itself and cannot
        // lean on an earlier refusal.
        QDropEvent refused(at, Qt::CopyAction, &links, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.detail, &refused);
        QVERIFY(!refused.isAccepted());
        // Counts the uploads ever requested, so the one from the accepted drop remains and the
        // refused drop added none.
        QCOMPARE(fixture.harness.backend->operations().count(u"uploadAttachments"_qs), 1);
    }

    // A main view and a separate window share one store here, so a change of the inspector's key
    // reaches both, and just the inspector may react to it.
    void theInspectorMakesANewViewPerKeyWhileAWindowKeepsItsOwn()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        store.setIssues({listed(u"WEB-1"_qs), listed(u"WEB-2"_qs)});
        MainView main(store, opener, m_updater);
        IssueWindow window(store, opener, u"WEB-1"_qs);
        QVERIFY(window.detail());
        QCOMPARE(window.windowTitle(), u"WEB-1 — Réparer la connexion"_qs);
        IssueDetailView *inWindow = window.detail();
        QVERIFY(inWindow->isInWindow());

        store.setInspectorKey(u"WEB-1"_qs);
        // A QPointer turns null when its object is destroyed, which makes the end of the first
        // view observable without touching freed memory.
        QPointer<IssueDetailView> first = main.findChild<IssueDetailView *>();
        QVERIFY(first);
        QCOMPARE(first->key(), u"WEB-1"_qs);
        QVERIFY(!first->isInWindow());
        store.setInspectorKey(u"WEB-2"_qs);
        // Waited for, because the old view may be deleted later from the event loop and not within
        // the change of key.
        QTRY_VERIFY(!first);
        IssueDetailView *second = main.findChild<IssueDetailView *>();
        QCOMPARE(second->key(), u"WEB-2"_qs);
        QCOMPARE(window.detail(), inWindow);
        QCOMPARE(inWindow->key(), u"WEB-1"_qs);
        // Each detail has its own context and previewer.
        QVERIFY(second->context()->previewer() == second->previewer());
        // The previewer belongs to one view, so a view closing in the inspector cannot take away
        // the one used by the window.
        QVERIFY(second->previewer() != inWindow->previewer());
    }
};

QTEST_MAIN(IssueDetailViewTest)
#include "tst_issuedetailview.moc"
