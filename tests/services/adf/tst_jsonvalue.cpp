/*
 * Checks how JSON values are read, compared, converted and written back, mostly by way of short
 * JSON texts. valueOf turns a text into a JSONValue through Qt's parser and textOf goes the other
 * way, so a row can state its input and its expectation as text. A slot with a matching _data slot
 * runs once per table row. The remaining slots stand alone, some of them building in code the
 * values that JSON text cannot express, such as NaN.
 */
#include "services/adf/ADFFormatError.h"
#include "services/adf/ADFNode.h"
#include "services/adf/JSONValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

// A narrow string literal must not quietly become a boolean.
static_assert(!std::is_constructible_v<JSONValue, const char *>);

namespace {

// Reads the one value of a JSON text, wrapping it in an array so scalars can be written bare.
JSONValue valueOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + json + ']', &error);
    // A fixture that does not parse is a mistake in the test itself, so the whole run aborts here
    // instead of comparing a meaningless value.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", json.constData());
    // The first element alone is taken, so the text must hold exactly one value: "1,2" would
    // quietly read as 1. An empty text makes at(0) Undefined, which fromJson refuses by throwing.
    return JSONValue::fromJson(document.array().at(0));
}

// QJsonDocument holds an array or an object at its top, so the value is wrapped in an array of
// one: 3 comes out as [3], and expectations must include the brackets.
QByteArray textOf(const JSONValue &value)
{
    return QJsonDocument(QJsonArray{value.toJson()}).toJson(QJsonDocument::Compact);
}

} // namespace

class JSONValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each flag says whether the accessor returns a value at all. Where a flag is false, the
    // column after it is filler that is not compared.
    void accessorsFollowTheValueKind_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasString");
        QTest::addColumn<QString>("string");
        QTest::addColumn<bool>("hasInteger");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("integral number") << QByteArray("3") << true << u"3"_qs << true << qint64(3);
        QTest::newRow("negative integral number")
            << QByteArray("-3") << true << u"-3"_qs << true << qint64(-3);
        QTest::newRow("numeric string") << QByteArray("\"12\"") << true << u"12"_qs << true << qint64(12);
        // Truncation and not rounding: 2.7 gives 2, while the string form keeps the fraction.
        QTest::newRow("fraction truncates") << QByteArray("2.7") << true << u"2.7"_qs << true << qint64(2);
        QTest::newRow("negative fraction truncates toward zero")
            << QByteArray("-2.7") << true << u"-2.7"_qs << true << qint64(-2);
        // The double nearest to 0.1 is not exactly 0.1; the text must be the shortest one that
        // reads back as the same double, without a tail of digits.
        QTest::newRow("shortest exact form") << QByteArray("0.1") << true << u"0.1"_qs << true << qint64(0);
        // The parser has already made a number of 1e3, so it has an integer. The same characters
        // inside a JSON string, a few rows down, have none.
        QTest::newRow("exponent written integral")
            << QByteArray("1e3") << true << u"1000"_qs << true << qint64(1000);
        QTest::newRow("boolean") << QByteArray("true") << false << QString() << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << QString() << false << qint64(0);
        QTest::newRow("array") << QByteArray("[1]") << false << QString() << false << qint64(0);
        QTest::newRow("object") << QByteArray("{\"a\":1}") << false << QString() << false << qint64(0);
        QTest::newRow("signed string") << QByteArray("\"+7\"") << true << u"+7"_qs << true << qint64(7);
        QTest::newRow("string with a space is no integer")
            << QByteArray("\" 12\"") << true << u" 12"_qs << false << qint64(0);
        QTest::newRow("empty string") << QByteArray("\"\"") << true << QString() << false << qint64(0);
        QTest::newRow("string with exponent is no integer")
            << QByteArray("\"1e3\"") << true << u"1e3"_qs << false << qint64(0);
        // One more than the largest qint64, 9223372036854775807: the string form survives, and the
        // integer is absent instead of wrapped or clamped.
        QTest::newRow("string beyond 64 bits") << QByteArray("\"9223372036854775808\"") << true
                                               << u"9223372036854775808"_qs << false << qint64(0);
        QTest::newRow("number beyond 64 bits")
            << QByteArray("1e20") << true << u"1e+20"_qs << false << qint64(0);
    }
    void accessorsFollowTheValueKind()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasString);
        QFETCH(QString, string);
        QFETCH(bool, hasInteger);
        QFETCH(qint64, integer);
        const JSONValue value = valueOf(json);
        QCOMPARE(value.string().has_value(), hasString);
        // A failed QCOMPARE returns from the slot, so the optional is dereferenced only once its
        // presence is confirmed.
        if (hasString)
            QCOMPARE(*value.string(), string);
        QCOMPARE(value.integer().has_value(), hasInteger);
        if (hasInteger)
            QCOMPARE(*value.integer(), integer);
    }

    void readingKeepsKindAndWritingGivesItBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        QTest::newRow("null") << QByteArray("null") << int(JSONValue::Kind::Null);
        QTest::newRow("false") << QByteArray("false") << int(JSONValue::Kind::Bool);
        QTest::newRow("number") << QByteArray("-1.5") << int(JSONValue::Kind::Number);
        QTest::newRow("string") << QByteArray("\"é\\n\"") << int(JSONValue::Kind::String);
        QTest::newRow("nested array") << QByteArray("[1,[true,null],\"x\"]") << int(JSONValue::Kind::Array);
        // Members stand in key order and without spaces because the compact writer puts them out
        // that way; any other layout would fail the comparison of texts.
        QTest::newRow("nested object")
            << QByteArray("{\"a\":{\"b\":[1,2]},\"c\":null}") << int(JSONValue::Kind::Object);
    }
    void readingKeepsKindAndWritingGivesItBack()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        const JSONValue value = valueOf(json);
        QCOMPARE(int(value.kind()), kind);
        QCOMPARE(textOf(value), textOf(valueOf(json)));
        // Stronger than the line before, which would also pass if both readings lost the same
        // thing.
        QCOMPARE(textOf(value), '[' + json + ']');
    }

    void equalityAndHashing_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("integer and decimal forms") << QByteArray("3") << QByteArray("3.0") << true;
        // Both zeros must hash alike as well, although their bit patterns differ.
        QTest::newRow("signed zeros") << QByteArray("-0.0") << QByteArray("0") << true;
        QTest::newRow("number and its text") << QByteArray("1") << QByteArray("\"1\"") << false;
        QTest::newRow("member order")
            << QByteArray("{\"a\":1,\"b\":2}") << QByteArray("{\"b\":2,\"a\":1}") << true;
        QTest::newRow("element order") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
        QTest::newRow("null and false") << QByteArray("null") << QByteArray("false") << false;
        QTest::newRow("empty array and empty object") << QByteArray("[]") << QByteArray("{}") << false;
        QTest::newRow("different member value")
            << QByteArray("{\"a\":1}") << QByteArray("{\"a\":2}") << false;
    }
    void equalityAndHashing()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(bool, equal);
        const JSONValue a = valueOf(left);
        const JSONValue b = valueOf(right);
        QCOMPARE(a == b, equal);
        // Equal values must hash equally under the same seed. Unequal ones may collide, so nothing
        // is checked for them.
        if (equal)
            QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    void builtValuesMatchReadOnes()
    {
        const JSONValue built(JSONValue::Object{
            {u"n"_qs, JSONValue(3)},
            {u"big"_qs, JSONValue(qint64(1) << 40)},
            {u"s"_qs, JSONValue(u"x"_qs)},
            {u"b"_qs, JSONValue(true)},
            {u"a"_qs, JSONValue(JSONValue::Array{JSONValue(nullptr), JSONValue()})},
        });
        // 1 shifted left by 40 is 1099511627776, which needs more than 32 bits. Both
        // JSONValue(nullptr) and the default JSONValue() must equal a read null.
        QCOMPARE(built, valueOf("{\"n\":3,\"big\":1099511627776,\"s\":\"x\",\"b\":true,\"a\":[null,null]}"));
    }

    void nonFiniteNumbersAreRefused()
    {
        QVERIFY(!JSONValue::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!JSONValue::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY(!JSONValue::fromDouble(-std::numeric_limits<double>::infinity()));
        QCOMPARE(JSONValue::fromDouble(1.5)->string(), u"1.5"_qs);
        QVERIFY_THROWS_EXCEPTION(ADFFormatError, JSONValue::fromJson(QJsonValue(qQNaN())));
        QVERIFY_THROWS_EXCEPTION(ADFFormatError,
                                 JSONValue::fromJson(QJsonArray{1, QJsonValue(qInf())}, u"attrs"_qs));
        // Undefined is what Qt returns for a missing member or element; it is not the same as null
        // and must not become one.
        QVERIFY_THROWS_EXCEPTION(ADFFormatError, JSONValue::fromJson(QJsonValue(QJsonValue::Undefined)));
    }

    void failureNamesWhereTheValueIsWrong()
    {
        // The exception is caught by hand because its path is compared. The infinity is the second
        // element, so "[1]" is appended to the path given by the caller.
        try {
            JSONValue::fromJson(QJsonArray{1, QJsonValue(qInf())}, u"attrs.x"_qs);
            QFAIL("a non-finite number was read");
        } catch (const ADFFormatError &error) {
            QCOMPARE(error.path(), u"attrs.x[1]"_qs);
            QVERIFY(error.localizedDescription().contains(u"attrs.x[1]"_qs));
        }
    }

    // Converting the node directly must give the same value as parsing its JSON, and writing that
    // value must match what the node itself writes.
    void documentConvertsToTheSameTreeAsItsJSON()
    {
        const QByteArray json = R"({"type":"doc","version":1,"content":[{"type":"paragraph","content":[
            {"type":"text","text":"a","marks":[{"type":"link","attrs":{"href":"https://e.x"}}]}]}]})";
        const ADFNode document = ADFNode::fromJson(QJsonDocument::fromJson(json).object());
        const JSONValue value = JSONValue::from(document);
        QCOMPARE(value, JSONValue::fromJson(QJsonDocument::fromJson(json).object()));
        QCOMPARE(value.toJson(), document.toJson());
        const QByteArray mark = R"({"type":"link","attrs":{"href":"https://e.x"}})";
        // The path goes from the document to its paragraph, then to the text run and its first
        // mark, so a lone mark converts as well as a whole tree.
        QCOMPARE(JSONValue::from(document.content().at(0).content().at(0).marks()->at(0)), valueOf(mark));
    }
};

QTEST_APPLESS_MAIN(JSONValueTest)
#include "tst_jsonvalue.moc"
