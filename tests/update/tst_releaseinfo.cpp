/*
 * Checks how release descriptions are read from and written to JSON, and the French text of update
 * errors. Decoding rows pair a JSON text with either the expected release or an empty optional,
 * which stands for an UpdateError being thrown. Encoding rows list the keys that must appear, and
 * each result is then decoded again to prove that nothing was lost. The error rows compare
 * complete sentences, so a change of wording or spacing fails here.
 */
#include "services/update/ReleaseInfo.h"
#include "services/update/UpdateError.h"

#include <QJsonDocument>
#include <QtTest>

// The data columns below carry these types inside a QVariant, the optional included, since an
// empty one marks a row that must fail to decode.
Q_DECLARE_METATYPE(std::optional<ReleaseInfo>)
Q_DECLARE_METATYPE(ReleaseInfo)
Q_DECLARE_METATYPE(UpdateError)

// Declared before any fixture: moc does not read raw string literals.
class ReleaseInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_isStrictOnWhatItNeeds_data();
    void decode_isStrictOnWhatItNeeds();
    void decode_namesWhatIsWrong();
    void encode_leavesOutWhatIsAbsent_data();
    void encode_leavesOutWhatIsAbsent();
    void errors_sayWhatHappenedInFrench_data();
    void errors_sayWhatHappenedInFrench();
};

namespace {

// Builds a release with the four required fields and leaves the optional ones unset. The url and
// the digest have to stay in step with the JSON fragment of the decoding rows, or the expected
// values no longer match.
ReleaseInfo release(QString version, QString build)
{
    ReleaseInfo info;
    info.version = std::move(version);
    info.build = std::move(build);
    info.url = u"Kestrelux-1.4.2.zip"_qs;
    info.sha256 = u"ABCDEF0123"_qs;
    return info;
}

} // namespace

void ReleaseInfoTest::decode_isStrictOnWhatItNeeds_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<ReleaseInfo>>("expected");
    // Kept without its braces so that a row can append keys before closing the object: adding
    // ,"size":12.5} after it gives one complete text with a single odd value.
    const QByteArray required =
        R"("version":"1.4.2","build":"142","url":"Kestrelux-1.4.2.zip","sha256":"ABCDEF0123")";
    const ReleaseInfo plain = release(u"1.4.2"_qs, u"142"_qs);
    ReleaseInfo full = plain;
    full.size = 5242880;
    full.minimumSystemVersion = u"6.4"_qs;
    full.publishedAt = u"2025-03-20"_qs;
    full.notes = u"**Nouveau** : la palette."_qs;
    ReleaseInfo integralSize = plain;
    integralSize.size = 12;
    // Empty on purpose: the test function takes it as the sign that decoding must throw.
    const std::optional<ReleaseInfo> fails;

    QTest::newRow("required keys only") << QByteArray("{" + required + "}") << std::optional(plain);
    QTest::newRow("every key") << QByteArray(
                                      "{" + required +
                                      R"(,"size":5242880,"minimumSystemVersion":"6.4",)"
                                      R"("publishedAt":"2025-03-20","notes":"**Nouveau** : la palette."})")
                               << std::optional(full);
    // A null in an optional key counts as an absent key, so the result equals the plain release. A
    // null in a required key is an error, as the digest row below shows.
    QTest::newRow("null optional keys")
        << QByteArray("{" + required + R"(,"size":null,"minimumSystemVersion":null,"notes":null})")
        << std::optional(plain);
    QTest::newRow("extra keys are ignored")
        << QByteArray("{" + required + R"(,"signature":"untrusted comment","channel":{"beta":true}})")
        << std::optional(plain);
    // 12.0 and 12 are the same number in JSON, so both give a size of 12; only a real fraction
    // such as 12.5 is refused.
    QTest::newRow("a size written with a zero fraction")
        << QByteArray("{" + required + R"(,"size":12.0})") << std::optional(integralSize);
    QTest::newRow("missing digest") << QByteArray(R"({"version":"1.4.2","build":"142","url":"a.zip"})")
                                    << fails;
    QTest::newRow("null digest") << QByteArray(
                                        R"({"version":"1.4.2","build":"142","url":"a.zip","sha256":null})")
                                 << fails;
    // Values are not converted: the number 142 is refused where the text "142" is accepted, just
    // as the size given as text is refused further down.
    QTest::newRow("numeric build") << QByteArray(
                                          R"({"version":"1.4.2","build":142,"url":"a.zip","sha256":"ab"})")
                                   << fails;
    QTest::newRow("fractional size") << QByteArray("{" + required + R"(,"size":12.5})") << fails;
    QTest::newRow("size as text") << QByteArray("{" + required + R"(,"size":"12"})") << fails;
    QTest::newRow("notes of another type") << QByteArray("{" + required + R"(,"notes":["a"]})") << fails;
    // The element inside would decode by itself; the failure comes from the top level, which has
    // to be an object.
    QTest::newRow("an array") << QByteArray("[{" + required + "}]") << fails;
    QTest::newRow("not JSON") << QByteArray("<html>404</html>") << fails;
    QTest::newRow("empty") << QByteArray() << fails;
}

void ReleaseInfoTest::decode_isStrictOnWhatItNeeds()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<ReleaseInfo>, expected);
    if (expected) {
        QCOMPARE(ReleaseInfo::decode(json), *expected);
        // Rows that decode end here, so the code below deals only with input that must be refused.
        return;
    }
    try {
        ReleaseInfo::decode(json);
        // Reached only if nothing was thrown. QFAIL records the failure and leaves the function,
        // so the checks in the handler do not run for it.
        QFAIL("decoded");
    } catch (const UpdateError &error) {
        QCOMPARE(error.kind(), UpdateError::Kind::UnreadableFeed);
        // Only the start is compared, because the detail after the colon depends on the row;
        // decode_namesWhatIsWrong checks one message in full.
        QVERIFY(
            error.localizedDescription().startsWith(u"Réponse du serveur de mises à jour illisible : "_qs));
        // The detail must be there for each refused row, even for input of zero bytes.
        QVERIFY(!error.payload().isEmpty());
    }
}

void ReleaseInfoTest::decode_namesWhatIsWrong()
{
    try {
        // The digest is left out, so the message has to name the key sha256 and say that its value
        // is absent, after the general sentence about an unreadable answer.
        ReleaseInfo::decode(R"({"version":"1.4.2","build":"142","url":"a.zip"})");
        QFAIL("decoded");
    } catch (const UpdateError &error) {
        QCOMPARE(error.localizedDescription(),
                 u"Réponse du serveur de mises à jour illisible : sha256 : valeur manquante"_qs);
    }
}

void ReleaseInfoTest::encode_leavesOutWhatIsAbsent_data()
{
    QTest::addColumn<ReleaseInfo>("release");
    QTest::addColumn<QStringList>("keys");
    const ReleaseInfo plain = release(u"2.0"_qs, u"200"_qs);
    // The keys are listed in alphabetical order because QJsonObject::keys() returns them sorted,
    // and the lists are compared element by element.
    QTest::newRow("required only") << plain
                                   << QStringList{u"build"_qs, u"sha256"_qs, u"url"_qs, u"version"_qs};
    // An optional field that was set is written even when it holds an empty text or 0. Testing for
    // emptiness or zero instead of presence would drop both keys and fail this row.
    ReleaseInfo empty = plain;
    empty.notes = u""_qs;
    empty.size = 0;
    QTest::newRow("empty notes and a zero size are values")
        << empty << QStringList{u"build"_qs, u"notes"_qs, u"sha256"_qs, u"size"_qs, u"url"_qs, u"version"_qs};
    ReleaseInfo some = plain;
    some.minimumSystemVersion = u"6.4"_qs;
    // Not a date in any format: the field is plain text and has to pass through encoding and
    // decoding unchanged.
    some.publishedAt = u"hier"_qs;
    QTest::newRow("some optional keys") << some << QStringList{u"build"_qs,       u"minimumSystemVersion"_qs,
                                                               u"publishedAt"_qs, u"sha256"_qs,
                                                               u"url"_qs,         u"version"_qs};
}

void ReleaseInfoTest::encode_leavesOutWhatIsAbsent()
{
    QFETCH(ReleaseInfo, release);
    QFETCH(QStringList, keys);
    const QJsonObject json = release.toJson();
    QCOMPARE(json.keys(), keys);
    // The key list alone would accept a key written with a null value, so the values are checked
    // too.
    for (const QJsonValue &value : json)
        QVERIFY(!value.isNull());
    // What is written reads back the same.
    QCOMPARE(ReleaseInfo::decode(QJsonDocument(json).toJson()), release);
}

void ReleaseInfoTest::errors_sayWhatHappenedInFrench_data()
{
    // The errors are built by the named functions of UpdateError, so each row ties one of them and
    // its argument to the sentence shown to the user.
    QTest::addColumn<UpdateError>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("bad response") << UpdateError::badResponse(404)
                                  << u"Le serveur de mises à jour a répondu 404."_qs;
    QTest::newRow("signature") << UpdateError::signature(u"signature illisible"_qs)
                               << u"Signature refusée : signature illisible"_qs;
    // The spaces inside the guillemets are no-break spaces, written as escapes to keep them
    // visible; ordinary spaces would fail the comparison.
    QTest::newRow("not writable")
        << UpdateError::notWritable(u"/opt/Kestrelux.app"_qs)
        << u"Impossible d'écrire dans «\u00A0/opt/Kestrelux.app\u00A0». Installe la mise à jour à la main."_qs;
    // The text is passed on as it is, with no introduction, unlike the signature error, which puts
    // its own words before the reason.
    QTest::newRow("tool") << UpdateError::tool(u"unzip a échoué (9)."_qs) << u"unzip a échoué (9)."_qs;
    QTest::newRow("checksum") << UpdateError::checksum()
                              << u"Le fichier téléchargé est corrompu (empreinte SHA-256 différente)."_qs;
    QTest::newRow("missing app") << UpdateError::missingApp()
                                 << u"L'archive ne contient pas Kestrelux.app."_qs;
    // The accented letter in the path checks that text outside ASCII reaches the message
    // unchanged.
    QTest::newRow("disk full") << UpdateError::diskFull(u"/home/léa/.cache/Kestrelux/updates"_qs)
                               << u"Le disque est plein : impossible d'écrire dans "
                                  u"«\u00A0/home/léa/.cache/Kestrelux/updates\u00A0»."_qs;
    QTest::newRow("not installed")
        << UpdateError::notInstalled(u"2.0"_qs)
        << u"Kestrelux 2.0 n'a pas pu être installé. Installe la mise à jour à la main."_qs;
}

void ReleaseInfoTest::errors_sayWhatHappenedInFrench()
{
    QFETCH(UpdateError, error);
    QFETCH(QString, text);
    QCOMPARE(error.localizedDescription(), text);
}

// No application object is created: the tests only handle values and need neither an event loop
// nor a window system.
QTEST_APPLESS_MAIN(ReleaseInfoTest)
#include "tst_releaseinfo.moc"
