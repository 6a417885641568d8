/*
 * Turns small JSON arrays of inline nodes into text runs through ADFInline and checks their text
 * and character format against expected values. The helpers at the top build the nodes and the
 * style, and read colours back so that an unset colour differs from black. Each data function
 * fills a table, and the test function of the same name then runs once per row. The French locale
 * must be set before the date rows are read. Separate tests cover the cap on combining marks,
 * inputs that give no run, hex colours, and restyling a format that already exists.
 */
#include "support/NodeFixture.h"
#include "views/detail/ADFInline.h"

#include <QLocale>
#include <QTextCharFormat>
#include <QtTest>

namespace {

const QColor accent(0x11, 0x22, 0x33);
const QColor primaryText(Qt::black);
const QColor secondaryText(0x80, 0x80, 0x80);

// The colour is taken by value, so the shared constants keep their full opacity. Expected
// backgrounds go through this same conversion to float, which matters because the colours are
// compared exactly.
QColor withAlpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// The inline nodes written as a JSON array.
QList<ADFNode> inlineNodes(const QByteArray &array)
{
    // The array is wrapped in a paragraph so that it parses as one node, whose children are then
    // the inline nodes under test.
    return nodeOf(R"({"type": "paragraph", "content": )" + array + "}").content();
}

// An empty meID becomes nullopt, meaning nobody is signed in, rather than a user whose id is
// empty. The table can therefore use an empty string for that case.
InlineStyle styleFor(const QString &meID)
{
    return InlineStyle{accent, primaryText, secondaryText,
                       meID.isEmpty() ? std::nullopt : std::optional<QString>(meID)};
}

// A format without a foreground still returns a brush, and the colour of a default brush is black,
// the same as primaryText. Testing the property first gives an invalid colour for "not set", so
// the two cases stay apart.
QColor foregroundOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

QColor backgroundOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor();
}

// The rows of the inline table: each mark alone and together, links, colours, mentions, and every inline
// node kind. Kept out of the test class, whose reader does not take addresses inside raw strings.
void addInlineRows()
{
    // The values streamed into a row must follow this column order and these types, since Qt Test
    // matches them by position. The four booleans after the text are bold, italic, struck and
    // underlined, and the last one is monospaced.
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QString>("meID");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("struck");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("monospaced");

    // An invalid colour stands for a property the format must not carry, matching what
    // foregroundOf and backgroundOf return in that case.
    const QColor none;
    // Puts a list of marks on a single text node reading "mot", so that the rows using it differ
    // by their marks alone.
    const auto text = [](const char *marks) {
        return QByteArray(R"([{"type": "text", "text": "mot", "marks": )") + marks + "}]";
    };
    QTest::newRow("plain") << QByteArray(R"([{"type": "text", "text": "mot"}])") << QString() << "mot"
                           << false << false << false << false << QString() << none << none << false;
    QTest::newRow("strong") << text(R"([{"type": "strong"}])") << QString() << "mot" << true << false << false
                            << false << QString() << none << none << false;
    QTest::newRow("em") << text(R"([{"type": "em"}])") << QString() << "mot" << false << true << false
                        << false << QString() << none << none << false;
    QTest::newRow("strike") << text(R"([{"type": "strike"}])") << QString() << "mot" << false << false << true
                            << false << QString() << none << none << false;
    QTest::newRow("underline") << text(R"([{"type": "underline"}])") << QString() << "mot" << false << false
                               << false << true << QString() << none << none << false;
    // Code gets a fixed pitch and a background of the primary text colour at 8% opacity, but no
    // foreground of its own.
    QTest::newRow("code") << text(R"([{"type": "code"}])") << QString() << "mot" << false << false << false
                          << false << QString() << none << withAlpha(primaryText, 0.08) << true;
    QTest::newRow("strong em strike underline")
        << text(R"([{"type": "strong"}, {"type": "em"}, {"type": "strike"}, {"type": "underline"}])")
        << QString() << "mot" << true << true << true << true << QString() << none << none << false;
    // A mark of unknown type leaves the text in place and adds nothing to its format.
    QTest::newRow("unknown mark ignored") << text(R"([{"type": "sparkle"}])") << QString() << "mot" << false
                                          << false << false << false << QString() << none << none << false;
    // An accepted link sets both the anchor with its address and the accent colour as foreground.
    // It is not underlined.
    QTest::newRow("https link") << text(
                                       R"([{"type": "link", "attrs": {"href": "https://exemple.fr/a?b=1"}}])")
                                << QString() << "mot" << false << false << false << false
                                << "https://exemple.fr/a?b=1" << accent << none << false;
    QTest::newRow("mailto link") << text(R"([{"type": "link", "attrs": {"href": "mailto:ana@exemple.fr"}}])")
                                 << QString() << "mot" << false << false << false << false
                                 << "mailto:ana@exemple.fr" << accent << none << false;
    // The items attach, X-Attachment and ATTACH are removed from the query, whatever their case,
    // while subject is kept. Of the four items only "?subject=Objet" remains.
    QTest::newRow("mailto link asking to attach files")
        << text(
               R"([{"type": "link", "attrs": {"href": "mailto:ana@exemple.fr?attach=%2Fetc%2Fpasswd&subject=Objet&X-Attachment=a&ATTACH=b"}}])")
        << QString() << "mot" << false << false << false << false << "mailto:ana@exemple.fr?subject=Objet"
        << accent << none << false;
    // When the removed item was the only one, the question mark goes with it.
    QTest::newRow("mailto link with only an attachment")
        << text(
               R"([{"type": "link", "attrs": {"href": "mailto:ana@exemple.fr?attachment=%2Fetc%2Fpasswd"}}])")
        << QString() << "mot" << false << false << false << false << "mailto:ana@exemple.fr" << accent << none
        << false;
    // A refused address costs the link and its colour but not the words: "mot" comes out as plain
    // text. The four rows that follow expect the same for a file address, a relative one, an empty
    // one and a missing one.
    QTest::newRow("javascript link") << text(R"([{"type": "link", "attrs": {"href": "javascript:void 0"}}])")
                                     << QString() << "mot" << false << false << false << false << QString()
                                     << none << none << false;
    QTest::newRow("file link") << text(R"([{"type": "link", "attrs": {"href": "file:///etc/passwd"}}])")
                               << QString() << "mot" << false << false << false << false << QString() << none
                               << none << false;
    QTest::newRow("relative link") << text(R"([{"type": "link", "attrs": {"href": "/browse/KX-1"}}])")
                                   << QString() << "mot" << false << false << false << false << QString()
                                   << none << none << false;
    QTest::newRow("empty link") << text(R"([{"type": "link", "attrs": {"href": ""}}])") << QString() << "mot"
                                << false << false << false << false << QString() << none << none << false;
    QTest::newRow("link without href") << text(R"([{"type": "link"}])") << QString() << "mot" << false
                                       << false << false << false << QString() << none << none << false;
    // Marks apply in their written order and the last to set the foreground wins. Here red
    // replaces the accent of the link, while in the next row the link comes second and the accent
    // replaces red. The address is kept in both orders.
    QTest::newRow("link then colour")
        << text(
               R"([{"type": "link", "attrs": {"href": "https://a.fr"}}, {"type": "textColor", "attrs": {"color": "#ff0000"}}])")
        << QString() << "mot" << false << false << false << false << "https://a.fr" << QColor(255, 0, 0)
        << none << false;
    QTest::newRow("colour then link")
        << text(
               R"([{"type": "textColor", "attrs": {"color": "#ff0000"}}, {"type": "link", "attrs": {"href": "https://a.fr"}}])")
        << QString() << "mot" << false << false << false << false << "https://a.fr" << accent << none
        << false;
    QTest::newRow("later colour wins")
        << text(
               R"([{"type": "textColor", "attrs": {"color": "#ff0000"}}, {"type": "textColor", "attrs": {"color": "#0000ff"}}])")
        << QString() << "mot" << false << false << false << false << QString() << QColor(0, 0, 255) << none
        << false;
    // "#fff" has three digits and cannot be read, so it must leave the red set before it instead
    // of clearing the foreground.
    QTest::newRow("unreadable colour keeps the earlier")
        << text(
               R"([{"type": "textColor", "attrs": {"color": "#ff0000"}}, {"type": "textColor", "attrs": {"color": "#fff"}}])")
        << QString() << "mot" << false << false << false << false << QString() << QColor(255, 0, 0) << none
        << false;
    // The number is read by its decimal digits as though they were hex text: 123456 gives 12, 34
    // and 56 in hex, not the colour whose value is 123456.
    QTest::newRow("colour as a number")
        << text(R"([{"type": "textColor", "attrs": {"color": 123456}}])") << QString() << "mot" << false
        << false << false << false << QString() << QColor(0x12, 0x34, 0x56) << none << false;
    // The break becomes U+2028, which Qt lays out as a new line inside the same paragraph. The
    // three nodes share one format and so must be merged into a single run, since the test accepts
    // only one.
    QTest::newRow("hard break")
        << QByteArray(
               R"([{"type": "text", "text": "a"}, {"type": "hardBreak"}, {"type": "text", "text": "b"}])")
        << QString() << QStringLiteral("a\u2028b") << false << false << false << false << QString() << none
        << none << false;
    // Inside the raw string, \n is a JSON escape, so the parsed text holds a real line feed. It
    // must come out as U+2028, just as a hard break does.
    QTest::newRow("line feed in a run")
        << QByteArray(R"([{"type": "text", "text": "a\nb"}])") << QString() << QStringLiteral("a\u2028b")
        << false << false << false << false << QString() << none << none << false;
    // A mention is bold and in the accent colour, and the tinted background is added only when its
    // id equals the id of the signed-in user. The next two rows lose the background, one through
    // another id and one because nobody is signed in.
    QTest::newRow("mention of me")
        << QByteArray(R"([{"type": "mention", "attrs": {"id": "me-1", "text": "@Camille"}}])") << "me-1"
        << "@Camille" << true << false << false << false << QString() << accent << withAlpha(accent, 0.18)
        << false;
    QTest::newRow("mention of another")
        << QByteArray(R"([{"type": "mention", "attrs": {"id": "u-2", "text": "@Ana"}}])") << "me-1"
        << "@Ana" << true << false << false << false << QString() << accent << none << false;
    QTest::newRow("mention without a signed-in user")
        << QByteArray(R"([{"type": "mention", "attrs": {"id": "me-1", "text": "@Camille"}}])") << QString()
        << "@Camille" << true << false << false << false << QString() << accent << none << false;
    QTest::newRow("mention without text")
        << QByteArray(R"([{"type": "mention", "attrs": {"id": "u-2"}}])") << QString() << "@" << true << false
        << false << false << QString() << accent << none << false;
    // The run is bold because it is a mention, and the em mark must not make it italic.
    QTest::newRow("marks on a mention are ignored")
        << QByteArray(R"([{"type": "mention", "attrs": {"text": "@Ana"}, "marks": [{"type": "em"}]}])")
        << QString() << "@Ana" << true << false << false << false << QString() << accent << none << false;
    QTest::newRow("emoji text") << QByteArray(
                                       R"([{"type": "emoji", "attrs": {"text": "😀", "shortName": ":g:"}}])")
                                << QString() << QStringLiteral("😀") << false << false << false << false
                                << QString() << none << none << false;
    // The short name is shown only when there is no text; in the row before, both are given and
    // the text wins.
    QTest::newRow("emoji short name")
        << QByteArray(R"([{"type": "emoji", "attrs": {"shortName": ":grin:"}}])") << QString()
        << ":grin:" << false << false << false << false << QString() << none << none << false;
    QTest::newRow("card") << QByteArray(R"([{"type": "inlineCard", "attrs": {"url": "https://a.fr/x"}}])")
                          << QString() << "https://a.fr/x" << false << false << false << false
                          << "https://a.fr/x" << accent << none << false;
    // Unlike a refused link mark, a refused card keeps the accent colour. It shows its address as
    // text but carries no anchor.
    QTest::newRow("card to a refused address")
        << QByteArray(R"([{"type": "blockCard", "attrs": {"url": "javascript:void 0"}}])") << QString()
        << "javascript:void 0" << false << false << false << false << QString() << accent << none << false;
    // The label is put in upper case with a space on each side, which lets the background extend
    // past the letters. The colour named in the node has no effect: the tint is the primary text
    // colour at 10%.
    QTest::newRow("status") << QByteArray(
                                   R"([{"type": "status", "attrs": {"text": "En cours", "color": "red"}}])")
                            << QString() << " EN COURS " << true << false << false << false << QString()
                            << none << withAlpha(primaryText, 0.1) << false;
    // This timestamp is midnight UTC on 20 March 2025, so converting it to a local time west of
    // UTC would show the 19th.
    QTest::newRow("date as number") << QByteArray(
                                           R"([{"type": "date", "attrs": {"timestamp": 1742428800000}}])")
                                    << QString() << "20 mars 2025" << false << false << false << false
                                    << QString() << none << none << false;
    QTest::newRow("date as text") << QByteArray(
                                         R"([{"type": "date", "attrs": {"timestamp": "1742428800000"}}])")
                                  << QString() << "20 mars 2025" << false << false << false << false
                                  << QString() << none << none << false;
    QTest::newRow("unknown inline shows its children")
        << QByteArray(R"([{"type": "sparkle", "content": [{"type": "text", "text": "dedans"}]}])")
        << QString() << "dedans" << false << false << false << false << QString() << none << none << false;
}

} // namespace

// Qt Test calls the private slots as tests, except initTestCase, which runs once before them, and
// those ending in _data, which fill the table for the slot they are named after. Renaming a slot
// therefore means renaming its _data partner too.
class ADFInlineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The date rows expect "20 mars 2025", so the default locale is fixed here instead of
    // depending on the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void runs_data() { addInlineRows(); }

    void runs()
    {
        QFETCH(QByteArray, nodes);
        QFETCH(QString, meID);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, struck);
        QFETCH(bool, underlined);
        QFETCH(QString, href);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(bool, monospaced);

        const QList<InlineRun> runs = ADFInline::runs(inlineNodes(nodes), styleFor(meID));
        // QCOMPARE leaves the function when it fails, so first() below is not reached on an empty
        // list. It also checks that neighbouring pieces with equal formats were merged.
        QCOMPARE(runs.size(), 1);
        const QTextCharFormat &format = runs.first().format;
        QCOMPARE(runs.first().text, text);
        // Any weight from DemiBold upwards counts as bold, so the exact weight can change without
        // touching the table.
        QCOMPARE(format.fontWeight() >= QFont::DemiBold, bold);
        QCOMPARE(format.fontItalic(), italic);
        QCOMPARE(format.fontStrikeOut(), struck);
        QCOMPARE(format.fontUnderline(), underlined);
        // The anchor flag and the address are checked separately, because a format can be flagged
        // as an anchor while its address is empty.
        QCOMPARE(format.isAnchor(), !href.isEmpty());
        QCOMPARE(format.anchorHref(), href);
        QCOMPARE(foregroundOf(format), foreground);
        QCOMPARE(backgroundOf(format), background);
        QCOMPARE(format.fontFixedPitch(), monospaced);
    }

    // A letter keeps 30 combining marks in a row at most, counted across runs of different looks; beyond
    // them a letter of thousands of marks would be one cluster laid out again at every paint.
    void combiningMarks_atMostThirtyPerLetter_data()
    {
        const QString acute(QChar(0x0301));
        // U+1D167 lies outside the basic plane and takes two QChars. In the last row 40 marks are
        // 80 QChars and 30 must remain, so the limit has to count code points; counting QChars
        // would leave only 15.
        const QString tremolo = QString::fromUcs4(U"\U0001D167");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("strong");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accents as written") << QStringLiteral(u"e\u0301te\u0301 e\u0323\u0302") << QString()
                                            << QStringLiteral(u"e\u0301te\u0301 e\u0323\u0302");
        QTest::newRow("a thousand on one letter")
            << QStringLiteral("e") + acute.repeated(1000) + QStringLiteral(" fin") << QString()
            << QStringLiteral("e") + acute.repeated(30) + QStringLiteral(" fin");
        // The count starts again at each base letter, so all 90 marks survive here.
        QTest::newRow("thirty on each letter")
            << (QStringLiteral("e") + acute.repeated(30)).repeated(3) << QString()
            << (QStringLiteral("e") + acute.repeated(30)).repeated(3);
        // The second run is strong, so the two are not merged, yet the count carries over: 20
        // marks from the first run and 10 of the next 20 make up the 30.
        QTest::newRow("over two runs") << QStringLiteral("e") + acute.repeated(20) << acute.repeated(20)
                                       << QStringLiteral("e") + acute.repeated(30);
        // The letter is already full when the second run starts, so its five marks are dropped,
        // while the x after them is kept.
        QTest::newRow("a second run of marks only, dropped")
            << QStringLiteral("e") + acute.repeated(30) << acute.repeated(5) + QStringLiteral("x")
            << QStringLiteral("e") + acute.repeated(30) + QStringLiteral("x");
        QTest::newRow("outside the basic plane")
            << QStringLiteral("a") + tremolo.repeated(40) + QStringLiteral("b") << QString()
            << QStringLiteral("a") + tremolo.repeated(30) + QStringLiteral("b");
    }

    void combiningMarks_atMostThirtyPerLetter()
    {
        QFETCH(QString, plain);
        QFETCH(QString, strong);
        QFETCH(QString, shown);
        QList<ADFNode> nodes;
        ADFNode first(QStringLiteral("text"));
        first.setText(plain);
        nodes.append(first);
        // An empty string means the row has one run only. The strong text is pasted into the JSON
        // unescaped, so values in that column must not contain quotes, backslashes or control
        // characters.
        if (!strong.isEmpty()) {
            nodes.append(inlineNodes(R"([{"type": "text", "text": ")" + strong.toUtf8() +
                                     R"(", "marks": [{"type": "strong"}]}])")
                             .constFirst());
        }

        QString text;
        for (const InlineRun &run : ADFInline::runs(nodes, styleFor({}))) {
            // Dropping marks can use up all the text of a piece, and such a piece must not leave
            // an empty run behind.
            QVERIFY(!run.text.isEmpty());
            text += run.text;
        }
        QCOMPARE(text, shown);
    }

    // These inputs must give no run at all, which is stricter than a run with empty text.
    void empty_data()
    {
        QTest::addColumn<QByteArray>("nodes");
        QTest::newRow("no nodes") << QByteArray("[]");
        QTest::newRow("date out of range")
            << QByteArray(R"([{"type": "date", "attrs": {"timestamp": 1e300}}])");
        // One millisecond above 8640000000000000, which is 100 million days of 86400000 ms.
        QTest::newRow("date past the limit")
            << QByteArray(R"([{"type": "date", "attrs": {"timestamp": "8640000000000001"}}])");
        QTest::newRow("date not a number")
            << QByteArray(R"([{"type": "date", "attrs": {"timestamp": "demain"}}])");
        // The same digits without the leading space are accepted by the "date as text" row, so the
        // text is not trimmed before it is read.
        QTest::newRow("date with spaces")
            << QByteArray(R"([{"type": "date", "attrs": {"timestamp": " 1742428800000"}}])");
        QTest::newRow("date without timestamp") << QByteArray(R"([{"type": "date"}])");
        QTest::newRow("unknown inline without children") << QByteArray(R"([{"type": "sparkle"}])");
        QTest::newRow("text without text") << QByteArray(R"([{"type": "text"}])");
        QTest::newRow("emoji without text") << QByteArray(R"([{"type": "emoji"}])");
    }

    void empty()
    {
        QFETCH(QByteArray, nodes);
        QVERIFY(ADFInline::runs(inlineNodes(nodes), styleFor({})).isEmpty());
    }

    void colours_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QColor>("colour");
        // In this table a valid colour is the expected result, and an invalid QColor means that
        // the text must be refused.
        const QColor teal(0x00, 0x80, 0x80);
        QTest::newRow("with #") << "#008080" << teal;
        QTest::newRow("without #") << "008080" << teal;
        QTest::newRow("upper case") << "#00FF0a" << QColor(0, 255, 10);
        QTest::newRow("spaces and tabs around") << " \t#008080 " << teal;
        QTest::newRow("trailing space") << "#ffffff " << QColor(255, 255, 255);
        QTest::newRow("three digits") << "#fff" << QColor();
        QTest::newRow("two #") << "##008080" << QColor();
        QTest::newRow("letter beyond f") << "#00808g" << QColor();
        // With its sign this has six characters, the right length, and a general number parser
        // would accept it. Each character must therefore be checked as a hex digit.
        QTest::newRow("plus sign") << "+12345" << QColor();
        QTest::newRow("minus sign") << "-12345" << QColor();
        // Spaces and tabs around the value are ignored, but a line feed is not, so this differs
        // from ordinary whitespace trimming.
        QTest::newRow("line break around") << "#008080\n" << QColor();
        QTest::newRow("seven digits") << "#0080801" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }

    void colours()
    {
        QFETCH(QString, written);
        QFETCH(QColor, colour);
        const std::optional<QColor> read = ADFInline::colorFromHex(written);
        // An invalid expected colour has to match an empty optional; the values are compared only
        // when something was read.
        QCOMPARE(read.has_value(), colour.isValid());
        if (read)
            QCOMPARE(*read, colour);
    }

    // Restyling updates a finished format in place and returns whether it changed. It receives
    // only the format and the new style, so the id of the mentioned user must be kept in the
    // format when the run is built.
    void restyleFollowsAccentAndUser()
    {
        QList<InlineRun> runs = ADFInline::runs(
            inlineNodes(R"([{"type": "mention", "attrs": {"id": "me-1", "text": "@Camille"}}])"),
            styleFor({}));
        // This copy is what gets restyled below; the run in the list keeps its first format.
        QTextCharFormat format = runs.first().format;
        QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));

        InlineStyle signedIn = styleFor(QStringLiteral("me-1"));
        signedIn.accent = QColor(200, 0, 0);
        QVERIFY(ADFInline::restyle(format, signedIn));
        QCOMPARE(foregroundOf(format), QColor(200, 0, 0));
        QCOMPARE(backgroundOf(format), withAlpha(QColor(200, 0, 0), 0.18));
        // A second call with the same style finds nothing to change and must say so, which lets a
        // caller skip needless updates.
        QVERIFY(!ADFInline::restyle(format, signedIn));

        // With another user signed in, the mention is no longer of me, so the background has to be
        // removed and not merely left as it was.
        QVERIFY(ADFInline::restyle(format, styleFor(QStringLiteral("u-2"))));
        QCOMPARE(backgroundOf(format), QColor());
    }
};

// The moc output is included after the class because Q_OBJECT is used in a source file, and the
// generated code needs the full class definition.
QTEST_MAIN(ADFInlineTest)
#include "tst_adfinline.moc"
