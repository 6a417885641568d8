/*
 * Runs an updater against a settings file of its own and checks what it stores, which feed it
 * picks and what it decides about versions and release notes. Each test works in a temporary
 * folder that init() makes and cleanup() deletes. The updater's configuration and the tests' own
 * QSettings or UserDefaults lead to the same settings.ini there, so a test can write preferences
 * before building an updater, read them afterwards, or build a second updater to stand for the
 * next launch. A slot ending in _data fills the table that the slot of the same name runs through,
 * one row at a time.
 */
#include "services/update/Updater.h"
#include "support/ReleaseServer.h"
#include "support/TestSigner.h"
#include "support/UpdaterFixture.h"

#include <QJsonDocument>
#include <QLibraryInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

// A table stores its cells as QVariant and QFETCH takes them out again by type, so these optionals
// have to be known to the meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QUrl>)
Q_DECLARE_METATYPE(std::optional<ReleaseInfo>)

// The preferences, the feed address, the launch sequence and the decisions of a check, without the network
// where none is needed.
class UpdaterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;

    // Reads m_folder, which is null outside init() and cleanup(), so it can be called from a
    // running test but not from a constructor or a member initialiser.
    UpdaterConfiguration configuration() const { return updaterTestConfiguration(m_folder->path()); }
    QSettings settingsFile() const
    {
        // QSettings can be neither copied nor moved. Returning the temporary directly builds it in
        // place in the caller, whereas a named local returned here would not compile.
        return QSettings(m_folder->filePath(u"settings.ini"_qs), QSettings::IniFormat);
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void preferences_readBackFromTheSettingsFile_data();
    void preferences_readBackFromTheSettingsFile();
    void preferences_areWrittenOnEveryAssignment();
    void customFeed_isKeptAsTypedAndWrittenTrimmed();
    void feedURL_prefersTheCustomFeed_data();
    void feedURL_prefersTheCustomFeed();
    void freshInstall_showsTheNotesOfThisBuildOnce_data();
    void freshInstall_showsTheNotesOfThisBuildOnce();
    void automaticChecks_runOnTheirPeriodWhileOn();
    void start_checksOnceAfterTheLaunchDelay_data();
    void start_checksOnceAfterTheLaunchDelay();
    void isNewer_buildsDecideThenVersions_data();
    void isNewer_buildsDecideThenVersions();
    void minimumVersion_takesMajorAndMinor_data();
    void minimumVersion_takesMajorAndMinor();
    void systemSatisfies_comparesWithTheRunningQt();
    void plainNotes_dropInlineMarkup_data();
    void plainNotes_dropInlineMarkup();
    void boundedNotes_cutLongNotesAfterALine_data();
    void boundedNotes_cutLongNotesAfterALine();
};

namespace {

// A release with only what the tests in this program need. Its address is a bare file name and its
// digest two digits, because none of them goes as far as fetching the archive.
ReleaseInfo release(QString version, QString build)
{
    ReleaseInfo info;
    info.version = std::move(version);
    info.build = std::move(build);
    info.url = u"Kestrelux.zip"_qs;
    info.sha256 = u"00"_qs;
    return info;
}

} // namespace

// Qt Test calls this before each row of a table as well as before each plain test, so no row sees
// the preferences that another has written.
void UpdaterTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, which would otherwise go on with a
    // folder that does not exist.
    QVERIFY(m_folder->isValid());
}

void UpdaterTest::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with its settings file. The updaters are
    // locals of the tests and are gone by then.
    m_folder.reset();
}

void UpdaterTest::preferences_readBackFromTheSettingsFile_data()
{
    // What the file holds under "updates.automatic" and "updates.download"; absent when empty.
    QTest::addColumn<QString>("stored");
    // The value expected of both preferences, since each row stores the same text under the two
    // keys.
    QTest::addColumn<bool>("read");
    // Both preferences are on when the file says nothing about them.
    QTest::newRow("nothing stored") << QString() << true;
    QTest::newRow("false") << u"false"_qs << false;
    QTest::newRow("true") << u"true"_qs << true;
    // A text that is neither true nor false gives the same answer as a missing one: the preference
    // stays on.
    QTest::newRow("a text that is no Boolean") << u"non"_qs << true;
}

void UpdaterTest::preferences_readBackFromTheSettingsFile()
{
    // The settings file keeps no types: a Boolean comes back as its text once the file is read again.
    QFETCH(QString, stored);
    QFETCH(bool, read);
    {
        // The block ends this QSettings before the updater is built. Its destructor writes the
        // pending values to the file, so the updater finds them there.
        QSettings file = settingsFile();
        if (!stored.isEmpty()) {
            file.setValue(u"updates.automatic"_qs, stored);
            file.setValue(u"updates.download"_qs, stored);
        }
        // Written in each row, so that a Boolean that cannot be read is also shown to leave the
        // feed beside it readable.
        file.setValue(u"updates.feed"_qs, u"https://exemple.fr/latest.json"_qs);
    }
    const Updater updater(configuration());
    QCOMPARE(updater.automaticChecks(), read);
    QCOMPARE(updater.automaticDownloads(), read);
    QCOMPARE(updater.customFeed(), u"https://exemple.fr/latest.json"_qs);
}

void UpdaterTest::preferences_areWrittenOnEveryAssignment()
{
    {
        Updater updater(configuration());
        QSignalSpy changed(&updater, &Updater::automaticChecksChanged);
        updater.setAutomaticChecks(false);
        updater.setAutomaticDownloads(false);
        // Both preferences start on, so both assignments are changes, yet one signal is counted:
        // the downloads preference does not report through automaticChecksChanged.
        QCOMPARE(changed.size(), 1);
        // The value already held is written again, without a change to report.
        QSettings(m_folder->filePath(u"settings.ini"_qs), QSettings::IniFormat)
            .remove(u"updates.automatic"_qs);
        updater.setAutomaticChecks(false);
        QCOMPARE(changed.size(), 1);
    }
    // The key was removed after the first assignment. Finding "false" here proves that the second
    // one, though it changed nothing in memory, wrote the file again.
    QCOMPARE(settingsFile().value(u"updates.automatic"_qs).toString(), u"false"_qs);
    // A second updater on the same file stands for the next launch and has nothing but the file to
    // go by.
    const Updater again(configuration());
    QCOMPARE(again.automaticChecks(), false);
    QCOMPARE(again.automaticDownloads(), false);
}

void UpdaterTest::customFeed_isKeptAsTypedAndWrittenTrimmed()
{
    Updater updater(configuration());
    updater.setCustomFeed(u"  https://exemple.fr/latest.json \n"_qs);
    // The updater gives back the text with its blanks and line break, so whoever shows it does not
    // see it change while it is typed. The file gets the trimmed form, which is what the next
    // launch reads.
    QCOMPARE(updater.customFeed(), u"  https://exemple.fr/latest.json \n"_qs);
    QCOMPARE(settingsFile().value(u"updates.feed"_qs).toString(), u"https://exemple.fr/latest.json"_qs);
    updater.setCustomFeed(u"   "_qs);
    QCOMPARE(updater.customFeed(), u"   "_qs);
    // A null and an empty QString compare equal, so this accepts a key that was removed as well as
    // one that holds an empty text.
    QCOMPARE(settingsFile().value(u"updates.feed"_qs).toString(), QString());
}

void UpdaterTest::feedURL_prefersTheCustomFeed_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<std::optional<QString>>("bundled");
    // What bundledFeed() returns for the text in "bundled": trimmed, and no value when nothing is
    // left of it.
    QTest::addColumn<std::optional<QString>>("bundledFeed");
    // The address a check would use. No value means that there is no feed to ask.
    QTest::addColumn<std::optional<QUrl>>("feed");
    const QString builtIn = u"https://releases.exemple.fr/latest.json"_qs;
    const QUrl builtInUrl(builtIn);
    QTest::newRow("nothing") << QString() << std::optional<QString>() << std::optional<QString>()
                             << std::optional<QUrl>();
    QTest::newRow("built-in only") << QString() << std::optional(u" "_qs + builtIn + u"\n"_qs)
                                   << std::optional(builtIn) << std::optional(builtInUrl);
    // A blank text has to become no feed at all rather than an empty one, or it would count as
    // configured.
    QTest::newRow("a blank built-in feed is none")
        << QString() << std::optional(u"  \t"_qs) << std::optional<QString>() << std::optional<QUrl>();
    QTest::newRow("custom over built-in")
        << u" https://moi.exemple.fr/feed.json "_qs << std::optional(builtIn) << std::optional(builtIn)
        << std::optional(QUrl(u"https://moi.exemple.fr/feed.json"_qs));
    // The custom text is judged once trimmed: three spaces leave nothing, so the built-in feed
    // takes over.
    QTest::newRow("custom of spaces gives the built-in")
        << u"   "_qs << std::optional(builtIn) << std::optional(builtIn) << std::optional(builtInUrl);
    // A custom text that is not blank but has no scheme gives no feed, even though a built-in one
    // is there. The choice is made on whether something was typed, and the address is examined
    // afterwards.
    QTest::newRow("custom without a scheme")
        << u"releases.exemple.fr/latest.json"_qs << std::optional(builtIn) << std::optional(builtIn)
        << std::optional<QUrl>();
    QTest::newRow("custom plain words")
        << u"mon canal"_qs << std::optional<QString>() << std::optional<QString>() << std::optional<QUrl>();
    // The scheme is not limited to https: a file address is accepted as it stands.
    QTest::newRow("a file") << u"file:///srv/latest.json"_qs << std::optional<QString>()
                            << std::optional<QString>() << std::optional(QUrl(u"file:///srv/latest.json"_qs));
}

void UpdaterTest::feedURL_prefersTheCustomFeed()
{
    QFETCH(QString, custom);
    QFETCH(std::optional<QString>, bundled);
    QFETCH(std::optional<QString>, bundledFeed);
    QFETCH(std::optional<QUrl>, feed);
    UpdaterConfiguration setup = configuration();
    setup.bundledFeed = bundled;
    Updater updater(std::move(setup));
    // Assigned through the setter rather than written to the file, because the file would hold it
    // trimmed. This way feedURL() has to cope with the blanks itself.
    updater.setCustomFeed(custom);
    QCOMPARE(updater.bundledFeed(), bundledFeed);
    QCOMPARE(updater.feedURL(), feed);
}

void UpdaterTest::freshInstall_showsTheNotesOfThisBuildOnce_data()
{
    // The running build is "10". previous: the build recorded at the last launch (empty: none).
    QTest::addColumn<QString>("previous");
    // The release stored under "updates.pendingNotes" as compact JSON, or empty to store none.
    QTest::addColumn<QByteArray>("pendingNotes");
    QTest::addColumn<std::optional<ReleaseInfo>>("shown");
    // Whether the stored notes are still in the file after the launch. It has no effect on a row
    // that stores none.
    QTest::addColumn<bool>("notesStay");
    ReleaseInfo ten = release(u"1.0"_qs, u"10"_qs);
    ten.notes = u"**Nouveau**"_qs;
    const QByteArray tenNotes = QJsonDocument(ten.toJson()).toJson(QJsonDocument::Compact);
    const QByteArray elevenNotes =
        QJsonDocument(release(u"1.1"_qs, u"11"_qs).toJson()).toJson(QJsonDocument::Compact);
    // Without a recorded build there was no update to speak of, so nothing is shown, even though
    // the stored notes are those of the running build.
    QTest::newRow("first launch ever") << QString() << tenNotes << std::optional<ReleaseInfo>() << true;
    QTest::newRow("same build again") << u"10"_qs << tenNotes << std::optional<ReleaseInfo>() << true;
    // The one row that shows anything: the recorded build differs from the running one and the
    // stored notes are for build 10. Showing them takes them out of the file.
    QTest::newRow("updated, notes of this build") << u"9"_qs << tenNotes << std::optional(ten) << false;
    // Notes for build 11 say nothing about build 10. They are neither shown nor removed.
    QTest::newRow("updated, notes of another build")
        << u"9"_qs << elevenNotes << std::optional<ReleaseInfo>() << true;
    // This is valid JSON, but an object with just a version does not make a release. It is treated
    // like notes of another build and stays in the file.
    QTest::newRow("updated, unreadable notes")
        << u"9"_qs << QByteArray(R"({"version":"1.0"})") << std::optional<ReleaseInfo>() << true;
    QTest::newRow("updated, no notes") << u"9"_qs << QByteArray() << std::optional<ReleaseInfo>() << false;
}

void UpdaterTest::freshInstall_showsTheNotesOfThisBuildOnce()
{
    QFETCH(QString, previous);
    QFETCH(QByteArray, pendingNotes);
    QFETCH(std::optional<ReleaseInfo>, shown);
    QFETCH(bool, notesStay);
    // Works on the same file as the updater, so it can prepare the launch and then read what the
    // launch has left.
    UserDefaults defaults(m_folder->filePath(u"settings.ini"_qs));
    if (!previous.isEmpty())
        defaults.setString(u"updates.lastLaunchedBuild"_qs, previous);
    if (!pendingNotes.isEmpty())
        defaults.setJson(u"updates.pendingNotes"_qs, QJsonDocument::fromJson(pendingNotes).object());

    Updater updater(configuration());
    updater.detectFreshInstall();

    QCOMPARE(updater.whatsNew(), shown);
    // The running build is recorded in each row, whether or not notes were shown; the next launch
    // compares with it.
    QCOMPARE(defaults.string(u"updates.lastLaunchedBuild"_qs), std::optional(u"10"_qs));
    QCOMPARE(defaults.json(u"updates.pendingNotes"_qs).has_value(), notesStay && !pendingNotes.isEmpty());
    // The next launch of the same build shows nothing.
    Updater next(configuration());
    // Build 10 is now the recorded one, so this launch takes the "same build again" path, also in
    // the rows whose notes are still in the file.
    next.detectFreshInstall();
    QCOMPARE(next.whatsNew(), std::optional<ReleaseInfo>());
}

void UpdaterTest::automaticChecks_runOnTheirPeriodWhileOn()
{
    UpdaterConfiguration setup = configuration();
    // Long periods are kept to within a twentieth: the margins below are wider.
    setup.checkInterval = 2s;
    Updater updater(std::move(setup));
    // No value, rather than zero, stands for a timer that is not running.
    QCOMPARE(updater.untilNextCheck(), std::nullopt);
    updater.scheduleChecks();
    QVERIFY(updater.untilNextCheck());
    QTest::qWait(600);
    // After 600 ms about 1400 ms of the 2 s are left. A twentieth of the period is 100 ms, so even
    // a late timer leaves about 1500 ms, below the 1600 ms allowed.
    QVERIFY(*updater.untilNextCheck() <= 1600ms);
    // Assigning the value already held starts a new period.
    updater.setAutomaticChecks(true);
    // A new period leaves about 2000 ms, or 1900 ms if the timer runs early. Had the old period
    // gone on, 1400 ms or so would be left and this would fail.
    QVERIFY(*updater.untilNextCheck() >= 1800ms);
    updater.setAutomaticChecks(false);
    QCOMPARE(updater.untilNextCheck(), std::nullopt);
}

void UpdaterTest::start_checksOnceAfterTheLaunchDelay_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("withKey");
    QTest::newRow("automatic checks on") << true << true << true;
    QTest::newRow("automatic checks off") << false << true << true;
    // A copy that could install nothing it finds never checks on its own.
    QTest::newRow("run from its build tree") << true << false << true;
    QTest::newRow("built without a key") << true << true << false;
}

void UpdaterTest::start_checksOnceAfterTheLaunchDelay()
{
    QFETCH(bool, automatic);
    QFETCH(bool, installed);
    QFETCH(bool, withKey);
    ReleaseServer server;
    QVERIFY(server.start());
    // The release offered has the version and build of the running copy, so a check that does take
    // place ends in the up-to-date state and goes no further.
    server.enqueue(u"latest.json"_qs, ScriptedReply::json(200, release(u"1.0"_qs, u"10"_qs).toJson()));
    UpdaterConfiguration setup = configuration();
    setup.bundledFeed = server.url(u"latest.json"_qs).toString();
    setup.launchDelay = 50ms;
    if (installed)
        setup.bundlePath = m_folder->filePath(u"Kestrelux.app"_qs);
    if (withKey)
        setup.publicKey = TestSigner().publicKey();
    Updater updater(std::move(setup));
    updater.setAutomaticChecks(automatic);
    // The updater gives a reason for being updated by hand as soon as either the bundle or the key
    // is lacking. The automatic preference plays no part in it.
    QCOMPARE(updater.updatedByHand().has_value(), !installed || !withKey);
    // From here on the variable means that a check is expected, no longer that the preference is
    // on.
    automatic = automatic && installed && withKey;

    updater.start();
    QCOMPARE(server.requests().size(), 0);
    if (automatic) {
        // Turns the event loop until the state is reached, which lets the launch timer fire and
        // the reply come in.
        QTRY_COMPARE(updater.state(), UpdaterState::upToDate());
        // Compared exactly, which works because the fixture gives a set time instead of the
        // machine's clock.
        QCOMPARE(updater.lastCheck(), std::optional(updaterTestNow()));
    } else {
        // The absence of a check cannot be waited for, so the test gives it 300 ms, six times the
        // launch delay.
        QTest::qWait(300);
        QCOMPARE(updater.state(), UpdaterState::idle());
    }
    QCOMPARE(server.requests().size(), automatic ? 1 : 0);
}

void UpdaterTest::isNewer_buildsDecideThenVersions_data()
{
    QTest::addColumn<QString>("runningVersion");
    QTest::addColumn<QString>("runningBuild");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<bool>("newer");
    // 120 is above 119, and that settles it: the versions, which say the opposite, are not
    // consulted.
    QTest::newRow("a higher build, a lower version")
        << u"2.0"_qs << u"119"_qs << u"1.0"_qs << u"120"_qs << true;
    QTest::newRow("a lower build, a higher version") << u"1.0"_qs << u"9"_qs << u"2.0"_qs << u"7"_qs << false;
    // Equal builds leave the decision to the versions, whose parts compare as numbers: 10 is after
    // 9, although the text "10" sorts before "9".
    QTest::newRow("same build, 1.10 after 1.9") << u"1.9"_qs << u"42"_qs << u"1.10"_qs << u"42"_qs << true;
    QTest::newRow("same build, same version") << u"1.9"_qs << u"42"_qs << u"1.9"_qs << u"42"_qs << false;
    QTest::newRow("same build, 1.9 before 1.10") << u"1.10"_qs << u"42"_qs << u"1.9"_qs << u"42"_qs << false;
    // "douze" is no number, so the builds cannot be compared and the versions decide: 1.3 is after
    // 1.2.
    QTest::newRow("letters for a build: versions decide")
        << u"1.2"_qs << u"12"_qs << u"1.3"_qs << u"douze"_qs << true;
    QTest::newRow("no build running, build 1") << u"dev"_qs << u"0"_qs << u"0.1"_qs << u"1"_qs << true;
    // A sign is part of the number: -3 is below +2. The versions are equal, so the builds alone
    // can give this answer.
    QTest::newRow("signed builds") << u"1.0"_qs << u"-3"_qs << u"1.0"_qs << u"+2"_qs << true;
    // Read as 6, the build would be above 5 and the release newer. With its blank it is no number,
    // so the versions decide, and 0.9 is before 1.0.
    QTest::newRow("a build with a blank is no number")
        << u"1.0"_qs << u"5"_qs << u"0.9"_qs << u" 6"_qs << false;
    QTest::newRow("case counts") << u"1.0-beta"_qs << u"x"_qs << u"1.0-Beta"_qs << u"x"_qs << false;
    // The second parts are too large for a signed 64-bit integer, so a comparison that converts
    // them would overflow. As text, the nines would wrongly come last.
    QTest::newRow("long numbers") << u"1.99999999999999999999"_qs << u"x"_qs << u"1.100000000000000000000"_qs
                                  << u"x"_qs << true;
    // 02 and 2 are the same number, so the versions are equal and the release is not newer.
    QTest::newRow("leading zeros read as the number")
        << u"1.02"_qs << u"x"_qs << u"1.2"_qs << u"x"_qs << false;
}

void UpdaterTest::isNewer_buildsDecideThenVersions()
{
    QFETCH(QString, runningVersion);
    QFETCH(QString, runningBuild);
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(bool, newer);
    UpdaterConfiguration setup = configuration();
    setup.version = runningVersion;
    setup.build = runningBuild;
    const Updater updater(std::move(setup));
    QCOMPARE(updater.isNewer(release(version, build)), newer);
}

void UpdaterTest::minimumVersion_takesMajorAndMinor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVersionNumber>("version");
    QTest::newRow("a third number is not used") << u"26.1.3"_qs << QVersionNumber(26, 1);
    // The missing minor number has to be given as 0: QVersionNumber does not hold 26 and 26.0 to
    // be equal.
    QTest::newRow("major only") << u"26"_qs << QVersionNumber(26, 0);
    // The text is split at its dots and "beta" discarded before the first two numbers are taken,
    // so the 2 moves up and the result is 26.2, not 26.0.
    QTest::newRow("a word is dropped before positions count") << u"26.beta.2"_qs << QVersionNumber(26, 2);
    QTest::newRow("empty pieces are dropped") << u".6..4."_qs << QVersionNumber(6, 4);
    QTest::newRow("no number") << u"récent"_qs << QVersionNumber(0, 0);
    QTest::newRow("empty") << QString() << QVersionNumber(0, 0);
}

void UpdaterTest::minimumVersion_takesMajorAndMinor()
{
    QFETCH(QString, text);
    QFETCH(QVersionNumber, version);
    QCOMPARE(Updater::minimumVersion(text), version);
}

void UpdaterTest::systemSatisfies_comparesWithTheRunningQt()
{
    // The version of the Qt library loaded at run time. The texts below are derived from it, so
    // the test holds whichever Qt it runs with.
    const QVersionNumber running = QLibraryInfo::version();
    const int major = running.majorVersion();
    const int minor = running.minorVersion();
    QVERIFY(Updater::systemSatisfies(QStringLiteral("%1.%2").arg(major).arg(minor)));
    // The patch number is never required.
    QVERIFY(Updater::systemSatisfies(QStringLiteral("%1.%2.99").arg(major).arg(minor)));
    // A major number alone asks for minor 0, which each minor version of that major satisfies.
    QVERIFY(Updater::systemSatisfies(QStringLiteral("%1").arg(major)));
    QVERIFY(!Updater::systemSatisfies(QStringLiteral("%1.%2").arg(major).arg(minor + 1)));
    QVERIFY(!Updater::systemSatisfies(QStringLiteral("%1").arg(major + 1)));
    // An empty text reads as 0.0, so a release that states no minimum is accepted on any system.
    QVERIFY(Updater::systemSatisfies(QString()));
}

void UpdaterTest::plainNotes_dropInlineMarkup_data()
{
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<std::optional<QString>>("plain");
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    // Blank notes count as none and give no value. Compare "markup without text" below, where
    // there were notes but their text is empty.
    QTest::newRow("blank") << std::optional(u"  \n\t \n"_qs) << std::optional<QString>();
    QTest::newRow("bold, trimmed") << std::optional(u"\n  Une **grande** nouveauté  \n"_qs)
                                   << std::optional(u"Une grande nouveauté"_qs);
    QTest::newRow("emphasis and code")
        << std::optional(u"*vite* et `make run`"_qs) << std::optional(u"vite et make run"_qs);
    QTest::newRow("a link keeps its text")
        << std::optional(u"Voir [les notes](https://exemple.fr/notes) en ligne"_qs)
        << std::optional(u"Voir les notes en ligne"_qs);
    // Marks within a line are removed, while those that begin a line, such as # and -, are kept
    // along with the line breaks.
    QTest::newRow("headings and list markers stay as typed")
        << std::optional(u"# Kestrelux 2.0\n- **Palette**\n- Tableau"_qs)
        << std::optional(u"# Kestrelux 2.0\n- Palette\n- Tableau"_qs);
    QTest::newRow("spacing stays") << std::optional(u"a   b\n\n  c"_qs) << std::optional(u"a   b\n\n  c"_qs);
    QTest::newRow("markup without text")
        << std::optional(u"[](https://exemple.fr)"_qs) << std::optional(QString());
    // 600 characters is the most that is returned whole. Beyond that the ellipsis counts as one of
    // the 600, which leaves 599 for the text.
    QTest::newRow("exactly 600 characters")
        << std::optional(QString(600, u'é')) << std::optional(QString(600, u'é'));
    // Cut after the last whole word that fits with the ellipsis, the blank before it dropped.
    QTest::newRow("1,000 characters of words") << std::optional(u"abcdef "_qs.repeated(143))
                                               << std::optional(u"abcdef "_qs.repeated(85).chopped(1) + u'…');
    // 119 words with their blanks and one more "abcd" make 595 + 4 = 599 characters, so the 120th
    // word just fits and is kept.
    QTest::newRow("cut falling between two words")
        << std::optional(u"abcd "_qs.repeated(200))
        << std::optional(u"abcd "_qs.repeated(120).chopped(1) + u'…');
    // A line break separates words as a blank does. 85 words with their breaks take 595
    // characters, and an 86th would end at 601, past the 599 available.
    QTest::newRow("words on lines") << std::optional(u"abcdef\n"_qs.repeated(143))
                                    << std::optional(u"abcdef\n"_qs.repeated(85).chopped(1) + u'…');
    // Without a blank to cut at, the word itself is cut, at 599 characters plus the ellipsis.
    QTest::newRow("one word of 1,000 characters")
        << std::optional(QString(1000, u'é')) << std::optional(QString(599, u'é') + u'…');
    // A letter and its combining accent are one character.
    const QString decomposed = u"e\u0301"_qs;
    // Each accented letter and its blank are two characters but three code units. 300 pairs less
    // the last blank make 599 characters, though 899 code units: a limit in code units would cut
    // far earlier.
    QTest::newRow("characters, not code units")
        << std::optional((decomposed + u' ').repeated(350))
        << std::optional((decomposed + u' ').repeated(300).chopped(1) + u'…');
}

void UpdaterTest::plainNotes_dropInlineMarkup()
{
    QFETCH(std::optional<QString>, notes);
    QFETCH(std::optional<QString>, plain);
    QCOMPARE(Updater::plainNotes(notes), plain);
}

void UpdaterTest::boundedNotes_cutLongNotesAfterALine_data()
{
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<std::optional<QString>>("kept");
    const QString line = u"- **Palette** : une ligne de notes\n"_qs;
    // 2990 letters, a line break and nine digits: 3000 characters, just the limit.
    const QString threeThousand = QString(2990, u'a') + u"\n123456789"_qs;
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("exactly the limit") << std::optional(threeThousand) << std::optional(threeThousand);
    // With a tenth digit the text has 3001 characters. The last line break within the limit is
    // after the letters, so the whole line of digits goes, and the ellipsis stands in a paragraph
    // of its own.
    QTest::newRow("one more: cut after the last whole line")
        << std::optional(threeThousand + u'0') << std::optional(QString(2990, u'a') + u"\n\n…"_qs);
    // The last line break within the limit ends the notes kept.
    const qsizetype wholeLines = 3000 / line.size();
    // The line has 35 characters with its break, so 85 of them, 2975 characters, fit in 3000 and
    // an 86th would end at 3010.
    QTest::newRow("5 MB of lines") << std::optional(line.repeated(5 * 1024 * 1024 / line.size()))
                                   << std::optional(line.repeated(wholeLines).chopped(1) + u"\n\n…"_qs);
    // Each of these symbols takes two code units. After the "a", 1499 of them end at 2999 and the
    // next would straddle 3000, so it is left out whole rather than split into half a pair.
    QTest::newRow("one long line, cut between characters")
        << std::optional(u"a"_qs + QString(u"😀"_qs).repeated(2000))
        << std::optional(u"a"_qs + QString(u"😀"_qs).repeated(1499) + u"\n\n…"_qs);
}

void UpdaterTest::boundedNotes_cutLongNotesAfterALine()
{
    QFETCH(std::optional<QString>, notes);
    QFETCH(std::optional<QString>, kept);
    QCOMPARE(Updater::boundedNotes(notes), kept);
}

// Timers and the network need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
