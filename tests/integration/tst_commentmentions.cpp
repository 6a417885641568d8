#include "services/demo/DemoService.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/IssueDetailView.h"
#include "views/mentions/MentionSuggestions.h"

#include "support/DemoWorkspace.h"
#include "support/FakeTracker.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QtTest>

namespace {

QStringList mentionIds(const ADFNode &body)
{
    QStringList ids;
    for (const JiraUser &user : body.mentionedUsers())
        ids.append(user.id);
    return ids;
}

// An issue's detail in a shown window, its composer focused.
struct ShownDetail
{
    RecordingOpener opener;
    QWidget window;
    IssueDetailView *detail;

    ShownDetail(AppStore &store, const QString &key)
        : detail(new IssueDetailView(store, opener, key, false, &window))
    {
        detail->resize(700, 800);
        window.resize(700, 800);
    }

    bool showAndFocus()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowExposed(&window) ||
            !QTest::qWaitFor([this] { return detail->body() == IssueDetailView::Body::content; }))
            return false;
        detail->composer()->editor()->setFocus();
        return QTest::qWaitFor([this] { return detail->composer()->editor()->hasFocus(); });
    }

    // Types "@Al" after some text, waits for a person to be offered, picks the first with Return and sends
    // with Ctrl+Return; the name picked.
    QString mentionAndSend()
    {
        QPlainTextEdit *editor = detail->composer()->editor();
        QTest::keyClicks(editor, u"Pour info @Al"_qs);
        MentionSuggestions *popup = detail->composer()->suggestions();
        if (!QTest::qWaitFor([popup] { return !popup->isHidden() && !popup->users().isEmpty(); }))
            return QString();
        const QString name = popup->users().first().name;
        QTest::keyClick(editor, Qt::Key_Return);
        if (detail->composer()->text() != u"Pour info @"_qs + name + u' ')
            return QString();
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        return name;
    }
};

} // namespace

// A comment with a mention, typed, picked and sent from the keyboard, reaches the backend as a document with
// a real mention node and shows in the activity: on the demo workspace and over HTTP on the fake tracker.
class CommentMentionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        qputenv("TZ", "Europe/Paris");
    }

    void onTheDemoWorkspace()
    {
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        const std::unique_ptr<AppStore> demo = harness.makeDemoStore(workspace);
        AppStore &store = *demo;
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.phase(), AppStore::Phase::ready);

        ShownDetail shown(store, u"SUP-41"_qs);
        QVERIFY(shown.showAndFocus());
        QTRY_VERIFY(!store.comments().value(u"SUP-41"_qs).isEmpty());
        const qsizetype before = store.comments().value(u"SUP-41"_qs).size();
        // A service desk: the composer writes an internal note unless told otherwise.
        QVERIFY(shown.detail->composer()->internalMode());

        const QString name = shown.mentionAndSend();
        QCOMPARE(name, u"Odile Marchal"_qs);
        QTRY_COMPARE(store.comments().value(u"SUP-41"_qs).size(), before + 1);
        const Comment posted = store.comments().value(u"SUP-41"_qs).last();
        QVERIFY(posted.isInternal);
        QVERIFY(posted.body);
        QCOMPARE(mentionIds(*posted.body), QStringList{u"u-client"_qs});
        QTRY_COMPARE(shown.detail->activity()->bubbles().last()->comment().id, posted.id);
        QCOMPARE(shown.detail->composer()->text(), QString());
        QCOMPARE(store.toasts().last().message, u"Note interne ajoutée"_qs);
    }

    void onTheFakeTracker()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        TrackerState &state = tracker.state();
        QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        state.myself = anne;
        state.users = QJsonArray{anne, FakeTracker::userRecord(u"acc-2"_qs, u"Alice Dupré"_qs)};
        state.projects = FakeTracker::projectRecords(0, 1);
        state.issues = {FakeTracker::issueRecord(u"P0-1"_qs, u"Connexion impossible"_qs)};

        StoreHarness harness;
        StoreInSession store(harness);
        store.setService(
            std::make_shared<JiraClient>(JiraCredentials{tracker.site(), u"anne@acme.fr"_qs, u"jeton"_qs}));

        ShownDetail shown(store, u"P0-1"_qs);
        QVERIFY(shown.showAndFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store));

        const QString name = shown.mentionAndSend();
        QCOMPARE(name, u"Alice Dupré"_qs);
        QTRY_COMPARE(store.comments().value(u"P0-1"_qs).size(), 1);

        QList<RecordedRequest> posts;
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.method == "POST" && request.path.endsWith(u"/comment"_qs))
                posts.append(request);
        }
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first().path.contains(u"P0-1"_qs));
        const ADFNode sent = ADFNode::fromJson(posts.first().jsonBody().value(u"body"));
        QCOMPARE(mentionIds(sent), QStringList{u"acc-2"_qs});
        QCOMPARE(sent.plainText().trimmed(), u"Pour info @Alice Dupré"_qs);

        const Comment posted = store.comments().value(u"P0-1"_qs).last();
        QCOMPARE(mentionIds(*posted.body), QStringList{u"acc-2"_qs});
        QTRY_COMPARE(shown.detail->activity()->bubbles().size(), 1);
        QCOMPARE(shown.detail->activity()->bubbles().first()->comment().id, posted.id);
        QCOMPARE(store.toasts().last().message, u"Commentaire envoyé"_qs);
    }
};

QTEST_MAIN(CommentMentionsTest)
#include "tst_commentmentions.moc"
