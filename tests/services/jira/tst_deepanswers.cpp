/*
 * Builds JSON texts nested far deeper than ordinary answers, hands them to JsonReader::parse and
 * checks what comes back. Small builders repeat an opening and a closing part around an inner
 * value, so a depth is a number in a data row. For well-formed input, descend walks down the
 * parsed value and reports how deep it got and what it found there. For malformed input,
 * decodingFailure captures the error's payload, which must name the exact byte where reading
 * stopped.
 */
#include "services/JiraError.h"
#include "services/jira/dto/FlattenedJson.h"
#include "services/jira/dto/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Answers nested past the 1,024 levels Qt's parser takes are read with what lies past a safe depth
// collapsed into its text; anything malformed still fails.
class DeepAnswersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deepAnswers_keepTheirShapeAndText_data();
    void deepAnswers_keepTheirShapeAndText();
    void malformedDeepAnswers_stillFail_data();
    void malformedDeepAnswers_stillFail();
};

namespace {

// Levels the parser still reads in an answer, as JsonReader::parse hands it over.
constexpr int parserLimit = 1024;
// The expected depths are computed from this constant, so the rows follow a change of keptDepth as
// long as it stays even and below the depth of the inputs.
constexpr int kept = FlattenedJson::keptDepth;

// The whole size is reserved first, so that a row of a million levels is built in one allocation.
// Zero times gives empty bytes.
QByteArray repeated(const QByteArray &part, int times)
{
    QByteArray bytes;
    bytes.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        bytes.append(part);
    return bytes;
}

// `levels` quote blocks of a document around `inner`: two JSON levels each.
QByteArray quoted(int levels, const QByteArray &inner)
{
    return repeated(R"({"type":"blockquote","content":[)", levels) + inner + repeated("]}", levels);
}

// A container as `inner` adds a level of its own: arrays(1024, {"text":"fond"}) is 1,025 levels
// deep, one more than the parser takes.
QByteArray arrays(int levels, const QByteArray &inner)
{
    return repeated("[", levels) + inner + repeated("]", levels);
}

// Objects whose only member, named "text", holds the next one.
QByteArray textMembers(int levels, const QByteArray &inner)
{
    return repeated(R"({"text":)", levels) + inner + repeated("}", levels);
}

// Follows the first child of every container (an array's first element, an object's "content" or
// container-valued "text") and says how many containers it went through and where it stopped.
std::pair<int, QByteArray> descend(QJsonValue value)
{
    // A loop rather than recursion, so depth costs no stack. "content" wins over "text" when an
    // object has both, and an object whose "text" is a string is where the walk stops. The value
    // reached is wrapped in an array because QJsonDocument only writes an array or an object at
    // its root; its keys come out sorted, hence "text" before "type" in the rows.
    int levels = 0;
    for (;;) {
        QJsonValue next;
        if (value.isArray() && !value.toArray().isEmpty())
            next = value.toArray().at(0);
        else if (value.isObject() && value.toObject().contains(u"content"))
            next = value.toObject().value(u"content");
        else if (value.isObject() &&
                 (value.toObject().value(u"text").isObject() || value.toObject().value(u"text").isArray()))
            next = value.toObject().value(u"text");
        else
            return {levels, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)};
        ++levels;
        value = next;
    }
}

// Gives the payload of the JiraError, or nothing when the bytes were parsed. Any other exception
// goes through to the test.
std::optional<QString> decodingFailure(const QByteArray &bytes)
{
    try {
        JsonReader::parse(bytes);
    } catch (const JiraError &error) {
        return error.payload();
    }
    return std::nullopt;
}

} // namespace

void DeepAnswersTest::deepAnswers_keepTheirShapeAndText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QByteArray>("reached");

    const QByteArray textNode = R"({"type":"text","text":"fond"})";
    QTest::newRow("arrays at the parser's limit, read whole")
        << arrays(parserLimit, R"("fond")") << parserLimit << QByteArray(R"(["fond"])");
    // The collapsed container is an array here, and it stays as an array holding one text node:
    // descend passes through the kept arrays and that one, hence kept + 1. A collapsed object
    // becomes the text node itself, which gives just kept in the rows below.
    QTest::newRow("arrays one level past it, collapsed")
        << arrays(parserLimit, R"({"text":"fond"})") << kept + 1
        << QByteArray(R"([{"text":"fond","type":"text"}])");
    // The innermost object holds a string, so descend stops on it without counting it: 1,024
    // objects give 1,023. The absence of a "type" member shows that nothing was collapsed.
    QTest::newRow("objects at the parser's limit, read whole")
        << textMembers(parserLimit, R"("fond")") << parserLimit - 1 << QByteArray(R"([{"text":"fond"}])");
    QTest::newRow("objects one level past it, collapsed") << textMembers(parserLimit + 1, R"("fond")") << kept
                                                          << QByteArray(R"([{"text":"fond","type":"text"}])");
    // 50,000 quote blocks make 100,000 levels, alternating object and array. With an even kept,
    // the first container past it is an object, so the count is kept.
    QTest::newRow("a document 100,000 levels deep")
        << quoted(50'000, textNode) << kept << QByteArray(R"([{"text":"fond","type":"text"}])");
    QTest::newRow("a million arrays")
        << arrays(1'000'000, textNode) << kept + 1 << QByteArray(R"([{"text":"fond","type":"text"}])");
    // Brackets, quotes and escapes inside strings open nothing; escapes and UTF-8 are decoded.
    QTest::newRow("strings holding brackets and escapes")
        << quoted(600, R"({"type":"text","text":"]}[{\"\\\u00e9\ud83d\ude00\n ]]]}}} \/é"})") << kept
        << QByteArray(R"([{"text":"]}[{\"\\é😀\n ]]]}}} /é","type":"text"}])");
    // The key must be skipped as a string: counting its brackets would upset the depth. Its value
    // "x" is no "text" member and leaves no trace.
    QTest::newRow("a key holding brackets") << quoted(600, R"({"type":"text","[{\"]}":"x","text":"fond"})")
                                            << kept << QByteArray(R"([{"text":"fond","type":"text"}])");
    // Every "text" member's string, a mention's included, in document order; other strings are left out.
    QTest::newRow("texts joined in document order")
        << quoted(
               600,
               R"({"type":"paragraph","content":[{"type":"text","text":"un "},)"
               R"({"type":"text","text":"deux ","marks":[{"type":"link","attrs":{"href":"https://a.fr"}}]},)"
               R"({"type":"mention","attrs":{"id":"acc-1","text":"@Anne"}},{"type":"text","text":true}]})")
        << kept << QByteArray(R"([{"text":"un deux @Anne","type":"text"}])");
    // What stays shallow is kept as written, past the deep part too.
    QTest::newRow("shallow siblings kept")
        << QByteArray(R"({"b":)") + quoted(600, textNode) +
               R"(,"content":[{"a":[2.5,-1,"x\"]}",null,false],"key":"K-1"}]})"
        << 2 << QByteArray(R"([{"a":[2.5,-1,"x\"]}",null,false],"key":"K-1"}])");
}

void DeepAnswersTest::deepAnswers_keepTheirShapeAndText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, levels);
    QFETCH(QByteArray, reached);

    const QJsonValue value = JsonReader::parse(bytes).value;

    // Depth and content are compared as one pair, so a failure in either fails the row.
    QCOMPARE(descend(value), std::make_pair(levels, reached));
}

void DeepAnswersTest::malformedDeepAnswers_stillFail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");

    const QByteArray open = repeated(R"({"type":"blockquote","content":[)", 600);
    const QByteArray close = repeated("]}", 600);
    // The inner value starts at this byte, counted from zero, and the offsets below are added to
    // it. In {"type" "text"} the brace is 0, the key covers 1 to 6, the space is 7, and the quote
    // found in place of a colon is 8.
    const qsizetype at = open.size();
    QTest::newRow("missing colon") << open + R"({"type" "text"})" + close << at + 8;
    QTest::newRow("trailing comma") << open + R"({"type":"text",})" + close << at + 15;
    QTest::newRow("comma missing between elements") << open + R"({"type":"text"} {})" + close << at + 16;
    // The offset is that of the character after the backslash, here x at 12, and not of the
    // backslash at 11.
    QTest::newRow("unknown escape") << open + R"({"type":"te\xt"})" + close << at + 12;
    QTest::newRow("short unicode escape") << open + R"({"type":"\u12"})" + close << at + 10;
    // Ordinary literals from here to the surrogate row, since a raw string would keep \xff as four
    // characters. The offset is that of the sequence's first byte, after the t at 9.
    QTest::newRow("invalid UTF-8") << open + "{\"type\":\"t\xff\"}" + close << at + 10;
    QTest::newRow("overlong UTF-8") << open + "{\"type\":\"t\xc0\xaf\"}" + close << at + 10;
    QTest::newRow("UTF-8 surrogate") << open + "{\"type\":\"t\xed\xa0\x80\"}" + close << at + 10;
    QTest::newRow("bad literal") << open + R"({"type":nul})" + close << at + 8;
    QTest::newRow("bad number") << open + R"({"type":-.5})" + close << at + 9;
    QTest::newRow("mismatched bracket") << open + R"({"type":"text"])" + close << at + 14;
    // No closing part is added: the input ends inside the string, and the offset is the input's
    // length.
    QTest::newRow("unterminated string") << open + R"({"type":"text)" << at + 13;
    QTest::newRow("unclosed") << open + R"({"type":"text"})" << at + 15;
    QTest::newRow("garbage after the answer")
        << open + R"({"type":"text"})" + close + " x" << at + 15 + close.size() + 1;
}

void DeepAnswersTest::malformedDeepAnswers_stillFail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);

    const std::optional<QString> failure = decodingFailure(bytes);

    QVERIFY(failure);
    // The opening parenthesis ends the prefix, so that an expected 24 does not match a reported
    // 240. The explanation after it is left unchecked.
    const QString start = u"JSON invalide à l’octet "_qs + QString::number(offset) + u" ("_qs;
    QVERIFY2(failure->startsWith(start), qPrintable(*failure));
}

QTEST_GUILESS_MAIN(DeepAnswersTest)
#include "tst_deepanswers.moc"
