#include "app/Application.h"
#include "app/MainWindow.h"
#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "support/ApplicationOnSite.h"
#include "support/FakeTracker.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

const QString key = ApplicationOnSite::key;
const QString issuePath = ApplicationOnSite::issuePath;
const QString transitionsPath = ApplicationOnSite::transitionsPath;
const QString firstTitle = ApplicationOnSite::firstTitle;
// Long enough for the application to have been asked to end before the site answers the first write.
constexpr std::chrono::milliseconds firstWriteTakes{700};

QJsonObject siteFields(FakeTracker &tracker)
{
    return tracker.state().issues.first().value(u"fields").toObject();
}

QList<QWidget *> windowsShown()
{
    QList<QWidget *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown.append(window);
    }
    return shown;
}

} // namespace

// Every way the application ends, with writes still waiting or on their way to a site that answers late: the
// windows go at once, the writes reach the site in order, and only then does the event loop end. Against the
// fake tracker over HTTP with the real REST client, in the application's own event loop.
class QuitSequenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A window closed here may leave the application running only with a tray, which this platform has
        // none of.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void theWritesReachTheSiteBeforeTheApplicationEnds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");

        const QList<std::tuple<const char *, QStringList, QString, QString>> writes{
            {"one write", {u"title:R1A"_qs}, u"R1A"_qs, u"In Progress"_qs},
            {"two writes to the issue",
             {u"title:R1A"_qs, u"title:R1A R2B"_qs},
             u"R1A R2B"_qs,
             u"In Progress"_qs},
            {"a status change", {u"status:Done"_qs}, firstTitle, u"Done"_qs},
        };
        for (const char *ending :
             {"quit command", "last window closed", "sign-out, then quit", "update relaunch", "SIGTERM"}) {
            for (const auto &[name, steps, title, status] : writes)
                QTest::addRow("%s, %s", ending, name)
                    << QString::fromLatin1(ending) << steps << title << status;
        }
    }
    void theWritesReachTheSiteBeforeTheApplicationEnds()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, writes);
        QFETCH(QString, title);
        QFETCH(QString, status);

        ApplicationOnSite site;
        QVERIFY(site.start());
        FakeTracker &tracker = site.tracker;
        Application &application = *site.application;
        AppStore &store = site.store();
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        QVERIFY(store.issue(key));
        QVERIFY(application.windows().mainWindow()->isVisible());

        // What shows when the application begins to end, and what the site holds then.
        std::optional<QList<QWidget *>> shownWhenEnding;
        QObject::connect(&application.quitting(), &QuitSequence::started, &application.quitting(),
                         [&] { shownWhenEnding = windowsShown(); });
        const bool statusChange = writes.first().startsWith(u"status:");
        tracker.enqueueSlow(statusChange ? "GET" : "PUT", statusChange ? transitionsPath : issuePath,
                            firstWriteTakes);
        for (const QString &write : std::as_const(writes)) {
            const QString value = write.section(u':', 1);
            if (write.startsWith(u"status:"))
                store.setStatus(IssueStatus(u"5"_qs, value, u"done"_qs), {key});
            else
                store.rename(key, value);
        }
        tracker.clearRequests();

        QTimer::singleShot(0, &application.quitting(), [&] { site.askToEnd(ending); });
        const int ended = runUntilTheEnd();

        QCOMPARE(ended, 0);
        // Every write went, one after the other, before the end.
        const QJsonObject fields = siteFields(tracker);
        QCOMPARE(fields.value(u"summary").toString(), title);
        QCOMPARE(fields.value(u"status").toObject().value(u"name").toString(), status);
        for (const RecordedRequest &request : tracker.requests()) {
            if (request.method != "GET")
                QVERIFY2(request.writesUnanswered == 0,
                         qPrintable(request.path + u" came beside a write"_qs));
        }
        // No window was left while they went.
        QVERIFY(shownWhenEnding);
        QCOMPARE(*shownWhenEnding, QList<QWidget *>());
    }

    // A comment, an upload or a creation already on its way when the application is asked to end reaches the
    // site before the end, as the writes do.
    void aSendOnItsWay_reachesTheSiteBeforeTheEnd_data()
    {
        QTest::addColumn<QString>("send");
        QTest::newRow("a comment") << u"comment"_qs;
        QTest::newRow("an upload") << u"upload"_qs;
        QTest::newRow("a creation") << u"creation"_qs;
    }
    void aSendOnItsWay_reachesTheSiteBeforeTheEnd()
    {
        QFETCH(QString, send);

        ApplicationOnSite site;
        QVERIFY(site.start());
        FakeTracker &tracker = site.tracker;
        AppStore &store = site.store();

        const QString file = site.folder().filePath(u"notes.txt"_qs);
        {
            QFile notes(file);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("Étapes : ouvrir l'app\n");
        }
        if (send == u"comment") {
            tracker.enqueueSlow("POST", issuePath + u"/comment"_qs, firstWriteTakes);
            store.addComment(u"Merci, c'est corrigé"_qs, key, false, {});
        } else if (send == u"upload") {
            tracker.enqueueSlow("POST", issuePath + u"/attachments"_qs, firstWriteTakes);
            store.uploadAttachments({QUrl::fromLocalFile(file)}, key);
        } else {
            tracker.enqueueSlow("POST", u"rest/api/3/issue"_qs, firstWriteTakes);
            store.create(IssueDraft{
                u"P0"_qs, std::nullopt, u"Export vide"_qs, std::nullopt, std::nullopt, std::nullopt, {}});
        }

        QTimer::singleShot(0, &site.quitting(), [&] { site.quit(); });
        QCOMPARE(runUntilTheEnd(), 0);

        const TrackerState &held = tracker.state();
        if (send == u"comment")
            QCOMPARE(held.comments.value(key).size(), 1);
        else if (send == u"upload")
            QCOMPARE(siteFields(tracker).value(u"attachment").toArray().size(), 1);
        else
            QCOMPARE(held.issues.size(), 2);
    }

    // A write the site never answers gives up at its own deadline; the one made after it goes next, and the
    // application ends once that one is answered.
    void aWriteNeverAnswered_holdsTheEndOnlyUntilItsDeadline()
    {
        ApplicationOnSite site;
        // The client's deadline, shortened: the wait is the same whatever its length.
        QVERIFY(site.start(JiraClient::Timeouts{2s, 2s, 30s}));
        site.tracker.enqueue("PUT", issuePath, ScriptedReply::silence());
        AppStore &store = site.store();
        store.rename(key, u"R1A"_qs);
        store.rename(key, u"R1A R2B"_qs);

        QTimer::singleShot(0, &site.quitting(), [&] { site.quit(); });
        QElapsedTimer took;
        took.start();
        QCOMPARE(runUntilTheEnd(), 0);
        QVERIFY2(took.elapsed() >= 1500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(siteFields(site.tracker).value(u"summary").toString(), u"R1A R2B"_qs);
    }

    // Nothing waiting: the application ends at once, the windows gone.
    void withNothingToSend_theApplicationEndsAtOnce()
    {
        StoreHarness harness;
        QTemporaryDir folder;
        Application application(harness.environment(), updaterTestConfiguration(folder.path()));
        application.start();
        QVERIFY(QTest::qWaitForWindowExposed(application.windows().mainWindow()));

        QTimer::singleShot(0, &application.quitting(), [&] {
            application.windows().commands().action(AppCommands::MenuEntry::quit)->trigger();
        });
        QElapsedTimer took;
        took.start();
        QCOMPARE(runUntilTheEnd(), 0);
        // Generous: only tells ending at once from waiting for something.
        QVERIFY2(took.elapsed() < 10'000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(windowsShown(), QList<QWidget *>());
    }
};

QTEST_MAIN(QuitSequenceTest)
#include "tst_quitsequence.moc"
