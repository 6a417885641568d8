#include "platform/BundleInfo.h"
#include "platform/FolderSwap.h"
#include "platform/PlatformError.h"
#include "services/update/Installer.h"
#include "services/update/ReleaseDownload.h"
#include "services/update/UpdateError.h"
#include "services/update/UpdateTool.h"
#include "services/update/Updater.h"
#include "support/FixtureBundle.h"
#include "support/ReleaseServer.h"
#include "support/Settled.h"
#include "support/SmallDisk.h"
#include "support/TestSigner.h"
#include "support/TestZip.h"
#include "support/UpdaterFixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Installations end to end, with real processes: the application is a stand-in process holding the lock the
// installer waits for, which the updater's quit ends; the installer is the real script, and the launcher it
// starts writes its build into "launched" beside the application folder. The installed application is
// version 1.0, build 10; the release, 2.0, build 20, comes from a release server on 127.0.0.1.
class UpdateInstallTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<QProcess> m_app;
    TestSigner m_signer;
    ReleaseInfo m_release;
    // Runs when the updater ends the application, before the stand-in is ended.
    std::function<void()> m_beforeQuit;
    // Whether the application's lock is refused, so that the installer cannot start.
    bool m_lockRefused = false;
    int m_quits = 0;
    // What the next updaters install with.
    QString m_exchangeTool;
    std::optional<FolderSwap::Identity> m_identity;

    QString parentFolder() const { return m_folder->filePath(u"programmes"_qs); }
    QString app() const { return parentFolder() + u"/Kestrelux.app"_qs; }
    // An updater for the installed application folder; a build other than 10 stands for a later launch.
    std::unique_ptr<Updater> updater(const QString &build = u"10"_qs,
                                     std::optional<QString> bundlePath = std::nullopt);
    // Serves the release's feed, archive and signature, once each.
    void publishWithFeed();
    // Publishes the release, with more files when given, and downloads it.
    void prepare(Updater &updater, const QList<ZipEntry> &more = {});
    // The application folder's own build.
    static QString installedBuild(const QString &folder) { return BundleInfo::read(folder).build; }
    QStringList leftovers() const;
    // Installs the prepared release, which must be refused before the application ends: the disk is full,
    // and nothing is left of the copy beside the installed folder, which is still build 10.
    void installIsRefusedForLackOfRoom(Updater &running);
    // What is in the work root, but the installer's lock files.
    QStringList workLeft() const;

private Q_SLOTS:
    void init();
    void cleanup();

    void install_swapsTheFolderAndStartsTheNewBuild();
    void install_whenTheStagedFolderIsGone_startsTheOldBuild();
    void install_whenTheExchangeFails_keepsTheInstalledFolder();
    void install_interrupted_leavesARunnableApplication_data();
    void install_interrupted_leavesARunnableApplication();
    void install_thatTheSwapWouldTripOn_isRefusedBeforeQuitting();
    void install_thatDidNotHappen_isReportedAtTheNextStart();
    void install_whoseInstallerCannotStart_removesItsCopy();
    void install_withoutRoomBesideTheFolder_saysSoBeforeQuitting();
    void install_ofManySmallFiles_countsTheBlocksTheyTake();
    void copy_thatRunsOutOfSpace_saysTheDiskIsFull();
    void checkFromMenu_whenTheInstallationIsRefused_saysSo();
    void install_underAHostilePath_installsThere();
    void install_thatCannotStart_changesNothing_data();
    void install_thatCannotStart_changesNothing();
    void checkFromMenu_checksDownloadsAndInstallsOnce();
    void start_removesOnlyWhatThisProgramsInstallerLeft_data();
    void start_removesOnlyWhatThisProgramsInstallerLeft();
    void aTool_endsWithTheApplication();
    void startsWhileTheInstallerWaits_endInOneProcessOfTheNewBuild_data();
    void startsWhileTheInstallerWaits_endInOneProcessOfTheNewBuild();
};

namespace {

const QString archiveName = u"Kestrelux-2.0.zip"_qs;
const QString pendingNotesKey = u"updates.pendingNotes"_qs;

// Answers every alert with its first button.
class AcceptingAlerts final : public UpdateAlerts
{
public:
    QList<UpdateAlert> shown;

    QCoro::Task<std::optional<int>> show(UpdateAlert alert) override
    {
        shown.append(std::move(alert));
        co_return 0;
    }
};

// The processes whose program lies in the folder, removed or not: the program's path, by process id.
QMap<qint64, QString> programsRunningFrom(const QString &path)
{
    // The kernel names programs by their real path.
    const QString folder = QFileInfo(path).canonicalFilePath();
    QMap<qint64, QString> found;
    const QStringList processes = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool isNumber = false;
        const qint64 id = entry.toLongLong(&isNumber);
        const QString program =
            isNumber ? QFile::symLinkTarget(u"/proc/"_qs + entry + u"/exe"_qs) : QString();
        if (program.startsWith(folder + u'/'))
            found.insert(id, program);
    }
    return found;
}

// Whether the process runs: a process that ended but that nobody waited for yet runs no more.
bool isRunning(qint64 process)
{
    QFile status(u"/proc/"_qs + QString::number(process) + u"/stat"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    return !line.mid(line.lastIndexOf(')') + 1).trimmed().startsWith('Z');
}

// The child of that process that runs that program, 0 when none does.
qint64 childRunning(qint64 parent, const QByteArray &name)
{
    const QStringList processes = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        QFile status(u"/proc/"_qs + entry + u"/stat"_qs);
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // "id (name) state parent …"
        const QByteArray line = status.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> after = line.mid(nameEnd + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1) == name && after.size() > 1 &&
            after.at(1).toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

// Whether the process has that file open.
bool hasOpen(qint64 process, const QString &file)
{
    const QString path = QFileInfo(file).canonicalFilePath();
    const QString descriptors = u"/proc/"_qs + QString::number(process) + u"/fd"_qs;
    const QStringList entries = QDir(descriptors).entryList(QDir::Files | QDir::System);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return QFile::symLinkTarget(descriptors + u'/' + entry) == path;
    });
}

// An installed folder of this build's real program that calls itself that version and build.
bool writeRealBundle(const QString &folder, const QString &version, const QString &build)
{
    if (!FixtureBundle::write(folder, version, build))
        return false;
    const QString program = folder + u"/bin/kestrelux"_qs;
    return QFile::remove(program) && QFile::copy(builtProgram(u"kestrelux"_qs), program);
}

// Sets the variables for as long as it lives, as they were afterwards.
class Environment
{
public:
    explicit Environment(const QList<std::pair<const char *, QString>> &values)
    {
        for (const auto &[name, value] : values) {
            m_before.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : m_before) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_before;
};

// Run as `<test> --copy-without-end FIFO TO`: the application copying a release with the tool that copies, a
// copy that never ends (it reads a pipe nobody writes).
constexpr char copyWithoutEnd[] = "--copy-without-end";

int copyForever(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString from = QFile::decodeName(argv[2]);
    const QString to = QFile::decodeName(argv[3]);
    QCoro::Task<> copying = UpdateTool::run(u"/bin/cp"_qs, {from, to}, QFileInfo(to).absolutePath());
    return application.exec();
}

} // namespace

std::unique_ptr<Updater> UpdateInstallTest::updater(const QString &build, std::optional<QString> bundlePath)
{
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    setup.build = build;
    setup.bundledFeed = m_server->url(u"latest.json"_qs).toString();
    setup.publicKey = m_signer.publicKey();
    setup.bundlePath = bundlePath.value_or(app());
    if (!m_exchangeTool.isEmpty())
        setup.exchangeTool = m_exchangeTool;
    if (m_identity)
        setup.identity = *m_identity;
    setup.holdUntilExit = [this](const QString &lockFile) {
        if (m_lockRefused)
            throw PlatformError::file(EWOULDBLOCK, lockFile + u" : verrou déjà pris"_qs);
        // The stand-in takes the lock through a descriptor that it keeps until it ends.
        m_app = std::make_unique<QProcess>();
        m_app->start(u"/bin/sh"_qs, {u"-c"_qs, u"exec 9>\"$1\"; flock 9; echo held; exec sleep 60"_qs,
                                     u"stand-in"_qs, lockFile});
        QVERIFY(m_app->waitForReadyRead(10000));
        QCOMPARE(m_app->readAll(), QByteArray("held\n"));
    };
    setup.quit = [this] {
        ++m_quits;
        if (m_beforeQuit)
            m_beforeQuit();
        if (m_app)
            m_app->kill();
    };
    return std::make_unique<Updater>(std::move(setup));
}

void UpdateInstallTest::prepare(Updater &updater, const QList<ZipEntry> &more)
{
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs) + more);
    m_server->enqueue(archiveName, ScriptedReply::bytes(200, archive, "application/zip"));
    m_server->enqueue(archiveName + u".minisig"_qs,
                      ScriptedReply::bytes(200, m_signer.sign(archive, "kestrelux build=20"), "text/plain"));
    m_release.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    std::move(settle(updater.download(m_release), 20000)).result();
    QCOMPARE(updater.state(), UpdaterState::ready(m_release));
}

void UpdateInstallTest::publishWithFeed()
{
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    m_release.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    m_server->enqueue(u"latest.json"_qs, ScriptedReply::json(200, m_release.toJson()));
    m_server->enqueue(archiveName, ScriptedReply::bytes(200, archive, "application/zip"));
    m_server->enqueue(archiveName + u".minisig"_qs,
                      ScriptedReply::bytes(200, m_signer.sign(archive, "kestrelux build=20"), "text/plain"));
}

QStringList UpdateInstallTest::leftovers() const
{
    QStringList names =
        QDir(parentFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(u"Kestrelux.app"_qs);
    names.removeAll(u"launched"_qs);
    return names;
}

void UpdateInstallTest::installIsRefusedForLackOfRoom(Updater &running)
{
    std::move(settle(running.installAndRelaunch(), 20000)).result();

    QCOMPARE(running.state(),
             UpdaterState::failed(UpdateError::diskFull(parentFolder()).localizedDescription()));
    QCOMPARE(m_quits, 0);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(installedBuild(app()), u"10"_qs);
}

QStringList UpdateInstallTest::workLeft() const
{
    QStringList names = QDir(m_folder->filePath(u"work"_qs))
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(u"install.lock"_qs);
    names.removeAll(u"relaunch.lock"_qs);
    return names;
}

void UpdateInstallTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
    QVERIFY(FixtureBundle::write(app(), u"1.0"_qs, u"10"_qs));
    m_release = ReleaseInfo();
    m_release.version = u"2.0"_qs;
    m_release.build = u"20"_qs;
    m_release.url = archiveName;
    m_release.notes = u"Une **nouvelle** palette"_qs;
    m_beforeQuit = nullptr;
    m_lockRefused = false;
    m_quits = 0;
    m_exchangeTool.clear();
    m_identity.reset();
}

void UpdateInstallTest::cleanup()
{
    // The programs a test started from its folder, should it have ended before they did.
    for (const qint64 program : programsRunningFrom(m_folder->path()).keys())
        ::kill(pid_t(program), SIGKILL);
    // Whatever happened, the installer waiting on the stand-in's lock goes on and ends.
    if (m_app) {
        m_app->kill();
        m_app->waitForFinished(5000);
        m_app.reset();
    }
    m_server.reset();
    m_folder.reset();
}

void UpdateInstallTest::install_swapsTheFolderAndStartsTheNewBuild()
{
    const std::unique_ptr<Updater> running = updater();
    running->detectFreshInstall();
    prepare(*running);

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    QCOMPARE(running->state(), UpdaterState::installing());
    QCOMPARE(m_quits, 1);
    QTRY_COMPARE_WITH_TIMEOUT(FixtureBundle::launched(parentFolder()), u"20"_qs, 20000);
    QCOMPARE(installedBuild(app()), u"20"_qs);
    // The copy swapped out is removed beside the new application, which starts first.
    QTRY_COMPARE_WITH_TIMEOUT(leftovers(), QStringList(), 20000);
    QCOMPARE(UserDefaults(m_folder->filePath(u"settings.ini"_qs)).json(pendingNotesKey),
             std::optional<QJsonValue>(m_release.toJson()));
    // Until the new copy runs, the update it came from stays in the work root.
    QCOMPARE(workLeft(), QStringList{u"Kestrelux-update-20"_qs});

    // The next launch shows the notes once, and removes what the update left in the work root.
    const std::unique_ptr<Updater> relaunched = updater(u"20"_qs);
    relaunched->start();
    QCOMPARE(relaunched->whatsNew(), std::optional(m_release));
    QTRY_COMPARE_WITH_TIMEOUT(workLeft(), QStringList(), 20000);
    const std::unique_ptr<Updater> launchedAgain = updater(u"20"_qs);
    launchedAgain->detectFreshInstall();
    QCOMPARE(launchedAgain->whatsNew(), std::nullopt);
}

void UpdateInstallTest::install_whenTheStagedFolderIsGone_startsTheOldBuild()
{
    const std::unique_ptr<Updater> running = updater();
    prepare(*running);
    m_beforeQuit = [this] {
        const QStringList staged = leftovers();
        QCOMPARE(staged.size(), 1);
        QVERIFY(staged.constFirst().startsWith(u".Kestrelux.app.staging-"_qs));
        QVERIFY(QDir(parentFolder() + u'/' + staged.constFirst()).removeRecursively());
    };

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    QTRY_COMPARE_WITH_TIMEOUT(FixtureBundle::launched(parentFolder()), u"10"_qs, 20000);
    QCOMPARE(installedBuild(app()), u"10"_qs);
    QCOMPARE(leftovers(), QStringList());
}

void UpdateInstallTest::install_whenTheExchangeFails_keepsTheInstalledFolder()
{
    const QString staged = m_folder->filePath(u"programmes/.Kestrelux.app.staging-test"_qs);
    QVERIFY(FixtureBundle::write(staged, u"2.0"_qs, u"20"_qs));
    QProcess installer;
    installer.start(u"/bin/sh"_qs,
                    Installer::shellArguments(m_folder->filePath(u"free.lock"_qs), app(), staged,
                                              u"/bin/false"_qs, m_folder->filePath(u"relaunch.lock"_qs)));
    QVERIFY(installer.waitForFinished(20000));

    QCOMPARE(FixtureBundle::launched(parentFolder()), u"10"_qs);
    QCOMPARE(installedBuild(app()), u"10"_qs);
    // Removed beside the application, which starts first.
    QTRY_COMPARE_WITH_TIMEOUT(leftovers(), QStringList(), 10000);
}

void UpdateInstallTest::install_interrupted_leavesARunnableApplication_data()
{
    QTest::addColumn<bool>("afterTheExchange");
    QTest::addColumn<QString>("installed");
    QTest::newRow("killed before the exchange") << false << u"10"_qs;
    QTest::newRow("killed right after the exchange") << true << u"20"_qs;
}

void UpdateInstallTest::install_interrupted_leavesARunnableApplication()
{
    QFETCH(bool, afterTheExchange);
    QFETCH(QString, installed);
    // The installer is killed (a power cut, a log-out) at that point: its exchange step ends it.
    const QString exchange = m_folder->filePath(u"exchange"_qs);
    QFile wrapper(exchange);
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\n");
    if (afterTheExchange)
        wrapper.write("\"$KX_REAL_EXCHANGE\" \"$@\"\n");
    wrapper.write("kill -KILL $PPID\ntouch \"$KX_KILLED\"\n");
    wrapper.close();
    QVERIFY(wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner));
    qputenv("KX_REAL_EXCHANGE", QFile::encodeName(builtProgram(u"kestrelux-exchange"_qs)));
    qputenv("KX_KILLED", QFile::encodeName(m_folder->filePath(u"killed"_qs)));
    m_exchangeTool = exchange;
    const std::unique_ptr<Updater> installing = updater();
    prepare(*installing);

    std::move(settle(installing->installAndRelaunch(), 20000)).result();

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_folder->filePath(u"killed"_qs)), 20000);
    qunsetenv("KX_REAL_EXCHANGE");
    qunsetenv("KX_KILLED");
    QCOMPARE(FixtureBundle::launched(parentFolder()), QString());
    QCOMPARE(installedBuild(app()), installed);
    QVERIFY(QFileInfo(app() + u"/bin/kestrelux"_qs).isExecutable());
    QCOMPARE(leftovers().size(), 1);

    // The next start, of whichever build is in place, removes what the installer left.
    const std::unique_ptr<Updater> next = updater(installed);
    next->start();
    QTRY_COMPARE_WITH_TIMEOUT(leftovers(), QStringList(), 10000);
    QCOMPARE(installedBuild(app()), installed);
}

void UpdateInstallTest::install_thatTheSwapWouldTripOn_isRefusedBeforeQuitting()
{
    if (::geteuid() != 0)
        QSKIP("giving the installed folder to another user takes root");
    // The user's folder while the release downloads...
    const uid_t user = 4242;
    QDirIterator owned(parentFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (owned.hasNext())
        QVERIFY(::lchown(QFile::encodeName(owned.next()).constData(), user, user) == 0);
    QVERIFY(::chown(QFile::encodeName(parentFolder()).constData(), user, user) == 0);
    FolderSwap::Identity identity;
    identity.user = user;
    identity.groups = {gid_t(user)};
    m_identity = identity;
    const std::unique_ptr<Updater> running = updater();
    prepare(*running);
    // ...and then unpacked again with sudo: the folder is root's, its parent the user's.
    QVERIFY(::chown(QFile::encodeName(app()).constData(), 0, 0) == 0);

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    QCOMPARE(running->state(), UpdaterState::failed(UpdateError::notWritable(app()).localizedDescription()));
    QCOMPARE(m_quits, 0);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(UserDefaults(m_folder->filePath(u"settings.ini"_qs)).json(pendingNotesKey), std::nullopt);
}

void UpdateInstallTest::install_withoutRoomBesideTheFolder_saysSoBeforeQuitting()
{
    const SmallDisk disk(parentFolder(), 512 * 1024);
    if (!disk.mounted())
        QSKIP("mounting a small disk takes root");
    QVERIFY(FixtureBundle::write(app(), u"1.0"_qs, u"10"_qs));
    const std::unique_ptr<Updater> running = updater();
    prepare(*running, {ZipEntry::file("Kestrelux.app/share/large", QByteArray(1024 * 1024, 'k'))});

    installIsRefusedForLackOfRoom(*running);
}

void UpdateInstallTest::install_whoseInstallerCannotStart_removesItsCopy()
{
    const std::unique_ptr<Updater> running = updater();
    prepare(*running);
    m_lockRefused = true;

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    const QString lock = m_folder->filePath(u"work/install.lock"_qs);
    QCOMPARE(running->state(),
             UpdaterState::failed(
                 PlatformError::file(EWOULDBLOCK, lock + u" : verrou déjà pris"_qs).localizedDescription()));
    QCOMPARE(m_quits, 0);
    // The copy staged beside the installed folder is gone, and no release notes wait for a next start.
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(UserDefaults(m_folder->filePath(u"settings.ini"_qs)).json(pendingNotesKey), std::nullopt);
    QCOMPARE(installedBuild(app()), u"10"_qs);
}

void UpdateInstallTest::install_thatDidNotHappen_isReportedAtTheNextStart()
{
    // The installer was to install 2.0, but 1.0 started again: the swap failed after the application ended.
    UserDefaults(m_folder->filePath(u"settings.ini"_qs)).setJson(pendingNotesKey, m_release.toJson());
    const std::unique_ptr<Updater> restarted = updater();
    AcceptingAlerts alerts;
    restarted->setAlerts(&alerts);

    restarted->start();

    const QString text = UpdateError::notInstalled(u"2.0"_qs).localizedDescription();
    QCOMPARE(restarted->state(), UpdaterState::failed(text));
    QCOMPARE(alerts.shown.size(), 1);
    QCOMPARE(alerts.shown.constFirst().title, u"Mise à jour impossible"_qs);
    QCOMPARE(alerts.shown.constFirst().text, text);
    // Said once.
    const std::unique_ptr<Updater> again = updater();
    again->start();
    QCOMPARE(again->state(), UpdaterState::idle());
}

void UpdateInstallTest::install_underAHostilePath_installsThere()
{
    const QString hostile = m_folder->filePath(u"l'appli \"à moi\" $(touch kx-pwned) `touch kx-pwned`;x"_qs);
    QVERIFY(FixtureBundle::write(hostile + u"/Kestrelux.app"_qs, u"1.0"_qs, u"10"_qs));
    const std::unique_ptr<Updater> running = updater(u"10"_qs, hostile + u"/Kestrelux.app"_qs);
    prepare(*running);

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    QTRY_COMPARE_WITH_TIMEOUT(FixtureBundle::launched(hostile), u"20"_qs, 20000);
    QCOMPARE(installedBuild(hostile + u"/Kestrelux.app"_qs), u"20"_qs);
    QVERIFY(!QFileInfo::exists(u"/kx-pwned"_qs));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(u"kx-pwned"_qs)));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(u"kx-pwned"_qs)));
}

void UpdateInstallTest::install_thatCannotStart_changesNothing_data()
{
    QTest::addColumn<bool>("prepared");
    // Empty: the stand-in's folder.
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<bool>("runsFromABundle");
    // Empty: nothing happens at all.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("nothing prepared") << false << QString() << true << QString();
    QTest::newRow("a parent folder that does not exist")
        << true << u"absent/Kestrelux.app"_qs << true << UpdateError::installedMoved().localizedDescription();
    QTest::newRow("not run from an install folder")
        << true << QString() << false
        << UpdateError::notWritable(QCoreApplication::applicationDirPath()).localizedDescription();
}

void UpdateInstallTest::install_thatCannotStart_changesNothing()
{
    QFETCH(bool, prepared);
    QFETCH(QString, bundle);
    QFETCH(bool, runsFromABundle);
    QFETCH(QString, refusal);
    std::unique_ptr<Updater> running;
    if (runsFromABundle) {
        // In place while the release downloads, then moved away.
        if (!bundle.isEmpty())
            QVERIFY(FixtureBundle::write(m_folder->filePath(bundle), u"1.0"_qs, u"10"_qs));
        running = updater(u"10"_qs, bundle.isEmpty() ? app() : m_folder->filePath(bundle));
    } else {
        UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
        setup.bundledFeed = m_server->url(u"latest.json"_qs).toString();
        setup.publicKey = m_signer.publicKey();
        running = std::make_unique<Updater>(std::move(setup));
    }
    if (prepared)
        prepare(*running);
    if (!bundle.isEmpty())
        QVERIFY(QDir(QFileInfo(m_folder->filePath(bundle)).absolutePath()).removeRecursively());
    const UpdaterState before = running->state();

    std::move(settle(running->installAndRelaunch(), 20000)).result();

    QCOMPARE(running->state(), refusal.isEmpty() ? before : UpdaterState::failed(refusal));
    QCOMPARE(m_quits, 0);
    QCOMPARE(UserDefaults(m_folder->filePath(u"settings.ini"_qs)).json(pendingNotesKey), std::nullopt);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(installedBuild(app()), u"10"_qs);
}

void UpdateInstallTest::checkFromMenu_checksDownloadsAndInstallsOnce()
{
    publishWithFeed();
    const std::unique_ptr<Updater> running = updater();
    running->setAutomaticDownloads(false);
    AcceptingAlerts alerts;
    running->setAlerts(&alerts);

    std::move(settle(running->checkFromMenu(), 20000)).result();

    QCOMPARE(alerts.shown.size(), 1);
    QCOMPARE(alerts.shown.constFirst().title, u"Kestrelux 2.0 est prêt à être installé"_qs);
    QCOMPARE(running->state(), UpdaterState::installing());
    QTRY_COMPARE_WITH_TIMEOUT(FixtureBundle::launched(parentFolder()), u"20"_qs, 20000);
    QCOMPARE(installedBuild(app()), u"20"_qs);
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_server->requests().size(), 3);
}

void UpdateInstallTest::checkFromMenu_whenTheInstallationIsRefused_saysSo()
{
    publishWithFeed();
    // Its folder is gone: nothing can be swapped there, and the release is not even downloaded.
    const QString gone = m_folder->filePath(u"parti/Kestrelux.app"_qs);
    const std::unique_ptr<Updater> running = updater(u"10"_qs, gone);
    AcceptingAlerts alerts;
    running->setAlerts(&alerts);

    std::move(settle(running->checkFromMenu(), 20000)).result();

    const QString refusal = UpdateError::installedMoved().localizedDescription();
    QCOMPARE(running->state(), UpdaterState::failed(refusal));
    QCOMPARE(alerts.shown.size(), 1);
    QCOMPARE(alerts.shown.at(0).title, u"Mise à jour impossible"_qs);
    QCOMPARE(alerts.shown.at(0).text, refusal);
    QCOMPARE(m_quits, 0);
    QCOMPARE(m_server->requests().size(), 1);
}

void UpdateInstallTest::install_ofManySmallFiles_countsTheBlocksTheyTake()
{
    const SmallDisk disk(parentFolder(), 512 * 1024);
    if (!disk.mounted())
        QSKIP("mounting a small disk takes root");
    QVERIFY(FixtureBundle::write(app(), u"1.0"_qs, u"10"_qs));
    // A few hundred bytes in all, but a block each: far more than the disk holds.
    QList<ZipEntry> small;
    for (int i = 0; i < 300; ++i)
        small.append(ZipEntry::file("Kestrelux.app/share/f" + QByteArray::number(i), "k"));
    const std::unique_ptr<Updater> running = updater();
    prepare(*running, small);

    installIsRefusedForLackOfRoom(*running);
}

void UpdateInstallTest::copy_thatRunsOutOfSpace_saysTheDiskIsFull()
{
    const SmallDisk disk(m_folder->filePath(u"petit"_qs), 256 * 1024);
    if (!disk.mounted())
        QSKIP("mounting a small disk takes root");
    QFile large(m_folder->filePath(u"large"_qs));
    QVERIFY(large.open(QIODevice::WriteOnly));
    QCOMPARE(large.write(QByteArray(1024 * 1024, 'k')), 1024 * 1024);
    large.close();

    const Settled<void> copied = settle(
        UpdateTool::run(u"/bin/cp"_qs, {large.fileName(), disk.folder() + u"/large"_qs}, disk.folder()),
        20000);

    QVERIFY(copied.error);
    try {
        std::rethrow_exception(copied.error);
    } catch (const UpdateError &error) {
        QCOMPARE(error, UpdateError::diskFull(disk.folder()));
    } catch (...) {
        QFAIL("the copy failed otherwise than for want of room");
    }
}

void UpdateInstallTest::start_removesOnlyWhatThisProgramsInstallerLeft_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made");
    QTest::addColumn<bool>("builtWithAKey");
    QTest::addColumn<bool>("removed");
    // "user": a folder of the user's; "staged": staged by this program and left; "copied": a copy of such a
    // folder under another name; "link": a link to such a folder elsewhere.
    QTest::newRow("the user's old copy under the backup's name")
        << u"Kestrelux.app.previous"_qs << u"user"_qs << true << false;
    QTest::newRow("the same, on a copy built without a key")
        << u"Kestrelux.app.previous"_qs << u"user"_qs << false << false;
    QTest::newRow("the user's hidden folder under the staging name")
        << u".Kestrelux.app.staging-mine"_qs << u"user"_qs << true << false;
    QTest::newRow("a folder this program staged and left")
        << u".Kestrelux.app.staging-a1b2c3"_qs << u"staged"_qs << true << true;
    QTest::newRow("the same, on a copy built without a key")
        << u".Kestrelux.app.staging-a1b2c3"_qs << u"staged"_qs << false << true;
    QTest::newRow("a copy of such a folder")
        << u".Kestrelux.app.staging-copie"_qs << u"copied"_qs << true << false;
    QTest::newRow("a link to such a folder")
        << u".Kestrelux.app.staging-lien"_qs << u"link"_qs << true << false;
}

// A start, here of a copy that never updated, removes beside its folder what its installer left and can tell
// as its own, and nothing of the user's whatever its name.
void UpdateInstallTest::start_removesOnlyWhatThisProgramsInstallerLeft()
{
    QFETCH(QString, name);
    QFETCH(QString, made);
    QFETCH(bool, builtWithAKey);
    QFETCH(bool, removed);
    const QString entry = parentFolder() + u'/' + name;
    // Staged elsewhere under that name, for the copy and the link.
    const QString staged = m_folder->filePath(u"ailleurs/.Kestrelux.app.staging-a1b2c3"_qs);
    QVERIFY(FixtureBundle::write(staged, u"2.0"_qs, u"20"_qs));
    FolderSwap::markAsStaged(staged);
    if (made == u"user") {
        QVERIFY(FixtureBundle::write(entry, u"0.9"_qs, u"9"_qs));
        QFile notes(entry + u"/notes.txt"_qs);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("à garder");
    } else if (made == u"staged") {
        QVERIFY(QDir().rename(staged, entry));
    } else if (made == u"copied") {
        QCOMPARE(QProcess::execute(u"/bin/cp"_qs, {u"-a"_qs, staged, entry}), 0);
    } else {
        QVERIFY(QFile::link(staged, entry));
    }
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    setup.bundlePath = app();
    if (builtWithAKey)
        setup.publicKey = m_signer.publicKey();
    Updater started(std::move(setup));

    started.start();
    QThreadPool::globalInstance()->waitForDone();

    QCOMPARE(QFileInfo(entry).exists() || QFileInfo(entry).isSymLink(), !removed);
    if (!removed)
        QVERIFY(QFileInfo::exists(entry + u"/bin/kestrelux"_qs));
    if (made == u"user")
        QVERIFY(QFileInfo::exists(entry + u"/notes.txt"_qs));
    if (made != u"staged")
        QVERIFY(QFileInfo::exists(staged + u"/bin/kestrelux"_qs));
    QCOMPARE(installedBuild(app()), u"10"_qs);
}

// The tools the updater runs end with the application, here the copy of a release killed with it while it
// reads.
void UpdateInstallTest::aTool_endsWithTheApplication()
{
    const QString pipe = m_folder->filePath(u"pipe"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess application;
    application.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(copyWithoutEnd), pipe, m_folder->filePath(u"copie"_qs)});
    QVERIFY(application.waitForStarted(10000));
    qint64 copy = 0;
    QTRY_VERIFY_WITH_TIMEOUT((copy = childRunning(application.processId(), "cp")) > 0, 20000);

    ::kill(pid_t(application.processId()), SIGKILL);
    QVERIFY(application.waitForFinished(10000));

    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(copy), 20000);
}

void UpdateInstallTest::startsWhileTheInstallerWaits_endInOneProcessOfTheNewBuild_data()
{
    QTest::addColumn<int>("starts");
    QTest::newRow("one start") << 1;
    QTest::newRow("two starts") << 2;
}

// The real program, started again (once or twice) after "Redémarrer et installer" while the installer waits
// for the application to end: each start waits for the new copy and hands over to it, and what runs in the
// end is one process of the new build, which takes its notes and reports no failure.
void UpdateInstallTest::startsWhileTheInstallerWaits_endInOneProcessOfTheNewBuild()
{
    QFETCH(int, starts);
    const QString runtime = m_folder->filePath(u"run"_qs);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The program, and the installer's, keep their preferences, caches and socket in the test's folder.
    const Environment environment({{"XDG_CONFIG_HOME", m_folder->filePath(u"config"_qs)},
                                   {"XDG_CACHE_HOME", m_folder->filePath(u"cache"_qs)},
                                   {"XDG_RUNTIME_DIR", runtime}});
    const QString applicationName = QCoreApplication::applicationName();
    const QString organizationName = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(u"Kestrelux"_qs);
    QCoreApplication::setOrganizationName(u"Kestrelux"_qs);
    const QString workRoot = UpdaterConfiguration::workRootOfThisProcess();
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setOrganizationName(organizationName);
    QVERIFY(QDir().mkpath(workRoot));
    UserDefaults preferences(m_folder->filePath(u"config/Kestrelux/Kestrelux.ini"_qs));
    // What the application left when it started the installer: its build, and the notes of the release.
    preferences.setString(u"updates.lastLaunchedBuild"_qs, u"10"_qs);
    preferences.setJson(pendingNotesKey, m_release.toJson());
    QVERIFY(writeRealBundle(app(), u"1.0"_qs, u"10"_qs));
    const QString staged = parentFolder() + u"/.Kestrelux.app.staging-test"_qs;
    QVERIFY(writeRealBundle(staged, u"2.0"_qs, u"20"_qs));
    FolderSwap::markAsStaged(staged);

    // The application, ending: it holds its lock until it has ended.
    const QString lock = ReleaseDownload::installLock(workRoot);
    const QString relaunchLock = ReleaseDownload::relaunchLock(workRoot);
    m_app = std::make_unique<QProcess>();
    m_app->start(u"/bin/sh"_qs,
                 {u"-c"_qs, u"exec 9>\"$1\"; flock 9; echo held; exec sleep 60"_qs, u"stand-in"_qs, lock});
    QVERIFY(m_app->waitForReadyRead(10000));
    Installer::launch(lock, app(), staged, builtProgram(u"kestrelux-exchange"_qs), relaunchLock);
    Installer::RelaunchWatch installer(relaunchLock);
    QTRY_VERIFY_WITH_TIMEOUT(installer.installerAtWork(), 10000);

    // Started from the installed folder, still of the old build, and under way before the swap: waiting, or
    // (as it did) answering later starts itself.
    const QString socket = runtime + u"/kestrelux-"_qs + QString::number(::getuid()) + u".socket"_qs;
    std::vector<std::unique_ptr<QProcess>> started;
    for (int i = 0; i < starts; ++i) {
        auto start = std::make_unique<QProcess>();
        start->start(app() + u"/bin/kestrelux"_qs, {});
        QVERIFY(start->waitForStarted(10000));
        const qint64 id = start->processId();
        QTRY_VERIFY_WITH_TIMEOUT(hasOpen(id, relaunchLock) || QFileInfo::exists(socket), 60000);
        started.push_back(std::move(start));
    }
    m_app->kill();

    for (const std::unique_ptr<QProcess> &start : started) {
        QVERIFY(start->waitForFinished(60000));
        QCOMPARE(start->exitStatus(), QProcess::NormalExit);
        QCOMPARE(start->exitCode(), 0);
    }
    // The new copy started, took the notes kept for it, and runs alone.
    QTRY_COMPARE_WITH_TIMEOUT(preferences.string(u"updates.lastLaunchedBuild"_qs), std::optional(u"20"_qs),
                              60000);
    QTRY_COMPARE_WITH_TIMEOUT(preferences.json(pendingNotesKey), std::nullopt, 20000);
    QCOMPARE(installedBuild(app()), u"20"_qs);
    const QMap<qint64, QString> running = programsRunningFrom(m_folder->path());
    QCOMPARE(running.values(), QStringList{QFileInfo(app() + u"/bin/kestrelux"_qs).canonicalFilePath()});
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], copyWithoutEnd) == 0)
        return copyForever(argc, argv);
    QCoreApplication application(argc, argv);
    UpdateInstallTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updateinstall.moc"
