#include "services/update/UpdateError.h"
#include "services/update/UpdateTool.h"
#include "support/Settled.h"

#include <QtTest>

// What a tool writes is read as it comes, whole when it stays within the limit, and a tool that writes past
// the limit is ended and refused, however much it would go on writing.
class UpdateToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void output_isWholeWithinItsLimit_andRefusedPastIt_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("limit");
        // The bytes read, or -2 when the tool is refused with the status given next.
        QTest::addColumn<qint64>("read");
        QTest::addColumn<int>("status");

        QTest::newRow("a few bytes") << u"/bin/sh"_qs << QStringList{u"-c"_qs, u"printf abc"_qs} << qint64(10)
                                     << qint64(3) << 0;
        QTest::newRow("nothing") << u"/bin/true"_qs << QStringList{} << qint64(10) << qint64(0) << 0;
        // Several reads of the pipe, the last of which reaches the limit exactly.
        QTest::newRow("many chunks, up to the limit")
            << u"/usr/bin/head"_qs << QStringList{u"-c"_qs, u"300000"_qs, u"/dev/zero"_qs} << qint64(300000)
            << qint64(300000) << 0;
        QTest::newRow("one byte past the limit")
            << u"/usr/bin/head"_qs << QStringList{u"-c"_qs, u"300001"_qs, u"/dev/zero"_qs} << qint64(300000)
            << qint64(-2) << -1;
        // Never ends by itself: only the limit ends it.
        QTest::newRow("without end") << u"/usr/bin/yes"_qs << QStringList{} << qint64(1 << 20) << qint64(-2)
                                     << -1;
        QTest::newRow("a status of its own")
            << u"/bin/sh"_qs << QStringList{u"-c"_qs, u"printf abc; exit 3"_qs} << qint64(10) << qint64(-2)
            << 3;
    }

    void output_isWholeWithinItsLimit_andRefusedPastIt()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(qint64, limit);
        QFETCH(qint64, read);
        QFETCH(int, status);

        Settled<QByteArray> written = settle(UpdateTool::output(program, arguments, limit), 30'000);
        if (read >= 0) {
            const QByteArray bytes = std::move(written).result();
            QCOMPARE(bytes.size(), read);
            if (program.endsWith(u"/head"))
                QCOMPARE(bytes.count('\0'), read);
            else if (read > 0)
                QCOMPARE(bytes, QByteArray("abc"));
            return;
        }
        const std::optional<UpdateError> failure = written.failure<UpdateError>();
        QVERIFY(failure);
        QCOMPARE(failure->localizedDescription(), UpdateTool::failed(program, status).localizedDescription());
    }
};

QTEST_GUILESS_MAIN(UpdateToolTest)
#include "tst_updatetool.moc"
