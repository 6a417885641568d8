/*
 * Checks that preferences written through UserDefaults come back with the same type and value,
 * both from the object that wrote them and from a copy of its file read afresh. A second group
 * goes the other way: it puts a raw line in a file and compares what the string, Boolean, list and
 * JSON readers make of it. The tests share one key and one temporary folder, where newPath() gives
 * a new file name per call, so they do not depend on one another. Entries follow the INI notation
 * of QSettings, which decides how quotes, commas and a leading @ are read.
 */
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString key = u"pref.key"_qs;

// A second file with the same text: a fresh QSettings reads it from disk, as the next launch would, instead
// of the copy this process keeps of the file it wrote.
UserDefaults reloaded(const UserDefaults &written)
{
    // QFile::copy() does not overwrite, so a given file can be reloaded once: a second call finds
    // the .copy file and ends the test run. The copy also holds just what has reached the disk, so
    // a value still kept in memory would be missing from it.
    const QString copyPath = written.fileName() + u".copy"_qs;
    if (!QFile::copy(written.fileName(), copyPath))
        qFatal("cannot copy the preferences file");
    return UserDefaults(copyPath);
}

// Optionals as variants, so one table can compare every reader: an invalid variant stands for none.
template<typename T>
QVariant asVariant(const std::optional<T> &value)
{
    // false and an empty string give valid variants, so they stay distinct from none.
    return value ? QVariant::fromValue(*value) : QVariant();
}

QJsonValue parsedJson(const QByteArray &text)
{
    // The brackets let a lone value such as 42.5 through, since QJsonDocument wants an object or
    // an array at the top: [42.5] is parsed and its first element taken.
    return QJsonDocument::fromJson('[' + text + ']').array().first();
}

} // namespace

class UserDefaultsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_files = 0;

    // A new file for every use: this process keeps what it read of a file and may not notice that a file of
    // the same size was rewritten within the same second.
    QString newPath() { return m_folder.filePath(QString::number(++m_files) + u".ini"_qs); }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard locations to test folders, so it must come before a UserDefaults
        // without a path is made.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
    }

    void standardFile_isKestreluxIniUnderTheConfigurationFolder()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QCOMPARE(UserDefaults().fileName(), folder + u"/Kestrelux/Kestrelux.ini"_qs);
    }

    void strings_surviveAReload_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("site address") << u"https://acme.atlassian.net"_qs;
        QTest::newRow("comma and spaces") << u" a, b "_qs;
        QTest::newRow("quotes, semicolon, backslash") << u"a;b=\"c\"\\d"_qs;
        QTest::newRow("beyond ASCII") << u"équipe — 😀"_qs;
        // An empty text is still a value: it must not come back as none.
        QTest::newRow("empty") << u""_qs;
        QTest::newRow("looks like a Boolean") << u"true"_qs;
        // QSettings writes an invalid value as @Invalid(), so this text must be escaped in the
        // file to come back as text.
        QTest::newRow("starts with an at sign") << u"@Invalid()"_qs;
        QTest::newRow("line break") << u"one\ntwo"_qs;
    }
    void strings_surviveAReload()
    {
        QFETCH(QString, value);
        UserDefaults defaults(newPath());
        defaults.setString(key, value);
        QCOMPARE(defaults.string(key), value);
        QCOMPARE(reloaded(defaults).string(key), value);
    }

    void booleans_surviveAReload_data()
    {
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << true;
        QTest::newRow("false") << false;
    }
    void booleans_surviveAReload()
    {
        QFETCH(bool, value);
        UserDefaults defaults(newPath());
        defaults.setBoolean(key, value);
        QCOMPARE(defaults.boolean(key), value);
        QCOMPARE(reloaded(defaults).boolean(key), value);
    }

    void stringLists_surviveAReload_data()
    {
        QTest::addColumn<QStringList>("value");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("one element") << QStringList{u"ABC"_qs};
        // A list of one empty text must stay distinct from the empty list above.
        QTest::newRow("one empty element") << QStringList{u""_qs};
        QTest::newRow("one element with a comma") << QStringList{u"a, b"_qs};
        QTest::newRow("two elements") << QStringList{u"ABC"_qs, u"OPS"_qs};
        QTest::newRow("three with commas and accents") << QStringList{u"é, è"_qs, u""_qs, u"x"_qs};
    }
    void stringLists_surviveAReload()
    {
        QFETCH(QStringList, value);
        UserDefaults defaults(newPath());
        defaults.setStringList(key, value);
        QCOMPARE(defaults.stringList(key), value);
        QCOMPARE(reloaded(defaults).stringList(key), value);
    }

    void json_survivesAReload_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The last check compares texts, so these rows are written in compact form with object
        // keys in alphabetical order (key, labels, name), the order in which QJsonObject writes
        // them.
        QTest::newRow("object") << QByteArray("{\"key\":false,\"labels\":true,\"name\":\"a, b\"}");
        QTest::newRow("array") << QByteArray("[1,\"deux\",null]");
        QTest::newRow("number") << QByteArray("42.5");
        QTest::newRow("text") << QByteArray("\"note\"");
        QTest::newRow("Boolean") << QByteArray("true");
        QTest::newRow("empty object") << QByteArray("{}");
    }
    void json_survivesAReload()
    {
        QFETCH(QByteArray, text);
        const QJsonValue value = parsedJson(text);
        UserDefaults defaults(newPath());
        defaults.setJson(key, value);
        QCOMPARE(defaults.json(key), value);
        QCOMPARE(reloaded(defaults).json(key), value);
        // Stored as its compact JSON text, which is what other readers of the file expect.
        QCOMPARE(defaults.string(key), QString::fromUtf8(text));
    }

    void dateTimes_surviveAReloadAsTheSameMomentInUtc()
    {
        // Paris is two hours ahead of UTC in July, so 15:30:15.123 there has to be stored as
        // 13:30:15.123Z, milliseconds included.
        const QDateTime moment(QDate(2026, 7, 14), QTime(15, 30, 15, 123),
                               QTimeZone(u"Europe/Paris"_qs.toUtf8()));
        UserDefaults defaults(newPath());
        defaults.setDateTime(key, moment);
        const std::optional<QDateTime> read = reloaded(defaults).dateTime(key);
        QVERIFY(read);
        QCOMPARE(read->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
        QCOMPARE(defaults.string(key), u"2026-07-14T13:30:15.123Z"_qs);
    }

    void remove_forgetsTheKeyForGood()
    {
        UserDefaults defaults(newPath());
        defaults.setString(key, u"x"_qs);
        // A second key shows that the removal leaves the rest of the file alone.
        defaults.setString(u"other"_qs, u"y"_qs);
        defaults.remove(key);
        QCOMPARE(defaults.string(key), std::nullopt);
        const UserDefaults again = reloaded(defaults);
        QCOMPARE(again.string(key), std::nullopt);
        QCOMPARE(again.string(u"other"_qs), u"y"_qs);
    }

    // What each reader makes of a value found in the file, whoever wrote it there.
    void readers_fallBackOnWhatTheyCannotRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("asString");
        QTest::addColumn<QVariant>("asBoolean");
        QTest::addColumn<QVariant>("asList");
        QTest::addColumn<QVariant>("asJson");
        const QVariant none;
        QTest::newRow("absent") << QByteArray() << none << none << none << none;
        QTest::newRow("true") << QByteArray("pref.key=true") << QVariant(u"true"_qs) << QVariant(true)
                              << QVariant(QStringList{u"true"_qs}) << QVariant(QJsonValue(true));
        // Capitals matter: True is neither a Boolean nor JSON, though it still reads as text and
        // as a list of one.
        QTest::newRow("capitalised True") << QByteArray("pref.key=True") << QVariant(u"True"_qs) << none
                                          << QVariant(QStringList{u"True"_qs}) << none;
        QTest::newRow("yes") << QByteArray("pref.key=yes") << QVariant(u"yes"_qs) << none
                             << QVariant(QStringList{u"yes"_qs}) << none;
        QTest::newRow("digit one") << QByteArray("pref.key=1") << QVariant(u"1"_qs) << none
                                   << QVariant(QStringList{u"1"_qs}) << QVariant(QJsonValue(1));
        QTest::newRow("empty") << QByteArray("pref.key=") << QVariant(u""_qs) << none
                               << QVariant(QStringList{u""_qs}) << none;
        // Without quotes the comma separates two elements, so there is no single text to give the
        // string reader.
        QTest::newRow("list") << QByteArray("pref.key=a, b") << none << none
                              << QVariant(QStringList{u"a"_qs, u"b"_qs}) << none;
        // The notation of an invalid value stands for the empty list, whereas the empty entry
        // above gives a list of one empty text.
        QTest::newRow("empty list") << QByteArray("pref.key=@Invalid()") << none << none
                                    << QVariant(QStringList{}) << none;
        QTest::newRow("bytes") << QByteArray("pref.key=@ByteArray(abc)") << none << none << none << none;
        QTest::newRow("cut JSON") << QByteArray("pref.key=\"{\\\"key\\\":\"") << QVariant(u"{\"key\":"_qs)
                                  << none << QVariant(QStringList{u"{\"key\":"_qs}) << none;
        // Quotes keep the comma inside one text. Between brackets, as in parsedJson(), it would
        // parse as two elements, so the JSON reader must refuse it instead of giving 1.
        QTest::newRow("two JSON values") << QByteArray("pref.key=\"1,2\"") << QVariant(u"1,2"_qs) << none
                                         << QVariant(QStringList{u"1,2"_qs}) << none;
        QTest::newRow("JSON object") << QByteArray("pref.key=\"{\\\"key\\\":true}\"")
                                     << QVariant(u"{\"key\":true}"_qs) << none
                                     << QVariant(QStringList{u"{\"key\":true}"_qs})
                                     << QVariant(QJsonValue(QJsonObject{{u"key"_qs, true}}));
    }
    void readers_fallBackOnWhatTheyCannotRead()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, asString);
        QFETCH(QVariant, asBoolean);
        QFETCH(QVariant, asList);
        QFETCH(QVariant, asJson);
        QFile file(newPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings reads the keys of [General] without a group prefix, so this entry is found as
        // plain pref.key.
        file.write("[General]\nother=1\n" + line + '\n');
        file.close();

        const UserDefaults defaults(file.fileName());
        QCOMPARE(asVariant(defaults.string(key)), asString);
        QCOMPARE(asVariant(defaults.boolean(key)), asBoolean);
        QCOMPARE(asVariant(defaults.stringList(key)), asList);
        QCOMPARE(asVariant(defaults.json(key)), asJson);
    }

    void dateTime_unreadableText_isNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << u"hier"_qs;
        QTest::newRow("day only is not a moment") << u"2026-13-01"_qs;
        QTest::newRow("empty") << u""_qs;
    }
    void dateTime_unreadableText_isNone()
    {
        QFETCH(QString, text);
        UserDefaults defaults(newPath());
        defaults.setString(key, text);
        // The key is present here; a text that is no moment must give none, not an invalid
        // QDateTime.
        QCOMPARE(defaults.dateTime(key), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
