/*
 * Checks how the seven flags of a DisplayProperties are read from JSON, written back, compared and
 * hashed. Reading is all or nothing: one missing or ill-typed member gives no value instead of a
 * partly filled one. Text fixtures go through read(), which parses them first, while values that
 * are not objects go straight to fromJson. Qt Test runs a test once per row of the function with
 * the same name plus _data, so a new case usually needs just another row.
 */
#include "store/DisplayProperties.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

std::optional<DisplayProperties> read(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A malformed fixture ends the run here. Its document would otherwise yield an empty object,
    // and a row that expects no value would pass for the wrong reason.
    if (error.error != QJsonParseError::NoError)
        qFatal("test fixture is not JSON: %s", json.constData());
    return DisplayProperties::fromJson(document.object());
}

DisplayProperties flags(bool key, bool priority, bool type, bool labels, bool assignee, bool dueDate,
                        bool updated)
{
    // The values go in by position and all are bool, so the compiler cannot notice two that are
    // swapped; keep this order in step with the struct.
    return DisplayProperties{key, priority, type, labels, assignee, dueDate, updated};
}

} // namespace

// Lets the optional travel in a QVariant, as a test column needs. The macro has to stand at global
// scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<DisplayProperties>)

class DisplayPropertiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultValue_showsEverythingButTheType()
    {
        QCOMPARE(DisplayProperties(), flags(true, true, false, true, true, true, true));
    }

    void fromJson_needsAllSevenBooleans_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<DisplayProperties>>("expected");
        const std::optional<DisplayProperties> none;
        QTest::newRow("all seven")
            << QByteArray(R"({"key":false,"priority":true,"type":true,"labels":false,"assignee":true,)"
                          R"("dueDate":false,"updated":true})")
            << std::optional(flags(false, true, true, false, true, false, true));
        QTest::newRow("members in another order, unknown member ignored")
            << QByteArray(R"({"updated":false,"dueDate":true,"assignee":false,"labels":true,"type":false,)"
                          R"("priority":false,"key":true,"colour":"red"})")
            << std::optional(flags(true, false, false, true, false, true, false));
        // Here key is false while its default is true, so a reader that filled the gap from the
        // defaults would return a blend of both; the row expects no value at all.
        QTest::newRow("updated missing, key false: nothing, not a mix")
            << QByteArray(R"({"key":false,"priority":true,"type":true,"labels":false,"assignee":true,)"
                          R"("dueDate":false})")
            << none;
        QTest::newRow("key missing")
            << QByteArray(R"({"priority":true,"type":true,"labels":true,"assignee":true,"dueDate":true,)"
                          R"("updated":true})")
            << none;
        QTest::newRow("number in place of a Boolean")
            << QByteArray(R"({"key":1,"priority":true,"type":true,"labels":true,"assignee":true,)"
                          R"("dueDate":true,"updated":true})")
            << none;
        QTest::newRow("text in place of a Boolean")
            << QByteArray(R"({"key":true,"priority":true,"type":"false","labels":true,"assignee":true,)"
                          R"("dueDate":true,"updated":true})")
            << none;
        QTest::newRow("null member")
            << QByteArray(R"({"key":true,"priority":true,"type":true,"labels":true,"assignee":true,)"
                          R"("dueDate":null,"updated":true})")
            << none;
        QTest::newRow("member name in another case")
            << QByteArray(R"({"key":true,"priority":true,"type":true,"labels":true,"assignee":true,)"
                          R"("duedate":true,"updated":true})")
            << none;
        QTest::newRow("empty object") << QByteArray("{}") << none;
    }
    void fromJson_needsAllSevenBooleans()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<DisplayProperties>, expected);
        QCOMPARE(read(json), expected);
    }

    void fromJson_valueThatIsNoObject_isNone_data()
    {
        QTest::addColumn<QJsonValue>("json");
        // Seven Booleans in the order of the flags: the array is refused for its shape, not for
        // lacking a value.
        QTest::newRow("array") << QJsonValue(QJsonArray{true, true, false, true, true, true, true});
        QTest::newRow("Boolean") << QJsonValue(true);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void fromJson_valueThatIsNoObject_isNone()
    {
        QFETCH(QJsonValue, json);
        QCOMPARE(DisplayProperties::fromJson(json), std::nullopt);
    }

    void toJson_namesTheSevenMembers_andReadsBack_data()
    {
        QTest::addColumn<DisplayProperties>("display");
        QTest::newRow("default") << DisplayProperties();
        QTest::newRow("each flag flipped") << flags(false, false, true, false, false, false, false);
        QTest::newRow("only the due date") << flags(false, false, false, false, false, true, false);
    }
    void toJson_namesTheSevenMembers_andReadsBack()
    {
        QFETCH(DisplayProperties, display);
        const QJsonObject json = display.toJson();
        // QJsonObject returns its keys sorted, so the expected names stand in alphabetical order,
        // and an extra or missing member fails the comparison.
        QCOMPARE(json.keys(), QStringList({u"assignee"_qs, u"dueDate"_qs, u"key"_qs, u"labels"_qs,
                                           u"priority"_qs, u"type"_qs, u"updated"_qs}));
        // Two names swapped alike in toJson and fromJson would pass both the key list and the
        // round trip. Comparing single members catches that for these two.
        QCOMPARE(json.value(u"dueDate"_qs), QJsonValue(display.dueDate));
        QCOMPARE(json.value(u"type"_qs), QJsonValue(display.type));
        QCOMPARE(DisplayProperties::fromJson(json), display);
    }

    void equalityAndHash_coverEveryFlag()
    {
        const DisplayProperties base;
        QCOMPARE(qHash(base, 7), qHash(DisplayProperties(), 7));
        for (bool DisplayProperties::*flag :
             {&DisplayProperties::key, &DisplayProperties::priority, &DisplayProperties::type,
              &DisplayProperties::labels, &DisplayProperties::assignee, &DisplayProperties::dueDate,
              &DisplayProperties::updated}) {
            DisplayProperties changed;
            changed.*flag = !(changed.*flag);
            QVERIFY(changed != base);
            // Different values may share a hash in general; with the seed fixed at 7, this asks
            // that flipping one flag changes it.
            QVERIFY(qHash(changed, 7) != qHash(base, 7));
        }
    }
};

QTEST_APPLESS_MAIN(DisplayPropertiesTest)
#include "tst_displayproperties.moc"
