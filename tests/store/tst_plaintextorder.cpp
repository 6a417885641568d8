/*
 * Checks the strict ordering of two strings by Unicode scalar value after composition. Each data
 * row holds one pair and the expected result of calling less in that direction. Equal texts must
 * give false both ways, which sorting algorithms require of a comparison.
 */
#include "store/PlainTextOrder.h"

#include <QtTest>

class PlainTextOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void less_comparesScalarValuesOfComposedTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("upper case before lower case") << u"Z"_qs << u"a"_qs << true;
        QTest::newRow("lower case after upper case") << u"a"_qs << u"Z"_qs << false;
        QTest::newRow("upper-case key before the same key in lower case") << u"ABC"_qs << u"abc"_qs << true;
        QTest::newRow("prefix first") << u"AB"_qs << u"ABC"_qs << true;
        QTest::newRow("longer after prefix") << u"ABC"_qs << u"AB"_qs << false;
        QTest::newRow("equal texts") << u"ABC"_qs << u"ABC"_qs << false;
        QTest::newRow("empty before any") << QString() << u"A"_qs << true;
        // "é" as one character and as "e" plus U+0301 must tie, so neither this row nor its mirror
        // may return true.
        QTest::newRow("composed equals decomposed") << u"\u00E9"_qs << u"e\u0301"_qs << false;
        QTest::newRow("decomposed equals composed") << u"e\u0301"_qs << u"\u00E9"_qs << false;
        QTest::newRow("accented letter after every ASCII letter") << u"\u00E9"_qs << u"z"_qs << false;
        // UTF-16 code units would reverse this pair: U+1F600 is stored starting with 0xD83D, which
        // is below 0xE000, although its scalar value is higher.
        QTest::newRow("private use before astral") << u"\uE000"_qs << u"\U0001F600"_qs << true;
        QTest::newRow("astral after private use") << u"\U0001F600"_qs << u"\uFFFD"_qs << false;
        QTest::newRow("last before surrogates before astral") << u"\uD7FF"_qs << u"\U00010000"_qs << true;
        QTest::newRow("astral scalars in order") << u"\U00010000"_qs << u"\U0001F600"_qs << true;
    }
    void less_comparesScalarValuesOfComposedTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(PlainTextOrder::less(a, b), less);
    }
};

// No application object is created, so less has to work without one.
QTEST_APPLESS_MAIN(PlainTextOrderTest)
#include "tst_plaintextorder.moc"
