/*
 * Writes an Info.json into a temporary folder, has BundleInfo::read() read that folder and
 * compares the whole result. The rows show that the identifier decides whether the file counts at
 * all, and that a value of the wrong type falls back to its default. A separate test covers a
 * folder without the file.
 */
#include "platform/BundleInfo.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Lets a BundleInfo be a column of test data.
Q_DECLARE_METATYPE(BundleInfo)

// Declared before any fixture: moc does not read raw string literals.
class BundleInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test takes the rows for a test from the slot of the same name ending in _data.
    void read_takesWhatInfoJsonSays_data();
    void read_takesWhatInfoJsonSays();
    void read_withoutInfoJson_isADevelopmentRun();
};

void BundleInfoTest::read_takesWhatInfoJsonSays_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<BundleInfo>("expected");
    // A bundle path of "*" stands for the test's folder.
    BundleInfo release;
    release.version = u"1.4.2"_qs;
    release.build = u"142"_qs;
    // The leading blank stands in the JSON below as well, so the two must be changed together.
    release.feed = u" https://releases.exemple.fr/latest.json"_qs;
    release.bundlePath = u"*"_qs;
    QTest::newRow("a release") << QByteArray(R"({"version":"1.4.2","build":"142",)"
                                             R"("feed":" https://releases.exemple.fr/latest.json",)"
                                             R"("identifier":"org.kestrelux.Kestrelux"})")
                               << release;
    // The identifier is right, so the folder is still reported. The numbers 1.4 and 142 and the
    // null feed are not texts, so those three fields keep their defaults.
    BundleInfo defaults;
    defaults.bundlePath = u"*"_qs;
    QTest::newRow("values that are not texts")
        << QByteArray(R"({"version":1.4,"build":142,"feed":null,"identifier":"org.kestrelux.Kestrelux"})")
        << defaults;
    // With a foreign identifier nothing is taken, not even the valid version "9.0", and no bundle
    // path is set.
    QTest::newRow("another application")
        << QByteArray(R"({"version":"9.0","identifier":"org.autre.App"})") << BundleInfo();
    QTest::newRow("no identifier") << QByteArray(R"({"version":"9.0","build":"900"})") << BundleInfo();
    QTest::newRow("not JSON") << QByteArray("version=9.0") << BundleInfo();
}

void BundleInfoTest::read_takesWhatInfoJsonSays()
{
    QFETCH(QByteArray, json);
    QFETCH(BundleInfo, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(u"Info.json"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes the text to disk before read() opens the file.
    file.close();
    // Rows that expect no bundle path keep it unset, so an unwanted path would fail the
    // comparison.
    if (expected.bundlePath)
        expected.bundlePath = QDir(folder.path()).absolutePath();
    QCOMPARE(BundleInfo::read(folder.path()), expected);
}

void BundleInfoTest::read_withoutInfoJson_isADevelopmentRun()
{
    // Laid out like the build tree: the program in bin/, nothing above it.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(u"bin"_qs));
    const BundleInfo info = BundleInfo::read(folder.path());
    QCOMPARE(info.version, u"dev"_qs);
    QCOMPARE(info.build, u"0"_qs);
    QCOMPARE(info.feed, std::nullopt);
    QCOMPARE(info.bundlePath, std::nullopt);
}

// These tests need neither an event loop nor an application object.
QTEST_APPLESS_MAIN(BundleInfoTest)
#include "tst_bundleinfo.moc"
