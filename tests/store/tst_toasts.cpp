/*
 * Checks how long a toast stays in the store's list, with the harness's fake clock so that the
 * lifetimes cost no real time. A toast leaves when its own sleep ends, when it is dismissed, or
 * when its sleep is cancelled. Sleeps that are due end before advance returns, so the checks
 * follow directly without an event loop wait. Lifetimes count from the moment the toast was added:
 * 2400 ms for an ordinary one, 5000 ms for an error.
 */
#include "platform/Failure.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QStringList messages(const AppStore &store)
{
    QStringList texts;
    for (const Toast &toast : store.toasts())
        texts.append(toast.message);
    return texts;
}

// A pause cut short by a cancellation, as a cancelled sleeping task ends.
QCoro::Task<> cancelledSleep(std::chrono::milliseconds)
{
    throw Cancelled();
    // Not reached, but it makes the function a coroutine: the exception is kept in the task and
    // comes out at the co_await instead of at the call.
    co_return;
}

} // namespace

class ToastsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leavesAfterItsLifetime_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("lifetime");
        QTest::newRow("ordinary toast") << false << 2400;
        QTest::newRow("error toast") << true << 5000;
    }
    void leavesAfterItsLifetime()
    {
        QFETCH(bool, isError);
        QFETCH(int, lifetime);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->toast("Lien copié", "doc.on.doc.fill", isError);
        QCOMPARE(store->toasts().size(), 1);
        const Toast shown = store->toasts().first();
        QCOMPARE(shown.message, QString("Lien copié"));
        QCOMPARE(shown.symbol, QString("doc.on.doc.fill"));
        QCOMPARE(shown.isError, isError);
        QVERIFY(!shown.id.isNull());

        // One millisecond short of the lifetime, at 2399 or 4999, the toast must still be there;
        // the next one ends it.
        harness.time.advance(std::chrono::milliseconds(lifetime - 1));
        QCOMPARE(store->toasts(), QList<Toast>{shown});
        harness.time.advance(1ms);
        QVERIFY(store->toasts().isEmpty());
    }

    void eachToastKeepsItsOwnSchedule()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->toast("Échec", "exclamationmark.triangle.fill", true);
        // The error runs from 0 to 5000 and the two others from 1000 to 3400. The later steps of
        // 2400, 1599 and 1 stop the clock at 3400, 4999 and 5000.
        harness.time.advance(1000ms);
        store->toast("Clés copié", "doc.on.doc.fill", false);
        store->toast("Clés copié", "doc.on.doc.fill", false);
        QCOMPARE(messages(*store), (QStringList{"Échec", "Clés copié", "Clés copié"}));
        // Equal texts are not merged, and the ids are what lets dismissToast tell them apart.
        QVERIFY(store->toasts()[1].id != store->toasts()[2].id);

        harness.time.advance(2400ms);
        QCOMPARE(messages(*store), QStringList{"Échec"});
        harness.time.advance(1599ms);
        QCOMPARE(messages(*store), QStringList{"Échec"});
        harness.time.advance(1ms);
        QVERIFY(store->toasts().isEmpty());
    }

    void dismissedToastLeavesAtOnceAndItsTimerIsHarmless()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->toast("Commentaire envoyé", "checkmark.circle.fill", false);
        const QUuid clicked = store->toasts().first().id;
        harness.time.advance(1000ms);
        store->toast("Note interne ajoutée", "lock.fill", false);

        store->dismissToast(clicked);
        QCOMPARE(messages(*store), QStringList{"Note interne ajoutée"});

        // The clicked toast's timer ends now and must leave the newer toast alone.
        harness.time.advance(1400ms);
        QCOMPARE(messages(*store), QStringList{"Note interne ajoutée"});
        // The newer toast began at 1000 and the clock stands at 2400, so this step reaches its end
        // at 3400.
        harness.time.advance(1000ms);
        QVERIFY(store->toasts().isEmpty());
        QCOMPARE(harness.time.sleeping(), 0);
    }

    void aCancelledPauseStillEndsTheToast()
    {
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.sleep = cancelledSleep;
        AppStore store(std::move(environment));
        QSignalSpy spy(&store, &AppStore::toastsChanged);
        store.toast("Récap copié", "doc.on.doc.fill", false);
        // The sleep fails at once, so the toast comes and goes within the call: one signal for
        // adding it and one for removing it.
        QVERIFY(store.toasts().isEmpty());
        QCOMPARE(spy.count(), 2);
    }

    void storeDestroyedWithToastsPendingDoesNotCrash()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->toast("« plan.pdf » enregistré", "arrow.down.circle.fill", false);
        store->toast("Rien à joindre dans le presse-papiers", "doc.on.clipboard", true);
        QCOMPARE(harness.time.sleeping(), 2);
        store.reset();
        // This passes both ends, 2400 and 5000, so a sleep left over from the destroyed store is
        // woken here and must not touch it.
        harness.time.advance(5000ms);
        QCOMPARE(harness.time.sleeping(), 0);
    }
};

QTEST_GUILESS_MAIN(ToastsTest)
#include "tst_toasts.moc"
