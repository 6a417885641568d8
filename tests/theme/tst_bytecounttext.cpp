/*
 * Checks how ByteCountText writes sizes in French: decimal units of 1000, a comma for decimals and
 * a no-break space before the unit. The data rows pin the points where the text changes form, and
 * the last test takes the two ends of qint64. No application object is needed, hence the appless
 * main.
 */
#include "views/theme/ByteCountText.h"

#include <QtTest>

class ByteCountTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void file_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The space is U+00A0, which looks like a plain one in a failure message but does not
        // compare equal to it.
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("nothing") << qint64(0) << u"Zéro"_qs + nbsp + u"Ko"_qs;
        QTest::newRow("one byte") << qint64(1) << u"1"_qs + nbsp + u"octet"_qs;
        QTest::newRow("a few bytes") << qint64(12) << u"12"_qs + nbsp + u"octets"_qs;
        QTest::newRow("bytes") << qint64(999) << u"999"_qs + nbsp + u"octets"_qs;
        QTest::newRow("one kilo") << qint64(1000) << u"1"_qs + nbsp + u"Ko"_qs;
        QTest::newRow("kilos are whole") << qint64(12'499) << u"12"_qs + nbsp + u"Ko"_qs;
        QTest::newRow("kilos round") << qint64(12'500) << u"13"_qs + nbsp + u"Ko"_qs;
        // Rounding can carry into the next unit: 999,600 bytes would round to 1000 Ko, and is
        // written as 1 Mo instead.
        QTest::newRow("up to the next unit") << qint64(999'600) << u"1"_qs + nbsp + u"Mo"_qs;
        QTest::newRow("one decimal") << qint64(1'540'000) << u"1,5"_qs + nbsp + u"Mo"_qs;
        QTest::newRow("no trailing zero") << qint64(20'000'000) << u"20"_qs + nbsp + u"Mo"_qs;
        // Decimals grow with the unit: 1.254 Go keeps two and gives 1,25, while 1.54 Mo above
        // keeps one and gives 1,5.
        QTest::newRow("two decimals") << qint64(1'254'000'000) << u"1,25"_qs + nbsp + u"Go"_qs;
        QTest::newRow("tera") << qint64(3'100'000'000'000) << u"3,1"_qs + nbsp + u"To"_qs;
    }

    void file()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCountText::file(bytes), text);
    }

    // An attachment's size as the site gave it; none at all where the site gave none, which is no empty file.
    void attachment_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        const QString nbsp(QChar(0x00A0));
        // Zero means an unknown size here and gives an empty text, unlike file(), which writes it
        // as "Zéro Ko".
        QTest::newRow("not given") << qint64(0) << QString();
        QTest::newRow("no file's") << qint64(-12) << QString();
        QTest::newRow("past any file") << std::numeric_limits<qint64>::max() << QString();
        QTest::newRow("bytes") << qint64(532) << u"532"_qs + nbsp + u"octets"_qs;
        QTest::newRow("kilos") << qint64(12'000) << u"12"_qs + nbsp + u"Ko"_qs;
    }
    void attachment()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        Attachment file;
        file.size = size;
        QCOMPARE(ByteCountText::attachment(file), text);
    }

    // Whatever a size holds, it is written without overflowing: the least value has no opposite.
    void extremes_areWrittenInTheLargestUnit_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("negative");
        QTest::newRow("the largest") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("the least") << std::numeric_limits<qint64>::min() << true;
    }

    void extremes_areWrittenInTheLargestUnit()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, negative);
        const QString text = ByteCountText::file(bytes);
        // Po is the last unit used, even past a thousand of it: the largest qint64 is about 9,223
        // Po.
        QVERIFY2(text.endsWith(QChar(0x00A0) + u"Po"_qs), qPrintable(text));
        // Accepts either the hyphen or the true minus sign U+2212, as the sign depends on the
        // locale data.
        QCOMPARE(text.startsWith(u'-') || text.startsWith(QChar(0x2212)), negative);
    }
};

QTEST_APPLESS_MAIN(ByteCountTextTest)
#include "tst_bytecounttext.moc"
