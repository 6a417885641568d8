/*
 * Drives an Updater through its checks with replies scripted for the feed address, then compares
 * its state, its change signals, the requests received and the stored date with what each data row
 * expects. A fresh temporary folder and server exist for each row; a test queues its replies
 * first, builds the updater next, and lets settle run the task to its end. The expected results
 * show two rules at work: the build number decides what is newer, and most failures of an
 * automatic check end quietly in idle, where a user's check ends in a failed state.
 */
#include "platform/FolderSwap.h"
#include "platform/PlatformError.h"
#include "services/update/UpdateError.h"
#include "services/update/Updater.h"
#include "support/ReleaseServer.h"
#include "support/Settled.h"
#include "support/UpdaterFixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Qt Test carries table values in QVariant, so a type must be declared here before it can be a
// column or be fetched. The declarations have to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(UpdaterState)
Q_DECLARE_METATYPE(std::optional<UpdateAlert>)

// Checks against a release feed on 127.0.0.1. The running application is version 1.0, build 10.
class UpdateCheckTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    // Built by init and dropped by cleanup. The helper below reads both pointers, so it can be
    // called only from within a test.
    std::unique_ptr<ReleaseServer> m_server;

    // An updater reading the server's "latest.json", which gives up on a feed silent for feedTimeout.
    std::unique_ptr<Updater> updater(bool automaticDownloads = true,
                                     std::chrono::milliseconds feedTimeout = std::chrono::seconds(5)) const;

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not just around each function. The
    // counts of requests compared below therefore start from zero in each row.
    void init();
    void cleanup();

    void check_endsInTheStateOfWhatTheFeedSays_data();
    void check_endsInTheStateOfWhatTheFeedSays();
    void check_ofAFeedPastItsBound_isRefusedAtOnce_data();
    void check_ofAFeedPastItsBound_isRefusedAtOnce();
    void check_ofAReleaseThatCannotReplaceTheInstalledFolder_neitherOffersNorDownloadsIt_data();
    void check_ofAReleaseThatCannotReplaceTheInstalledFolder_neitherOffersNorDownloadsIt();
    void check_asksPastEveryCache();
    void check_withoutFeed_failsOnlyWhenAsked();
    void check_whileOneRuns_doesNothing();
    void check_ofAFeedFileThatIsNotThere_saysWhatFailed();
    void checkFromMenu_answersWithTheAlertOfItsEnd_data();
    void checkFromMenu_answersWithTheAlertOfItsEnd();
    void menuAlert_followsTheState_data();
    void menuAlert_followsTheState();
};

namespace {

// Shows nothing; keeps what it was asked to show.
class RecordingAlerts final : public UpdateAlerts
{
public:
    // In the order they were asked for, so that a test can check both how many alerts came and
    // what they said.
    QList<UpdateAlert> shown;

    // Ends at once without a choice, so a caller awaiting the answer does not hang on a person who
    // is not there.
    QCoro::Task<std::optional<int>> show(UpdateAlert alert) override
    {
        shown.append(std::move(alert));
        co_return std::nullopt;
    }
};

// The smallest record the feed reader accepts. Address and digest are filled in because a record
// without its digest is refused. This digest matches no archive, which does not matter, as no test
// here serves one.
ReleaseInfo release(QString version, QString build)
{
    ReleaseInfo info;
    info.version = std::move(version);
    info.build = std::move(build);
    info.url = u"Kestrelux-2.0.zip"_qs;
    info.sha256 = u"00ff"_qs;
    return info;
}

// The record goes through JSON and back, so comparing a state with the original record also checks
// that nothing is lost in the feed's format.
ScriptedReply feed(const ReleaseInfo &info)
{
    return ScriptedReply::json(200, info.toJson());
}

// Used both to queue replies and to build the feed's address; the two must agree for a reply to be
// found.
const QString feedPath = u"latest.json"_qs;

} // namespace

// Makes a separate updater on each call, over the current folder and server. A test that needs
// other settings, such as a bundle path or an identity, fills in a configuration itself.
std::unique_ptr<Updater> UpdateCheckTest::updater(bool automaticDownloads,
                                                  std::chrono::milliseconds feedTimeout) const
{
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    setup.bundledFeed = m_server->url(feedPath).toString();
    setup.feedTimeout = feedTimeout;
    auto made = std::make_unique<Updater>(std::move(setup));
    made->setAutomaticDownloads(automaticDownloads);
    return made;
}

void UpdateCheckTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // A failed check here makes Qt Test skip the test function, so the tests may use both members
    // without testing them for null.
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
}

// The folder is removed last, once the server is gone.
void UpdateCheckTest::cleanup()
{
    m_server.reset();
    m_folder.reset();
}

void UpdateCheckTest::check_endsInTheStateOfWhatTheFeedSays_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<bool>("automaticDownloads");
    QTest::addColumn<UpdaterState>("state");
    // Whether a valid record was read, which is what makes the date of the check be kept. A
    // release for a later Qt counts as read although the check ends in failure; a 404 or an
    // unreadable record does not.
    QTest::addColumn<bool>("fetched");
    // Whether the check went on to download the release (whose archive the server does not have).
    QTest::addColumn<bool>("downloads");

    // Build 20 against the running build 10. The second record differs from it only in the system
    // version it asks for.
    const ReleaseInfo newer = release(u"2.0"_qs, u"20"_qs);
    ReleaseInfo tooRecent = newer;
    tooRecent.minimumSystemVersion = u"99.1.4"_qs;
    // Serves two cases: a feed that answers 404, and a feed that is read but whose archive is
    // missing.
    const UpdaterState notFound = UpdaterState::failed(u"Le serveur de mises à jour a répondu 404."_qs);
    const UpdaterState unreadable =
        UpdaterState::failed(u"Réponse du serveur de mises à jour illisible : sha256 : valeur manquante"_qs);
    // Complete but for "sha256", the field that the expected message names.
    const ScriptedReply noDigest = ScriptedReply::json(
        200, QJsonObject{
                 {u"version"_qs, u"2.0"_qs}, {u"build"_qs, u"20"_qs}, {u"url"_qs, u"Kestrelux-2.0.zip"_qs}});
    const UpdaterState timedOut =
        UpdaterState::failed(PlatformError::networkTimeout().localizedDescription());
    // Cut off after a comma. The text of the expected failure is taken from decode itself, so the
    // row does not depend on the exact wording of the parser's error.
    const QByteArray notJson = "{\"version\": \"2.0\",";
    UpdaterState notRead;
    try {
        ReleaseInfo::decode(notJson);
    } catch (const UpdateError &error) {
        notRead = UpdaterState::failed(error.localizedDescription());
    }
    // Makes sure that decode did throw; otherwise the rows below would compare with a default
    // state.
    QVERIFY(notRead.is<UpdaterState::Failed>());

    // A feed is a short record: one of 10 MB is refused, and not held whole in memory on the way.
    const ScriptedReply huge = ScriptedReply::bytes(
        200, "{\"notes\": \"" + QByteArray(10 * 1024 * 1024, 'a') + "\"}", "application/json");
    const UpdaterState tooLong =
        UpdaterState::failed(u"Réponse du serveur de mises à jour illisible : plus de 256 Ko"_qs);

    // Each reply is tried for both kinds of check. Where the feed could not be read, the expected
    // state differs: failed for the user, idle for an automatic check. Being up to date, or
    // needing a later Qt, is said in both cases.
    for (const bool user : {true, false}) {
        const char *who = user ? "user" : "automatic";
        QTest::addRow("a feed of 10 MB, %s", who)
            << huge << user << true << (user ? tooLong : UpdaterState::idle()) << false << false;
        QTest::addRow("404, %s", who) << ScriptedReply::json(404, QJsonObject()) << user << true
                                      << (user ? notFound : UpdaterState::idle()) << false << false;
        QTest::addRow("not JSON, %s", who)
            << ScriptedReply::bytes(200, notJson, "application/json") << user << true
            << (user ? notRead : UpdaterState::idle()) << false << false;
        QTest::addRow("a record without its digest, %s", who)
            << noDigest << user << true << (user ? unreadable : UpdaterState::idle()) << false << false;
        QTest::addRow("the same release, %s", who) << feed(release(u"1.0"_qs, u"10"_qs)) << user << true
                                                   << UpdaterState::upToDate() << true << false;
        // Version 3.0 is above the running 1.0, but build 9 is below 10, and the build decides:
        // nothing is offered.
        QTest::addRow("an older build, %s", who)
            << feed(release(u"3.0"_qs, u"9"_qs)) << user << true << UpdaterState::upToDate() << true << false;
        QTest::addRow("a release for a later Qt, %s", who)
            << feed(tooRecent) << user << true
            << UpdaterState::failed(u"La version 2.0 nécessite Qt 99.1.4."_qs) << true << false;
        // Ends through the feed time-out, which the test sets to 1 s.
        QTest::addRow("a server that never answers, %s", who)
            << ScriptedReply::silence() << user << true << (user ? timedOut : UpdaterState::idle()) << false
            << false;
    }
    // An automatic check stops at "available" when downloads are off and goes on to download when
    // they are on. A check by the user downloads even with the setting off. Both downloads end in
    // the server's 404.
    QTest::newRow("newer, automatic without download")
        << feed(newer) << false << false << UpdaterState::available(newer) << true << false;
    QTest::newRow("newer, automatic with download")
        << feed(newer) << false << true << notFound << true << true;
    QTest::newRow("newer, user without automatic downloads")
        << feed(newer) << true << false << notFound << true << true;
}

void UpdateCheckTest::check_endsInTheStateOfWhatTheFeedSays()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, userInitiated);
    QFETCH(bool, automaticDownloads);
    QFETCH(UpdaterState, state);
    QFETCH(bool, fetched);
    QFETCH(bool, downloads);
    m_server->enqueue(feedPath, reply);
    // One second instead of the default five keeps the rows with a silent server short.
    const std::unique_ptr<Updater> checker = updater(automaticDownloads, 1s);
    // Connected before the check starts, so that the change to checking is counted too.
    QSignalSpy changes(checker.get(), &Updater::stateChanged);

    const Settled<void> outcome = settle(checker->check(userInitiated));

    // A failure is reported as a state; it must not come out of the task as an exception.
    QVERIFY(!outcome.error);
    QCOMPARE(checker->state(), state);
    // checking, then available, downloading and failed when it downloads
    QCOMPARE(changes.size(), downloads ? 4 : 2);
    // The feed, then the archive when the check downloads. The signature is not asked for once the
    // archive has answered 404.
    QCOMPARE(m_server->requests().size(), downloads ? 2 : 1);
    if (downloads)
        QCOMPARE(m_server->requests().constLast().path, u"Kestrelux-2.0.zip"_qs);
    // The test configuration's clock stands still, so the date can be compared exactly.
    QCOMPARE(checker->lastCheck(), fetched ? std::optional(updaterTestNow()) : std::nullopt);
    // A second reader on the same settings file shows that the date was written to disk and not
    // just kept in the updater.
    const UserDefaults defaults(m_folder->filePath(u"settings.ini"_qs));
    QCOMPARE(defaults.dateTime(u"updates.lastCheck"_qs),
             fetched ? std::optional(updaterTestNow()) : std::nullopt);
}

void UpdateCheckTest::check_ofAFeedPastItsBound_isRefusedAtOnce_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    // The piece that the endless replies send over and over. Four of them make 256 KB, the bound
    // named in the expected message.
    const QByteArray chunk(64 * 1024, 'a');
    QTest::newRow("5 MB, its length announced")
        << ScriptedReply::bytes(200, QByteArray(5 * 1024 * 1024, 'a'), "application/json");
    QTest::newRow("50 MB announced, sent without end") << ScriptedReply::endless(chunk, 50 * 1024 * 1024);
    // With no length announced, nothing but counting the bytes as they arrive can end this one.
    QTest::newRow("no length, no end") << ScriptedReply::endless(chunk, std::nullopt);
}

void UpdateCheckTest::check_ofAFeedPastItsBound_isRefusedAtOnce()
{
    QFETCH(ScriptedReply, reply);
    m_server->enqueue(feedPath, reply);
    // The server never falls silent: only the bound can end the check before the time-out.
    const std::unique_ptr<Updater> checker = updater(true, 60s);

    // Far inside the time-out, and far beyond what refusing takes even on a loaded, sanitized machine.
    std::move(settle(checker->check(true), 5000)).result();

    QCOMPARE(checker->state(),
             UpdaterState::failed(u"Réponse du serveur de mises à jour illisible : plus de 256 Ko"_qs));
    // A refused feed is not asked for a second time.
    QCOMPARE(m_server->requests().size(), 1);
}

void UpdateCheckTest::check_ofAReleaseThatCannotReplaceTheInstalledFolder_neitherOffersNorDownloadsIt_data()
{
    // Chooses the branch in the test below. Any value other than "parent", "sticky" and "inside"
    // falls into the last branch, which moves the folder away.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("userInitiated");
    for (const bool user : {true, false}) {
        const char *who = user ? "user" : "automatic";
        QTest::addRow("a parent another user owns, %s", who) << u"parent"_qs << user;
        QTest::addRow("another user's folder in a sticky parent, %s", who) << u"sticky"_qs << user;
        QTest::addRow("a folder inside that cannot be emptied, %s", who) << u"inside"_qs << user;
        QTest::addRow("moved away while running, %s", who) << u"moved"_qs << user;
    }
}

void UpdateCheckTest::check_ofAReleaseThatCannotReplaceTheInstalledFolder_neitherOffersNorDownloadsIt()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, userInitiated);
    const QString parent = m_folder->filePath(u"programmes"_qs);
    const QString app = parent + u"/Kestrelux.app"_qs;
    // Creates the parent, the application folder and "share" in one call; the branches below then
    // restrict one of them.
    QVERIFY(QDir().mkpath(app + u"/share"_qs));
    // The installation is judged for a user who is not this folder's owner: what the owner's mode bits
    // leave to others decides, whoever runs the test.
    FolderSwap::Identity stranger;
    // One above the test's own user and group, so neither matches the folders and the bits for
    // others apply. Run as user 1000, the test judges for 1001; run as root, for user 1, who has
    // none of root's exemptions.
    stranger.user = ::geteuid() + 1;
    stranger.groups = {gid_t(::getegid() + 1)};
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QString blocked;
    // Mode 0705: others may list and enter the parent but not create or rename anything in it, and
    // replacing the application folder needs both. The message names the parent.
    if (obstacle == u"parent") {
        QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        blocked = UpdateError::notWritable(parent).localizedDescription();
    } else if (obstacle == u"sticky") {
        // Everyone may write here, but the sticky bit lets only an entry's owner, the directory's
        // owner or root rename or remove an entry. QFile::setPermissions has no flag for that bit,
        // hence chmod. The message names the application folder, as its owner is the obstacle.
        QVERIFY(QFile::setPermissions(parent, everyone));
        QVERIFY(::chmod(QFile::encodeName(parent).constData(), 01777) == 0);
        blocked = UpdateError::notWritable(app).localizedDescription();
    } else if (obstacle == u"inside") {
        // The outer two folders let everyone write. Only "share", at mode 0705, keeps others from
        // removing what is in it, so the message has to name that inner folder.
        for (const QString &folder : {parent, app})
            QVERIFY(QFile::setPermissions(folder, everyone));
        QVERIFY(QFile::setPermissions(app + u"/share"_qs, QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther));
        blocked = UpdateError::notWritable(app + u"/share"_qs).localizedDescription();
    } else {
        // The user is set back to the test's own, who owns the parent, so that the missing folder
        // is the obstacle and not its permissions.
        QVERIFY(QDir(parent).rename(u"Kestrelux.app"_qs, u"Kestrelux-ancien.app"_qs));
        stranger.user = ::geteuid();
        blocked = UpdateError::installedMoved().localizedDescription();
    }
    // Filled in here and not by the helper, which sets neither a bundle path nor an identity.
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    setup.bundledFeed = m_server->url(feedPath).toString();
    setup.bundlePath = app;
    setup.identity = stranger;
    Updater checker(std::move(setup));
    m_server->enqueue(feedPath, feed(release(u"2.0"_qs, u"20"_qs)));

    std::move(settle(checker.check(userInitiated))).result();

    // Said in the updates tab, whoever checked; the badge, which draws nothing for a failure, offers nothing.
    QCOMPARE(checker.state(), UpdaterState::failed(blocked));
    // The feed was read, but no archive was asked for; the work folder was not even created.
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(!QFileInfo::exists(m_folder->filePath(u"work"_qs)));
}

void UpdateCheckTest::check_asksPastEveryCache()
{
    // The two replies differ, so a second check answered from a cache would end up to date instead
    // of finding build 20.
    m_server->enqueue(feedPath, feed(release(u"1.0"_qs, u"10"_qs)));
    m_server->enqueue(feedPath, feed(release(u"2.0"_qs, u"20"_qs)));
    // With automatic downloads off, an automatic check stops at "available" and makes just one
    // request, which keeps the count below at two.
    const std::unique_ptr<Updater> checker = updater(false);
    std::move(settle(checker->check(false))).result();
    std::move(settle(checker->check(false))).result();
    QCOMPARE(checker->state(), UpdaterState::available(release(u"2.0"_qs, u"20"_qs)));
    QCOMPARE(m_server->requests().size(), 2);
    for (const RecordedRequest &request : m_server->requests())
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
}

void UpdateCheckTest::check_withoutFeed_failsOnlyWhenAsked()
{
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    // An address of blanks counts as none, and the custom one set below has no scheme, so neither
    // can be used.
    setup.bundledFeed = u"   "_qs;
    Updater checker(std::move(setup));
    checker.setCustomFeed(u"sans schéma"_qs);

    std::move(settle(checker.check(false))).result();
    QCOMPARE(checker.state(), UpdaterState::idle());
    std::move(settle(checker.check(true))).result();
    QCOMPARE(checker.state(),
             UpdaterState::failed(u"Aucun canal de mise à jour configuré (Réglages › Mises à jour)."_qs));
    QCOMPARE(m_server->requests().size(), 0);
}

void UpdateCheckTest::check_whileOneRuns_doesNothing()
{
    ScriptedReply late = feed(release(u"1.0"_qs, u"10"_qs));
    // Longer than the two waits of at most 50 ms below, so the first check is still running when
    // the others are tried.
    late.delay = 300ms;
    m_server->enqueue(feedPath, late);
    // Build 20 would show up if one of the ignored checks did reach the server.
    m_server->enqueue(feedPath, feed(release(u"2.0"_qs, u"20"_qs)));
    const std::unique_ptr<Updater> checker = updater();

    // Not awaited yet. The task runs up to its first wait as soon as it is called, which is why
    // the state is already "checking" on the next line.
    QCoro::Task<> first = checker->check(false);
    QCOMPARE(checker->state(), UpdaterState::checking());
    // Connected after the first change, so it counts only what the ignored calls might cause.
    QSignalSpy changes(checker.get(), &Updater::stateChanged);
    for (const bool user : {true, false}) {
        const Settled<void> second = settle(checker->check(user), 50);
        QVERIFY(!second.error);
        QCOMPARE(checker->state(), UpdaterState::checking());
    }
    QCOMPARE(changes.size(), 0);

    std::move(settle(std::move(first))).result();
    QCOMPARE(checker->state(), UpdaterState::upToDate());
    QCOMPARE(m_server->requests().size(), 1);
}

void UpdateCheckTest::check_ofAFeedFileThatIsNotThere_saysWhatFailed()
{
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    // A local file address inside a folder that was never made, so the failure comes from reading
    // a file and not from the server.
    setup.bundledFeed = QUrl::fromLocalFile(m_folder->filePath(u"absent/latest.json"_qs)).toString();
    Updater checker(std::move(setup));

    std::move(settle(checker.check(true))).result();

    QCOMPARE(checker.state(), UpdaterState::failed(u"Rien n'a été trouvé à cette adresse"_qs));
}

void UpdateCheckTest::checkFromMenu_answersWithTheAlertOfItsEnd_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<std::optional<UpdateAlert>>("alert");
    QTest::newRow("up to date") << feed(release(u"1.0"_qs, u"10"_qs))
                                << std::optional(
                                       UpdateAlert{u"Kestrelux est à jour"_qs,
                                                   u"Tu utilises la dernière version (1.0 (10))."_qs,
                                                   UpdateAlert::Style::information,
                                                   {}});
    QTest::newRow("refused") << ScriptedReply::json(404, QJsonObject())
                             << std::optional(UpdateAlert{u"Mise à jour impossible"_qs,
                                                          u"Le serveur de mises à jour a répondu 404."_qs,
                                                          UpdateAlert::Style::warning,
                                                          {}});
    // The menu's check counts as the user's, so it goes on to download although the test turns
    // automatic downloads off, and the alert reports the missing archive.
    QTest::newRow("newer, its archive missing")
        << feed(release(u"2.0"_qs, u"20"_qs))
        << std::optional(UpdateAlert{u"Mise à jour impossible"_qs,
                                     u"Le serveur de mises à jour a répondu 404."_qs,
                                     UpdateAlert::Style::warning,
                                     {}});
}

void UpdateCheckTest::checkFromMenu_answersWithTheAlertOfItsEnd()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(std::optional<UpdateAlert>, alert);
    m_server->enqueue(feedPath, reply);
    const std::unique_ptr<Updater> checker = updater(false);
    // The updater is handed its address, so it has to live until the menu's check has ended.
    RecordingAlerts alerts;
    checker->setAlerts(&alerts);

    std::move(settle(checker->checkFromMenu())).result();

    // One alert for the end of the check, and none for the states passed through on the way.
    QCOMPARE(alerts.shown.size(), alert ? 1 : 0);
    if (alert)
        QCOMPARE(alerts.shown.constFirst(), *alert);
}

void UpdateCheckTest::menuAlert_followsTheState_data()
{
    QTest::addColumn<UpdaterState>("state");
    QTest::addColumn<std::optional<UpdateAlert>>("alert");
    // The alert shows notes as plain text: the asterisks are taken out and the blanks around them
    // trimmed, which leaves "Une nouvelle palette".
    ReleaseInfo withNotes = release(u"2.0"_qs, u"20"_qs);
    withNotes.notes = u"  Une **nouvelle** palette  "_qs;
    ReleaseInfo blankNotes = release(u"2.0"_qs, u"20"_qs);
    // Notes of nothing but blanks count as none, and the alert names the running version instead.
    blankNotes.notes = u" \n "_qs;
    const QStringList install{u"Redémarrer et installer"_qs, u"Plus tard"_qs};
    QTest::newRow("ready with notes")
        << UpdaterState::ready(withNotes)
        << std::optional(UpdateAlert{u"Kestrelux 2.0 est prêt à être installé"_qs, u"Une nouvelle palette"_qs,
                                     UpdateAlert::Style::information, install});
    QTest::newRow("ready with blank notes")
        << UpdaterState::ready(blankNotes)
        << std::optional(UpdateAlert{u"Kestrelux 2.0 est prêt à être installé"_qs,
                                     u"Tu utilises la version 1.0."_qs, UpdateAlert::Style::information,
                                     install});
    // Unlike notes, the text of a failure is not read as markup, so its asterisks must stay.
    QTest::newRow("failed with markup")
        << UpdaterState::failed(u"**non**"_qs)
        << std::optional(
               UpdateAlert{u"Mise à jour impossible"_qs, u"**non**"_qs, UpdateAlert::Style::warning, {}});
    // Nothing is ready or has failed in these four states, so there is no alert to show.
    QTest::newRow("downloading") << UpdaterState::downloading(withNotes) << std::optional<UpdateAlert>();
    QTest::newRow("idle") << UpdaterState::idle() << std::optional<UpdateAlert>();
    QTest::newRow("checking") << UpdaterState::checking() << std::optional<UpdateAlert>();
    QTest::newRow("installing") << UpdaterState::installing() << std::optional<UpdateAlert>();
}

// The state is passed in, so each one can be tried without bringing the updater there through a
// real check or download.
void UpdateCheckTest::menuAlert_followsTheState()
{
    QFETCH(UpdaterState, state);
    QFETCH(std::optional<UpdateAlert>, alert);
    const std::unique_ptr<Updater> checker = updater();
    QCOMPARE(checker->menuAlert(state), alert);
}

QTEST_GUILESS_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
