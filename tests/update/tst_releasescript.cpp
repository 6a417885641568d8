/*
 * Runs the release script as a child process in a temporary folder and judges it by its exit
 * status, its error output and what it leaves under "site". One case carries the result further:
 * feed, archive and signature go onto a local server, and an Updater holding the matching public
 * key must check, download and end ready. The others cover long notes, a key path inside the
 * repository, and feed settings that must be refused without a feed being written. The cases that
 * sign make their key pair first, so they need the minisign tool on the machine.
 */
#include "platform/BundleInfo.h"
#include "services/update/Updater.h"
#include "support/FixtureBundle.h"
#include "support/ReleaseServer.h"
#include "support/Settled.h"
#include "support/UpdaterFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// scripts/release.sh on a small install folder, with a key pair made by minisign for the test: what it
// publishes is a feed that the updater follows to a verified, ready release.
class ReleaseScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void release_publishesAFeedTheUpdaterAccepts();
    void release_withLongNotes_quotesThemInSeconds();
    void release_refusesAKeyInsideTheRepository();
    void release_withoutAFeed_isRefused_data();
    void release_withoutAFeed_isRefused();
};

namespace {

// The defaults stand for a run that did not end normally: -1 is neither the 0 nor the 2 the tests
// compare with, so a crash or a time-out cannot pass for a success or a refusal.
struct Ran
{
    int status = -1;
    QByteArray errors;
};

// Blocks until the tool ends. The folder becomes its working directory, which is why the tests can
// pass short names such as "release.key" and "site".
Ran runTool(const QString &program, const QStringList &arguments, const QString &folder,
            int timeoutMs = 60000)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(program, arguments);
    // waitForFinished also returns false for a program that could not be started, so a missing
    // tool gives -1 like a time-out. A crashed one has finished, but its exit code means nothing,
    // hence the second condition.
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {tool.exitCode(), tool.readAllStandardError()};
}

// A key pair without a password, release.key and release.pub, made by minisign in the folder.
bool makeKeyPair(const QString &folder)
{
    return runTool(u"minisign"_qs,
                   {u"-G"_qs, u"-W"_qs, u"-p"_qs, u"release.pub"_qs, u"-s"_qs, u"release.key"_qs}, folder)
               .status == 0;
}

// Looked up from this source file's folder, among other places. The result is empty when the
// script is not found.
QString releaseScript()
{
    return QFINDTESTDATA("../../scripts/release.sh");
}

} // namespace

void ReleaseScriptTest::release_publishesAFeedTheUpdaterAccepts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!releaseScript().isEmpty());
    QVERIFY(makeKeyPair(folder.path()));
    // The feed the released copy checks next; its address does not matter here.
    QVERIFY(FixtureBundle::write(folder.filePath(u"prepared/Kestrelux.app"_qs), u"2.0.1"_qs, u"21"_qs,
                                 u"https://example.org/kestrelux/latest.json"_qs));
    QFile notes(folder.filePath(u"notes.md"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // Quotes and a backslash must be escaped in JSON, and the last line end is expected to be gone
    // from the published notes.
    notes.write("- Une **nouvelle** palette\n- Des \"guillemets\" et \\ une barre\n");
    notes.close();

    const Ran released = runTool(u"/bin/bash"_qs,
                                 {releaseScript(), u"--version"_qs, u"2.0.1"_qs, u"--build"_qs, u"21"_qs,
                                  u"--key"_qs, u"release.key"_qs, u"--notes"_qs, u"notes.md"_qs,
                                  u"--bundle"_qs, u"prepared/Kestrelux.app"_qs, u"--out"_qs, u"site"_qs},
                                 folder.path());
    QVERIFY2(released.status == 0, released.errors.constData());

    const QString site = folder.filePath(u"site"_qs);
    QFile feed(site + u"/latest.json"_qs);
    QVERIFY(feed.open(QIODevice::ReadOnly));
    const ReleaseInfo release = ReleaseInfo::decode(feed.readAll());
    QCOMPARE(release.version, u"2.0.1"_qs);
    QCOMPARE(release.build, u"21"_qs);
    // The address is a bare file name, resolved beside the feed. That is what lets the same files
    // be served from the test's own address further down.
    QCOMPARE(release.url, u"Kestrelux-2.0.1.zip"_qs);
    QCOMPARE(release.notes,
             std::optional(u"- Une **nouvelle** palette\n- Des \"guillemets\" et \\ une barre"_qs));
    QCOMPARE(release.size, std::optional(QFileInfo(site + u"/Kestrelux-2.0.1.zip"_qs).size()));
    QFile digest(site + u"/Kestrelux-2.0.1.zip.sha256"_qs);
    QVERIFY(digest.open(QIODevice::ReadOnly));
    // Digest, two spaces, file name and a line end: the layout that "sha256sum -c" reads.
    QCOMPARE(digest.readAll(), release.sha256.toLatin1() + "  Kestrelux-2.0.1.zip\n");

    ReleaseServer server;
    QVERIFY(server.start());
    // The three files the updater asks for in turn: the feed, the archive, and the archive's name
    // with ".minisig" added.
    for (const QString &name :
         {u"latest.json"_qs, u"Kestrelux-2.0.1.zip"_qs, u"Kestrelux-2.0.1.zip.minisig"_qs})
        server.serveFile(name, site + u'/' + name);
    QFile publicKey(folder.filePath(u"release.pub"_qs));
    QVERIFY(publicKey.open(QIODevice::ReadOnly));
    UpdaterConfiguration setup = updaterTestConfiguration(folder.path());
    setup.bundledFeed = server.url(u"latest.json"_qs).toString();
    // A minisign public key file has a comment on its first line and the key on its second, so
    // index 1 is the key.
    setup.publicKey = QString::fromLatin1(publicKey.readAll().split('\n').value(1));
    Updater updater(std::move(setup));

    std::move(settle(updater.check(true), 30000)).result();

    QCOMPARE(updater.state(), UpdaterState::ready(release));
    // The optional may be dereferenced here because the comparison above has already left the test
    // if the state is not ready.
    QCOMPARE(BundleInfo::read(*updater.preparedApp()).build, u"21"_qs);
}

void ReleaseScriptTest::release_withLongNotes_quotesThemInSeconds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(makeKeyPair(folder.path()));
    QVERIFY(FixtureBundle::write(folder.filePath(u"prepared/Kestrelux.app"_qs), u"2.0.1"_qs, u"21"_qs,
                                 u"https://example.org/kestrelux/latest.json"_qs));
    // 250 KB of everything a JSON string must escape, among accented letters and symbols.
    const QString line = u"- \"Palette\" \\ à\tété \u0001\u001f & *?[] $(x) `y` 'z' €\r\n"_qs;
    QString text;
    // Measured in UTF-8 bytes, as accented letters and the euro sign take more than one. The loop
    // stops at the first line that brings the text to 256,000 bytes or more.
    while (text.toUtf8().size() < 250 * 1024)
        text += line;
    QFile notes(folder.filePath(u"notes.md"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write(text.toUtf8());
    notes.close();

    // Quoted a character at a time, notes this long took minutes.
    const Ran released = runTool(u"/bin/bash"_qs,
                                 {releaseScript(), u"--version"_qs, u"2.0.1"_qs, u"--build"_qs, u"21"_qs,
                                  u"--key"_qs, u"release.key"_qs, u"--notes"_qs, u"notes.md"_qs,
                                  u"--bundle"_qs, u"prepared/Kestrelux.app"_qs, u"--out"_qs, u"site"_qs},
                                 folder.path(), 20000);
    // The limit of 20 s given to runTool is the speed check itself: a slower run comes back as -1
    // and fails here.
    QVERIFY2(released.status == 0, released.errors.constData());

    // Each line ends with a carriage return and a line feed. Chopping one character removes the
    // line feed alone, so the last carriage return must survive the trip through JSON.
    QFile feed(folder.filePath(u"site/latest.json"_qs));
    QVERIFY(feed.open(QIODevice::ReadOnly));
    // The final line end is dropped, as before.
    QCOMPARE(ReleaseInfo::decode(feed.readAll()).notes, std::optional(text.chopped(1)));
}

void ReleaseScriptTest::release_refusesAKeyInsideTheRepository()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(FixtureBundle::write(folder.filePath(u"prepared/Kestrelux.app"_qs), u"2.0.1"_qs, u"21"_qs));
    // Any file of the repository stands for a key kept there.
    const Ran released =
        runTool(u"/bin/bash"_qs,
                {releaseScript(), u"--version"_qs, u"2.0.1"_qs, u"--build"_qs, u"21"_qs, u"--key"_qs,
                 releaseScript(), u"--bundle"_qs, u"prepared/Kestrelux.app"_qs, u"--out"_qs, u"site"_qs},
                folder.path());
    QCOMPARE(released.status, 2);
    QVERIFY(!QFileInfo::exists(folder.filePath(u"site/latest.json"_qs)));
}

void ReleaseScriptTest::release_withoutAFeed_isRefused_data()
{
    QTest::addColumn<QString>("bundleFeed");
    // Added to the end of the script's common arguments; an empty list leaves the command without
    // "--feed".
    QTest::addColumn<QStringList>("options");
    // A copy released without a feed would never look for another release.
    QTest::newRow("a folder naming no feed, none given") << QString() << QStringList();
    QTest::newRow("a feed that is no web address")
        << QString() << QStringList{u"--feed"_qs, u"latest.json"_qs};
    // Both addresses are well formed; they are refused because the bundle and the option disagree.
    QTest::newRow("a feed other than the folder's")
        << u"https://example.org/kestrelux/latest.json"_qs
        << QStringList{u"--feed"_qs, u"https://example.org/autre/latest.json"_qs};
}

void ReleaseScriptTest::release_withoutAFeed_isRefused()
{
    QFETCH(QString, bundleFeed);
    QFETCH(QStringList, options);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A working key pair, so that the key gives the script no reason of its own to refuse.
    QVERIFY(makeKeyPair(folder.path()));
    QVERIFY(FixtureBundle::write(folder.filePath(u"prepared/Kestrelux.app"_qs), u"2.0.1"_qs, u"21"_qs,
                                 bundleFeed));
    const Ran released = runTool(u"/bin/bash"_qs,
                                 QStringList{releaseScript(), u"--version"_qs, u"2.0.1"_qs, u"--build"_qs,
                                             u"21"_qs, u"--key"_qs, u"release.key"_qs, u"--bundle"_qs,
                                             u"prepared/Kestrelux.app"_qs, u"--out"_qs, u"site"_qs} +
                                     options,
                                 folder.path());
    QCOMPARE(released.status, 2);
    // The message must name the option, which ties the refusal to the feed and not to some other
    // argument.
    QVERIFY2(released.errors.contains("--feed"), released.errors.constData());
    QVERIFY(!QFileInfo::exists(folder.filePath(u"site/latest.json"_qs)));
}

// No window system is needed: the core application's event loop is enough for the sockets. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ReleaseScriptTest)
#include "tst_releasescript.moc"
