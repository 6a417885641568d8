#include "platform/TerminationSignal.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t replacedHandlerCalls = 0;

void replacedHandler(int)
{
    replacedHandlerCalls = replacedHandlerCalls + 1;
}

} // namespace

// SIGTERM reaches the window's thread as a signal instead of ending the process, and the handling it replaced
// comes back when it goes.
class TerminationSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sigterm_isSaidOnTheWindowsThread_andTheReplacedHandlingComesBack()
    {
        struct sigaction own = {};
        own.sa_handler = replacedHandler;
        sigemptyset(&own.sa_mask);
        struct sigaction before = {};
        QCOMPARE(::sigaction(SIGTERM, &own, &before), 0);
        {
            TerminationSignal termination;
            QSignalSpy received(&termination, &TerminationSignal::received);

            QCOMPARE(::kill(::getpid(), SIGTERM), 0);
            QVERIFY(received.wait(5000));
            QCOMPARE(received.size(), 1);
            // Two in a row before the window's thread turns are said at least once, and the process lives on.
            QCOMPARE(::kill(::getpid(), SIGTERM), 0);
            QCOMPARE(::kill(::getpid(), SIGTERM), 0);
            QVERIFY(received.wait(5000));
            QTest::qWait(100);
            QVERIFY(received.size() >= 2);
            QCOMPARE(int(replacedHandlerCalls), 0);
        }

        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_COMPARE(int(replacedHandlerCalls), 1);
        ::sigaction(SIGTERM, &before, nullptr);
    }
};

QTEST_GUILESS_MAIN(TerminationSignalTest)
#include "tst_terminationsignal.moc"
