/*
 * Pins the raw texts, the French labels and the listed order of three enumerations: accents,
 * appearance modes and row densities. Two helper templates turn a whole enumeration into a list of
 * strings, so one comparison covers content, order and count at once. A data-driven test then
 * feeds texts that must be refused to all three readers.
 */
#include "models/AccentChoice.h"
#include "models/AppearanceMode.h"
#include "models/RowDensity.h"

#include <QtTest>

namespace {

// Every case reads back from its raw text, in the listed order, and nothing else reads.
template<typename Enum>
QStringList rawTexts(const QList<Enum> &all, std::optional<Enum> (*fromRaw)(QStringView))
{
    // QCOMPARE can't stand in here, since its expansion holds a bare return. A failed round trip
    // returns one string instead, which no expected list equals.
    QStringList texts;
    for (const Enum value : all) {
        // An empty optional differs from any plain value, so an unreadable text fails here too.
        if (fromRaw(toRaw(value)) != value)
            return {u"round trip failed for "_qs + toRaw(value)};
        texts.append(toRaw(value));
    }
    return texts;
}

template<typename Enum>
QStringList labels(const QList<Enum> &all)
{
    QStringList texts;
    for (const Enum value : all)
        texts.append(label(value));
    return texts;
}

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accents_rawTextsAndLabelsInOrder()
    {
        QCOMPARE(rawTexts(allAccentChoices(), accentChoiceFromRaw),
                 (QStringList{u"indigo"_qs, u"blue"_qs, u"purple"_qs, u"pink"_qs, u"orange"_qs, u"green"_qs,
                              u"graphite"_qs}));
        // Same order as the raw texts above: "blue" and "Bleu" are both second.
        QCOMPARE(labels(allAccentChoices()),
                 (QStringList{u"Indigo (Zephyrin)"_qs, u"Bleu"_qs, u"Violet"_qs, u"Rose"_qs, u"Orange"_qs,
                              u"Vert"_qs, u"Graphite"_qs}));
    }

    void appearances_rawTextsAndLabelsInOrder()
    {
        QCOMPARE(rawTexts(allAppearanceModes(), appearanceModeFromRaw),
                 (QStringList{u"system"_qs, u"light"_qs, u"dark"_qs}));
        QCOMPARE(labels(allAppearanceModes()), (QStringList{u"Système"_qs, u"Clair"_qs, u"Sombre"_qs}));
    }

    void densities_rawTextsAndLabelsInOrder()
    {
        QCOMPARE(rawTexts(allRowDensities(), rowDensityFromRaw),
                 (QStringList{u"comfortable"_qs, u"compact"_qs}));
        QCOMPARE(labels(allRowDensities()), (QStringList{u"Confortable"_qs, u"Compacte"_qs}));
    }

    void unknownRawTexts_readAsNothing_data()
    {
        QTest::addColumn<QString>("raw");
        // Reading is case-sensitive: "indigo" is read, "Indigo" is not.
        QTest::newRow("capitalised accent") << u"Indigo"_qs;
        QTest::newRow("capitalised mode") << u"Dark"_qs;
        QTest::newRow("label instead of raw text") << u"Sombre"_qs;
        QTest::newRow("padded") << u" compact"_qs;
        // Empty text gives no value rather than a default case.
        QTest::newRow("empty") << QString();
        QTest::newRow("another enumeration's case") << u"week"_qs;
    }
    void unknownRawTexts_readAsNothing()
    {
        QFETCH(QString, raw);
        QCOMPARE(accentChoiceFromRaw(raw), std::optional<AccentChoice>());
        QCOMPARE(appearanceModeFromRaw(raw), std::optional<AppearanceMode>());
        QCOMPARE(rowDensityFromRaw(raw), std::optional<RowDensity>());
    }
};

QTEST_APPLESS_MAIN(AppearanceTest)
#include "tst_appearance.moc"
