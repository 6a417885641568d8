/*
 * Checks which failures isCancellation treats as a cancellation and which must stay visible. Part
 * of it classifies ready-made exceptions; the rest ends real requests to a silent local server, by
 * abort or by ReplyTimeout. Qt gives both endings the same error code, so the mark read with
 * ReplyTimeout::expired has to be handed to PlatformError::fromReply along with the reply. Without
 * it a time-out would pass for a cancellation.
 */
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/ReplyTimeout.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// QTest::addColumn and QFETCH need the type known to the meta-type system.
Q_DECLARE_METATYPE(std::exception_ptr)

class CancellationTest : public QObject
{
    Q_OBJECT

    // A server that accepts connections and never answers, so only an abort or a time-out ends a request.
    QTcpServer m_silent;
    QNetworkAccessManager m_network;

    // The server must already be listening, since its port goes into the address. The caller
    // releases the reply with deleteLater().
    QNetworkReply *startRequest()
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/rest/api/3/myself").arg(m_silent.serverPort())));
        return m_network.get(request);
    }

    static bool waitForFinish(QNetworkReply *reply)
    {
        // finished is not emitted again for a reply that has ended, so a spy set up now would wait
        // the full ten seconds and report failure.
        if (reply->isFinished())
            return true;
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The wait runs the event loop, which lets the abort and time-out timers fire; false means
        // nothing ended the request in time.
        return finished.wait(10000);
    }

private Q_SLOTS:
    // Port 0 lets the system pick a free one, so parallel runs don't collide.
    void initTestCase() { QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0)); }

    void classifies_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("cancellation");
        QTest::newRow("cancelled task") << std::make_exception_ptr(Cancelled()) << true;
        QTest::newRow("aborted request")
            << std::make_exception_ptr(PlatformError::network(QNetworkReply::OperationCanceledError, u"x"_qs))
            << true;
        QTest::newRow("timed-out request")
            << std::make_exception_ptr(PlatformError::networkTimeout()) << false;
        QTest::newRow("refused connection")
            << std::make_exception_ptr(PlatformError::network(QNetworkReply::ConnectionRefusedError, u"x"_qs))
            << false;
        // Same number, other domain: the code counts as a cancellation only for network errors.
        QTest::newRow("file error with the abort's code value")
            << std::make_exception_ptr(PlatformError::file(QNetworkReply::OperationCanceledError, u"x"_qs))
            << false;
        QTest::newRow("keychain error")
            << std::make_exception_ptr(PlatformError::keychain(1, u"x"_qs)) << false;
        QTest::newRow("tracker error") << std::make_exception_ptr(JiraError::http(499, QString())) << false;
        QTest::newRow("foreign exception") << std::make_exception_ptr(std::runtime_error("boom")) << false;
        // Any type can be thrown in C++, so the classifier can't rely on std::exception as a base.
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << false;
        // Rethrowing a null exception_ptr is undefined behaviour, so this case has to be answered
        // without rethrowing.
        QTest::newRow("no error") << std::exception_ptr() << false;
    }
    void classifies()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, cancellation);
        QCOMPARE(isCancellation(error), cancellation);
    }

    void abortedRequest_isCancellation()
    {
        QNetworkReply *reply = startRequest();
        ReplyTimeout::arm(reply, 10s);
        // The abort comes at 100 ms, far ahead of the 10 s limit, so the mark must be unset. The
        // reply as context drops the timer if the reply is destroyed first.
        QTimer::singleShot(100ms, reply, &QNetworkReply::abort);
        QVERIFY(waitForFinish(reply));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!ReplyTimeout::expired(*reply));

        const PlatformError error = PlatformError::fromReply(*reply, ReplyTimeout::expired(*reply));
        QVERIFY(!error.timedOut());
        QVERIFY(isCancellation(error));
        // Asked a second time through an exception_ptr, the form in which a caught error travels.
        QVERIFY(isCancellation(std::make_exception_ptr(error)));
        reply->deleteLater();
    }

    void timedOutRequest_isAVisibleFailure()
    {
        QNetworkReply *reply = startRequest();
        ReplyTimeout::arm(reply, 200ms);
        // Started just after arming. 5 % early on 200 ms is 190 ms, and the bound of 180 leaves 10
        // ms more.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForFinish(reply));
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 180, QByteArray::number(clock.elapsed()));
        // Qt reports the time-out exactly like an abort; only the mark tells them apart.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(ReplyTimeout::expired(*reply));

        const PlatformError error = PlatformError::fromReply(*reply, ReplyTimeout::expired(*reply));
        QVERIFY(error.timedOut());
        QCOMPARE(error.domain(), PlatformError::Domain::Network);
        // The reply still says OperationCanceledError; the mark makes fromReply store TimeoutError
        // in its place.
        QCOMPARE(error.code(), int(QNetworkReply::TimeoutError));
        QVERIFY(!error.localizedDescription().isEmpty());
        QVERIFY(!isCancellation(error));
        QVERIFY(!isCancellation(std::make_exception_ptr(error)));
        reply->deleteLater();
    }

    // Both requests are in flight for the first 50 ms, which shows that the mark belongs to one
    // reply and isn't shared.
    void abortAndTimeOutInFlightTogether_areToldApart()
    {
        QNetworkReply *aborted = startRequest();
        QNetworkReply *timedOut = startRequest();
        ReplyTimeout::arm(aborted, 5s);
        ReplyTimeout::arm(timedOut, 150ms);
        QTimer::singleShot(50ms, aborted, &QNetworkReply::abort);
        QVERIFY(waitForFinish(aborted));
        QVERIFY(waitForFinish(timedOut));
        // Equal codes prove that the two opposite answers below come from the mark alone.
        QCOMPARE(aborted->error(), timedOut->error());
        QVERIFY(isCancellation(PlatformError::fromReply(*aborted, ReplyTimeout::expired(*aborted))));
        QVERIFY(!isCancellation(PlatformError::fromReply(*timedOut, ReplyTimeout::expired(*timedOut))));
        aborted->deleteLater();
        timedOut->deleteLater();
    }

    void finishedReply_isNeverMarkedLater()
    {
        QNetworkReply *reply = startRequest();
        ReplyTimeout::arm(reply, 100ms);
        reply->abort();
        QVERIFY(waitForFinish(reply));
        // 250 ms is well past the 100 ms limit, so a timer still running after the abort would
        // have set the mark by now. The reply must stay alive until the check.
        QTest::qWait(250);
        QVERIFY(!ReplyTimeout::expired(*reply));
        reply->deleteLater();
    }
};

// Network requests and timers need an event loop, so a QCoreApplication is created here.
QTEST_GUILESS_MAIN(CancellationTest)
#include "tst_cancellation.moc"
