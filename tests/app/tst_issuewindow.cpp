/*
 * Follows an issue window through the life of a session: it shows a waiting widget until the store
 * is ready, then a detail view, and after a sign-out it drops that view and builds a new one. The
 * tests move the store by showing a window, answering held backend requests or setting its phase
 * directly, then read the window's title and content. Toasts are checked across two windows on one
 * store.
 */
#include "app/IssueWindowFrame.h"
#include "store/AppStore.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/shell/ToastStack.h"

#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QPointer>
#include <QtTest>

namespace {

// The id differs from the key, so code that confuses the two fails. The project is the part before
// the first dash: "WEB-7" gives "WEB".
Issue listed(const QString &key, const QString &summary)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = summary;
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = IssueStatus(u"1"_qs, u"À faire"_qs, u"new"_qs);
    return issue;
}

IssueWindow *contentOf(const IssueWindowFrame &frame)
{
    return frame.findChild<IssueWindow *>();
}

} // namespace

class IssueWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An issue window shown before any other starts the session itself, and shows the issue once it is ready.
    void aWindowShownFirstWaitsForTheSessionThenShowsTheIssue()
    {
        StoreHarness harness;
        // Written before the store is made, so the setting is there whenever the store reads it.
        harness.defaults().setBoolean(u"demoMode"_qs, true);
        const auto store = harness.makeStore();
        RecordingOpener opener;
        // Closing the frame deletes it, as the end of the test checks, so it is made with new and
        // watched through a QPointer.
        auto *frame = new IssueWindowFrame(*store, opener, u"WEB-7"_qs);
        const QPointer<IssueWindowFrame> guard(frame);
        IssueWindow *content = contentOf(*frame);
        QCOMPARE(store->phase(), AppStore::Phase::launching);
        QVERIFY(!content->detail());
        // isVisible() is false for every child of a window not yet shown; isVisibleTo() tells
        // whether it would appear with its parent.
        QVERIFY(content->waiting()->isVisibleTo(content));
        QCOMPARE(frame->windowTitle(), u"WEB-7"_qs);

        // Building the frame left the phase at launching; showing it is what starts the session.
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QTRY_COMPARE(store->phase(), AppStore::Phase::ready);
        QVERIFY(content->detail());
        QVERIFY(content->detail()->isInWindow());
        QVERIFY(!content->waiting()->isVisible());
        QVERIFY(content->detail()->isVisible());
        // The detail loads its issue; the title follows once the store knows it.
        QTRY_COMPARE(harness.backend->held(u"issue"_qs).size(), 1);
        // The request stays held until this answer, so the title cannot change any earlier.
        harness.backend->answer(harness.backend->held(u"issue"_qs).first(),
                                listed(u"WEB-7"_qs, u"Exporter"_qs));
        QTRY_COMPARE(frame->windowTitle(), u"WEB-7 — Exporter"_qs);
        QCOMPARE(content->detail()->body(), IssueDetailView::Body::content);

        // A rename, from this window or any other, shows at once.
        store->rename(u"WEB-7"_qs, u"Exporter en CSV"_qs, std::nullopt);
        // Compared without waiting: the new title has to follow from the store's own change,
        // before the backend has answered.
        QCOMPARE(frame->windowTitle(), u"WEB-7 — Exporter en CSV"_qs);
        frame->close();
        // Deferred deletions wait for the event loop, which the test does not re-enter after
        // closing, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void signingOutShowsTheSpinnerAndTheNextSessionANewDetail()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        store.setIssues({listed(u"WEB-1"_qs, u"Réparer"_qs)});
        IssueWindow window(store, opener, u"WEB-1"_qs);
        const QPointer<IssueDetailView> first = window.detail();
        QVERIFY(first);
        QCOMPARE(window.windowTitle(), u"WEB-1 — Réparer"_qs);

        // The phase changes first and the data goes second, so the window has to cope with both
        // steps.
        store.setPhase(AppStore::Phase::signedOut);
        store.resetData();
        QVERIFY(!window.detail());
        QVERIFY(window.waiting()->isVisibleTo(&window));
        // Without the issue, the title is the key alone.
        QCOMPARE(window.windowTitle(), u"WEB-1"_qs);
        // The window gives up the old detail at once, but the object itself is destroyed later,
        // from the event loop.
        QTRY_VERIFY(first.isNull());

        store.setPhase(AppStore::Phase::ready);
        QVERIFY(window.detail());
        QVERIFY(!window.waiting()->isVisibleTo(&window));
    }

    void toastsShowInEveryWindow()
    {
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        IssueWindowFrame first(store, opener, u"WEB-1"_qs);
        IssueWindowFrame second(store, opener, u"WEB-2"_qs);
        // Raised once, after both windows exist, so each stack has to take it from the shared
        // store.
        store.toast(u"Lien copié"_qs, u"link"_qs, false);
        for (IssueWindowFrame *frame : {&first, &second}) {
            auto *stack = frame->findChild<ToastStack *>();
            QVERIFY(stack);
            QCOMPARE(stack->entries().size(), 1);
            QCOMPARE(stack->bottomMargin(), 80);
        }
    }
};

QTEST_MAIN(IssueWindowTest)
#include "tst_issuewindow.moc"
