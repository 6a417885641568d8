/*
 * Checks that the raw texts of three enumerations convert both ways and that the readers refuse
 * anything else. One test turns the listed cases into text and compares the lists; the other sends
 * text through roundTrip, which picks the reader by a type name and gives text back, so its rows
 * need only strings. These raw texts matter beyond the code because grouping and ordering are
 * saved under them.
 */
#include "store/Grouping.h"
#include "store/Ordering.h"
#include "store/PickerKind.h"

#include <QtTest>

namespace {

// The readers under one signature, so one table covers the three enumerations.
QString roundTrip(const QString &type, const QString &raw)
{
    // Reads the text into a case and writes that case out again, so an accepted text must come
    // back unchanged. A type name other than Grouping or Ordering goes to the picker kind reader.
    std::optional<QString> read;
    if (type == u"Grouping") {
        if (const auto value = groupingFromRaw(raw))
            read = toRaw(*value);
    } else if (type == u"Ordering") {
        if (const auto value = orderingFromRaw(raw))
            read = toRaw(*value);
    } else if (const auto value = pickerKindFromRaw(raw)) {
        read = toRaw(*value);
    }
    // The brackets keep a refused text apart from "none", which is a real case of Grouping.
    return read.value_or(u"<none>"_qs);
}

// Keeps the order of the cases, so a single comparison covers both their order and their texts.
template<typename Enum>
QStringList rawTexts(const QList<Enum> &cases)
{
    QStringList texts;
    for (const Enum value : cases)
        texts.append(toRaw(value));
    return texts;
}

} // namespace

class RawValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cases_areListedInDeclarationOrderWithTheirRawTexts()
    {
        QCOMPARE(rawTexts(allGroupings()),
                 QStringList({u"status"_qs, u"assignee"_qs, u"priority"_qs, u"project"_qs, u"none"_qs}));
        QCOMPARE(rawTexts(allOrderings()),
                 QStringList({u"priority"_qs, u"updated"_qs, u"created"_qs, u"key"_qs, u"manual"_qs}));
        QCOMPARE(rawTexts(allPickerKinds()),
                 QStringList({u"status"_qs, u"priority"_qs, u"assignee"_qs, u"labels"_qs}));
        // Ties the ends of the lists to the enumerators themselves, which comparing texts alone
        // does not.
        QCOMPARE(allGroupings().first(), Grouping::status);
        QCOMPARE(allGroupings().last(), Grouping::none);
        QCOMPARE(allOrderings().last(), Ordering::manual);
        QCOMPARE(allPickerKinds().last(), PickerKind::labels);
    }

    void fromRaw_readsOnlyAnExactRawText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        const QString none = u"<none>"_qs;
        // An accepted text is its own expected result. Words such as status belong to more than
        // one enumeration, so the row names carry the type.
        for (const QString &raw : {u"status"_qs, u"assignee"_qs, u"priority"_qs, u"project"_qs, u"none"_qs})
            QTest::addRow("Grouping %s", qPrintable(raw)) << u"Grouping"_qs << raw << raw;
        for (const QString &raw : {u"priority"_qs, u"updated"_qs, u"created"_qs, u"key"_qs, u"manual"_qs})
            QTest::addRow("Ordering %s", qPrintable(raw)) << u"Ordering"_qs << raw << raw;
        for (const QString &raw : {u"status"_qs, u"priority"_qs, u"assignee"_qs, u"labels"_qs})
            QTest::addRow("PickerKind %s", qPrintable(raw)) << u"PickerKind"_qs << raw << raw;

        // Near misses must all be refused: there is no case folding, trimming, prefix matching or
        // borrowing from another enumeration.
        QTest::newRow("capitalised") << u"Grouping"_qs << u"Status"_qs << none;
        QTest::newRow("surrounding blank") << u"Grouping"_qs << u"status "_qs << none;
        QTest::newRow("empty") << u"Grouping"_qs << u""_qs << none;
        QTest::newRow("case of another enumeration") << u"Grouping"_qs << u"labels"_qs << none;
        QTest::newRow("layout value is no ordering") << u"Ordering"_qs << u"board"_qs << none;
        QTest::newRow("prefix") << u"Ordering"_qs << u"prio"_qs << none;
        QTest::newRow("singular label") << u"PickerKind"_qs << u"label"_qs << none;
        QTest::newRow("picker kind upper case") << u"PickerKind"_qs << u"ASSIGNEE"_qs << none;
    }
    void fromRaw_readsOnlyAnExactRawText()
    {
        QFETCH(QString, type);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(roundTrip(type, raw), expected);
    }
};

QTEST_APPLESS_MAIN(RawValuesTest)
#include "tst_rawvalues.moc"
