/*
 * Checks that the first instance to claim a socket name keeps it, and that a later claim on that
 * name returns false and makes the first emit activationRequested. The instances share one process
 * and thread, so requests are heard only while a spy's wait() runs the event loop. Each socket
 * test uses its own temporary folder, which keeps the names apart.
 */
#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondLaunchHandsOverToTheFirst()
    {
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("kx.socket"));
        SingleInstance running(name);
        QVERIFY(running.claim());
        QSignalSpy asked(&running, &SingleInstance::activationRequested);

        SingleInstance second(name);
        QVERIFY(!second.claim());

        // wait() counts only a signal emitted after it starts, so the request must arrive here and
        // not during claim().
        QVERIFY(asked.wait(2000));
        QCOMPARE(asked.size(), 1);
        // The first one still answers later launches.
        SingleInstance third(name);
        QVERIFY(!third.claim());
        QVERIFY(asked.wait(2000));
        // One signal for each launch, with none repeated.
        QCOMPARE(asked.size(), 2);
    }

    // A process on its way out no longer answers: the next launch runs on its own, and later ones hand over
    // to that one.
    void aReleasedInstanceLetsTheNextLaunchRun()
    {
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("kx.socket"));
        SingleInstance ending(name);
        QVERIFY(ending.claim());
        QSignalSpy askedTheEnding(&ending, &SingleInstance::activationRequested);
        // The object stays alive until the test ends, so it is release() and not the destructor
        // that has to free the name.
        ending.release();

        SingleInstance next(name);
        QVERIFY(next.claim());
        QSignalSpy askedTheNext(&next, &SingleInstance::activationRequested);
        SingleInstance later(name);
        QVERIFY(!later.claim());
        QVERIFY(askedTheNext.wait(2000));
        QCOMPARE(askedTheEnding.size(), 0);
    }

    void aSocketLeftByACrashDoesNotBlockTheStart()
    {
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("kx.socket"));
        // A bound socket file that nobody listens on any more, as a killed process leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // Zeroed first, because the bytes copied below bring no terminator. The path has to fit in
        // sun_path, which holds 108 bytes on Linux.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // bind() creates the file and close() does not remove it, so the name still exists while
        // connections to it are refused.
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        SingleInstance instance(name);
        // The claim has to tell this dead file from a listening instance and take the name over.
        QVERIFY(instance.claim());

        // And it is the running one now.
        QSignalSpy asked(&instance, &SingleInstance::activationRequested);
        SingleInstance next(name);
        QVERIFY(!next.claim());
        QVERIFY(asked.wait(2000));
    }

    // Each row goes wrong in its own way: another word, text after the word, no line end before
    // the peer leaves, and 4096 bytes without a line end.
    void onlyTheShowRequestIsHeard_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("another word") << QByteArray("open /etc/passwd\n");
        QTest::newRow("show with more") << QByteArray("show --file x\n");
        QTest::newRow("no line end") << QByteArray("show");
        QTest::newRow("a long line") << QByteArray(4096, 'a');
    }
    void onlyTheShowRequestIsHeard()
    {
        QFETCH(QByteArray, message);
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("kx.socket"));
        SingleInstance running(name);
        QVERIFY(running.claim());
        QSignalSpy asked(&running, &SingleInstance::activationRequested);

        // A bare socket, because a second SingleInstance would send its own request instead of
        // these bytes.
        QLocalSocket peer;
        peer.connectToServer(name);
        QVERIFY(peer.waitForConnected(1000));
        peer.write(message);
        QVERIFY(peer.waitForBytesWritten(1000));
        // Closing ends the input, so the message without a line end can no longer be completed.
        peer.disconnectFromServer();

        // Nothing should arrive, so a passing row spends the full 300 ms here.
        QVERIFY(!asked.wait(300));
    }

    void theUserSocketIsPrivateToTheUser()
    {
        const QString name = SingleInstance::userServerName();
        // The user id in the name keeps two users apart, and an absolute path is used by Qt's
        // local sockets as it stands rather than placed in the temporary folder.
        QVERIFY(name.contains(QString::number(getuid())));
        QVERIFY(QDir::isAbsolutePath(name));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
