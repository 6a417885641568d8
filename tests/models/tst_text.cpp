/*
 * Pins the text helpers on Unicode edge cases: folding, trimming, splitting into characters,
 * bounding combining marks, shortening, finding line-break places and parsing integers. Each data
 * function fills a table and the test of the same name runs once per row. Lengths and positions
 * count UTF-16 units, so an emoji outside the basic plane takes two. Two helpers also carry a
 * running count through a pointer, which lets a caller feed a long text in pieces and keep the
 * bound across the joins.
 */
#include "models/Text.h"

#include <QtTest>

class TextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fold_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents and case") << u"Élé À FAIRE"_qs << u"ele a faire"_qs;
        // One accent is a separate mark and the other is part of its letter. Both spellings must
        // fold to the same text.
        QTest::newRow("decomposed accent") << u"e\u0301t\u00E9"_qs << u"ete"_qs;
        QTest::newRow("turkish dotted I is not locale-bound") << u"\u0130"_qs << u"i"_qs;
        // Ø has no canonical decomposition, so there is no mark to take off and only the case
        // changes.
        QTest::newRow("stroke letters stay") << u"Ørsted"_qs << u"ørsted"_qs;
        // A Hangul syllable decomposes into several jamo. The result must hold the single composed
        // syllable again.
        QTest::newRow("hangul recomposed") << u"\uD55C"_qs << u"\uD55C"_qs;
        QTest::newRow("cjk unchanged") << u"日本"_qs << u"日本"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void fold()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Text::fold(input), expected);
    }

    // The three expected columns belong to three trims: spaces and tabs, all whitespace including
    // line breaks, and the plain U+0020 space alone.
    void trims_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("spacesAndTabs");
        QTest::addColumn<QString>("whitespace");
        QTest::addColumn<QString>("plainSpaces");
        QTest::newRow("tabs and spaces") << u"\t a b \t"_qs << u"a b"_qs << u"a b"_qs << u"\t a b \t"_qs;
        QTest::newRow("line breaks kept by the first set")
            << u"\n a \r\n"_qs << u"\n a \r\n"_qs << u"a"_qs << u"\n a \r\n"_qs;
        // The no-break space and the em space go with the first two trims, while the plain trim
        // leaves them.
        QTest::newRow("no-break space is a space")
            << u"\u00A0x\u2003"_qs << u"x"_qs << u"x"_qs << u"\u00A0x\u2003"_qs;
        // U+2028 and U+0085 count as line breaks here, so only the whitespace trim removes them.
        QTest::newRow("line separator")
            << u"\u2028x\u0085"_qs << u"\u2028x\u0085"_qs << u"x"_qs << u"\u2028x\u0085"_qs;
        QTest::newRow("only spaces") << u"   "_qs << QString() << QString() << QString();
        // The plain trim takes the last space and then stops at the tab, giving "a" and a tab.
        QTest::newRow("plain spaces only") << u"  a\t "_qs << u"a"_qs << u"a"_qs << u"a\t"_qs;
        QTest::newRow("astral letters kept") << u" 😀 "_qs << u"😀"_qs << u"😀"_qs << u"😀"_qs;
    }
    void trims()
    {
        QFETCH(QString, input);
        QFETCH(QString, spacesAndTabs);
        QFETCH(QString, whitespace);
        QFETCH(QString, plainSpaces);
        QCOMPARE(Text::trimSpacesAndTabs(input), spacesAndTabs);
        QCOMPARE(Text::trimWhitespace(input), whitespace);
        QCOMPARE(Text::trimPlainSpaces(input), plainSpaces);
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("combining mark") << u"e\u0301a"_qs << QStringList{u"e\u0301"_qs, u"a"_qs};
        // The thumb and its skin tone are two code points and four UTF-16 units, yet one piece.
        QTest::newRow("emoji with skin tone") << u"👍🏽x"_qs << QStringList{u"👍🏽"_qs, u"x"_qs};
        // Two regional indicators form one flag and must not come apart.
        QTest::newRow("flag") << u"🇫🇷"_qs << QStringList{u"🇫🇷"_qs};
        QTest::newRow("crlf is one") << u"\r\n"_qs << QStringList{u"\r\n"_qs};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void graphemes()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QCOMPARE(Text::graphemes(input), expected);
    }

    // A letter keeps `most` marks in a row; the count goes on from `before` (the marks that ended the
    // previous piece) and `after` is what ends this text.
    void withBoundedCombiningMarks_data()
    {
        const QString acute(QChar(0x0301));
        const QString tremolo = QString::fromUcs4(U"\U0001D167"); // a mark outside the basic plane
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("after");
        // The last letter carries two marks and nothing follows, so the count ends at 2.
        QTest::newRow("accents as written")
            << u"e\u0301te\u0301 e\u0323\u0302"_qs << 30 << 0 << u"e\u0301te\u0301 e\u0323\u0302"_qs << 2;
        // Marks 31 to 1000 are dropped. The space and the letters after them set the count back to
        // 0.
        QTest::newRow("a thousand on one letter") << u"e"_qs + acute.repeated(1000) + u" fin"_qs << 30 << 0
                                                  << u"e"_qs + acute.repeated(30) + u" fin"_qs << 0;
        // The count starts again at each letter, so 30 marks on all three letters pass untouched
        // and the last 30 remain as the final count.
        QTest::newRow("exactly the bound on each letter")
            << (u"e"_qs + acute.repeated(30)).repeated(3) << 30 << 0
            << (u"e"_qs + acute.repeated(30)).repeated(3) << 30;
        QTest::newRow("marks at the start, none before")
            << acute.repeated(5) + u"x"_qs << 3 << 0 << acute.repeated(3) + u"x"_qs << 0;
        // 28 marks were already seen, so 30 - 28 = 2 of the five are kept before the x resets the
        // count.
        QTest::newRow("carried from the previous piece")
            << acute.repeated(5) + u"x"_qs << 30 << 28 << acute.repeated(2) + u"x"_qs << 0;
        // Dropped marks are counted as well: 30 + 5 = 35. The next piece therefore still knows it
        // is over the bound.
        QTest::newRow("already at the bound, all dropped")
            << acute.repeated(5) << 30 << 30 << QString() << 35;
        // Each of these marks takes two UTF-16 units but counts once, so 30 kept marks are 60
        // units.
        QTest::newRow("outside the basic plane") << u"a"_qs + tremolo.repeated(40) + u"b"_qs << 30 << 0
                                                 << u"a"_qs + tremolo.repeated(30) + u"b"_qs << 0;
        // The lone surrogate is kept and resets the count. Two of the three marks after it stay,
        // and the count ends at 3.
        QTest::newRow("an unpaired surrogate is a letter")
            << u"a"_qs + acute.repeated(3) + QChar(0xD800) + acute.repeated(3) << 2 << 0
            << u"a"_qs + acute.repeated(2) + QChar(0xD800) + acute.repeated(2) << 3;
        QTest::newRow("empty") << QString() << 30 << 4 << QString() << 4;
    }
    void withBoundedCombiningMarks()
    {
        QFETCH(QString, input);
        QFETCH(int, most);
        QFETCH(int, before);
        QFETCH(QString, expected);
        QFETCH(int, after);
        // The count goes in as the marks before this piece and comes out as the marks at its end.
        int inARow = before;
        QCOMPARE(Text::withBoundedCombiningMarks(input, most, &inARow), expected);
        QCOMPARE(inARow, after);
        // Without the pointer the count starts at 0, so only rows with nothing carried over can be
        // compared.
        if (before == 0)
            QCOMPARE(Text::withBoundedCombiningMarks(input, most), expected);
    }

    void shortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("short enough") << u"Champ requis"_qs << 12 << u"Champ requis"_qs;
        // The ellipsis is part of the limit: ten units of text and one for it make 11.
        QTest::newRow("one too many") << u"Champ requis"_qs << 11 << u"Champ requ…"_qs;
        QTest::newRow("a pair kept whole") << u"ab😀c"_qs << 5 << u"ab😀c"_qs;
        // Six units are too many for 5. Keeping four would end on the first half of the emoji, so
        // the cut moves back to three.
        QTest::newRow("a pair never split") << u"abc😀d"_qs << 5 << u"abc…"_qs;
        // Here the four kept units end just after the pair, so the emoji stays and the ellipsis is
        // the fifth unit.
        QTest::newRow("a pair before the cut") << u"ab😀cd"_qs << 5 << u"ab😀…"_qs;
        QTest::newRow("a long message") << QString(100'000, u'x') << 300 << QString(299, u'x') + u"…"_qs;
    }
    void shortened()
    {
        QFETCH(QString, text);
        QFETCH(int, most);
        QFETCH(QString, shortened);
        QCOMPARE(Text::shortened(text, most), shortened);
    }

    // The places a zero-width space goes so that no run goes on for more than `longest` units without a
    // chance to break a line; the count goes on from `before` and `after` is what ends this text.
    void missingBreaks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("before");
        QTest::addColumn<QList<qsizetype>>("places");
        QTest::addColumn<int>("after");
        const QString acute(QChar(0x0301));
        const QString face = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("words") << u"un deux trois"_qs << 5 << 0 << QList<qsizetype>{} << 5;
        // Places are indexes into the input as given, not shifted by breaks inserted earlier.
        // After the break at 8, two letters remain.
        QTest::newRow("one long word") << u"a"_qs.repeated(10) << 4 << 0 << QList<qsizetype>{4, 8} << 2;
        // The space at index 6 resets the count, so the second word, starting at 7, breaks at 7 +
        // 4 = 11.
        QTest::newRow("long words between spaces")
            << u"aaaaaa bbbbbb"_qs << 4 << 0 << QList<qsizetype>{4, 11} << 2;
        QTest::newRow("line breaks and zero-width spaces count")
            << u"aaa\naaa\u200Baaa\u2028aaa"_qs << 4 << 0 << QList<qsizetype>{} << 3;
        // Three units came before, so one more reaches 4 and the break goes at index 1. Two units
        // follow it.
        QTest::newRow("carried from the previous piece") << u"aaa"_qs << 4 << 3 << QList<qsizetype>{1} << 2;
        // One face leaves the count at 2, below 3, so the second follows and brings it to 4. The
        // break comes before the third, a unit later than the bound because a pair stays whole.
        QTest::newRow("never inside a pair of surrogates")
            << face.repeated(3) << 3 << 0 << QList<qsizetype>{4} << 2;
        // The bound is reached at index 4, but the accent there belongs to the e, so the break
        // waits until 5.
        QTest::newRow("never between a letter and its mark")
            << u"aaae"_qs + acute + u"bb"_qs << 4 << 0 << QList<qsizetype>{5} << 2;
        // The bound is reached at index 3, yet the joiners hold the break back through 3, 4 and 5.
        // At 6 the run is twice the bound and a break is placed, though a joiner comes just
        // before.
        QTest::newRow("never around a joiner")
            << u"aaa\u200Db\u200Dcc"_qs << 3 << 0 << QList<qsizetype>{6} << 2;
        // Joiners delay a break only up to twice the bound: with 2, it comes at 4. The remaining
        // four units end just as the count reaches 4 again.
        QTest::newRow("joined past twice the bound")
            << u"a\u200D"_qs.repeated(4) << 2 << 0 << QList<qsizetype>{4} << 4;
        QTest::newRow("empty") << QString() << 4 << 2 << QList<qsizetype>{} << 2;
    }
    void missingBreaks()
    {
        QFETCH(QString, input);
        QFETCH(int, longest);
        QFETCH(int, before);
        QFETCH(QList<qsizetype>, places);
        QFETCH(int, after);
        // Passed by pointer like the mark count: units since the last break go in, and the new
        // count comes out.
        int sinceBreak = before;
        QCOMPARE(Text::missingBreaks(input, longest, &sinceBreak), places);
        QCOMPARE(sinceBreak, after);
    }

    // Three UTF-16 units give two code points, the surrogate pair being joined into one.
    void scalars() { QCOMPARE(Text::scalars(u"a😀"_qs), (QList<char32_t>{U'a', U'😀'})); }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << u"123"_qs << true << qint64(123);
        QTest::newRow("plus") << u"+7"_qs << true << qint64(7);
        QTest::newRow("minus") << u"-7"_qs << true << qint64(-7);
        QTest::newRow("max") << u"9223372036854775807"_qs << true << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << u"-9223372036854775808"_qs << true << std::numeric_limits<qint64>::min();
        // One past either end of the 64-bit range is refused, not clamped or wrapped. The 0 in
        // invalid rows is a filler that is never compared.
        QTest::newRow("above max") << u"9223372036854775808"_qs << false << qint64(0);
        QTest::newRow("below min") << u"-9223372036854775809"_qs << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("sign only") << u"+"_qs << false << qint64(0);
        QTest::newRow("two signs") << u"+-1"_qs << false << qint64(0);
        QTest::newRow("leading space") << u" 1"_qs << false << qint64(0);
        QTest::newRow("trailing space") << u"1 "_qs << false << qint64(0);
        QTest::newRow("letter") << u"12a"_qs << false << qint64(0);
        // Digits of other scripts are refused although Unicode gives them a decimal value.
        QTest::newRow("arabic-indic digit") << u"\u0661"_qs << false << qint64(0);
        QTest::newRow("fullwidth digit") << u"\uFF11"_qs << false << qint64(0);
        QTest::newRow("leading zeros") << u"007"_qs << true << qint64(7);
    }
    void parseInteger()
    {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto parsed = Text::parseInteger(input);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }
};

QTEST_APPLESS_MAIN(TextTest)
#include "tst_text.moc"
