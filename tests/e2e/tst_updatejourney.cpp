#include "app/MainWindow.h"
#include "platform/BundleInfo.h"
#include "platform/UserDefaults.h"
#include "services/update/UpdateError.h"
#include "services/update/Updater.h"
#include "support/AppUnderTest.h"
#include "support/RealInput.h"
#include "support/ReleaseServer.h"
#include "support/UpdaterFixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// A release published the way a publisher does (scripts/release.sh, a key pair made by minisign), served on
// 127.0.0.1 and taken from the application's menu: a tampered archive is refused and the installed copy kept;
// the genuine one replaces the installed copy, and the installer starts the real program of the new release,
// which finds its notes. The application that updates runs in this process as version 1.0, build 10; the
// installed folder holds real programs of this build.
class UpdateJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<QProcess> m_standIn;
    QString m_publicKey;
    qint64 m_relaunched = 0;

    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString installed() const { return path(u"opt/Kestrelux.app"_qs); }
    // The preferences of the real program, shared by the updater in this process.
    QString preferences() const { return path(u"config/Kestrelux/Kestrelux.ini"_qs); }
    // Writes an install folder of this build's programs that calls itself that version and build.
    bool writeBundle(const QString &folder, const QString &version, const QString &build) const;
    // Publishes the folder as a release into site/, as a publisher does; false when the script fails.
    bool publish(const QString &bundle, const QString &version, const QString &build);
    // Picks "Rechercher les mises à jour…" in the main window's application menu and waits for the alert
    // that answers it.
    QMessageBox *checkFromTheMenu(RealInput &input, MainWindow *window);

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aTamperedReleaseIsRefused_theGenuineOneInstallsAndStarts();
};

namespace {

int run(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

bool copyProgram(const QString &from, const QString &to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
}

// The process running this program file, if one does.
qint64 processRunning(const QString &program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    const QStringList processes = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool isNumber = false;
        const qint64 id = entry.toLongLong(&isNumber);
        if (isNumber && QFileInfo(u"/proc/"_qs + entry + u"/exe"_qs).symLinkTarget() == wanted)
            return id;
    }
    return 0;
}

QMessageBox *shownAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

bool UpdateJourneyTest::writeBundle(const QString &folder, const QString &version, const QString &build) const
{
    if (!QDir().mkpath(folder + u"/bin"_qs))
        return false;
    QFile info(folder + u"/Info.json"_qs);
    if (!info.open(QIODevice::WriteOnly))
        return false;
    info.write(QJsonDocument(QJsonObject{{u"version"_qs, version},
                                         {u"build"_qs, build},
                                         {u"feed"_qs, m_server->url(u"latest.json"_qs).toString()},
                                         {u"identifier"_qs, u"org.kestrelux.Kestrelux"_qs}})
                   .toJson());
    info.close();
    return copyProgram(builtProgram(u"kestrelux"_qs), folder + u"/bin/kestrelux"_qs) &&
           copyProgram(builtProgram(u"kestrelux-exchange"_qs), folder + u"/bin/kestrelux-exchange"_qs);
}

bool UpdateJourneyTest::publish(const QString &bundle, const QString &version, const QString &build)
{
    const QString script = QFINDTESTDATA("../../scripts/release.sh");
    const int status =
        run(u"/bin/bash"_qs,
            {script, u"--version"_qs, version, u"--build"_qs, build, u"--key"_qs,
             path(u"keys/release.key"_qs), u"--bundle"_qs, bundle, u"--out"_qs, path(u"site"_qs)},
            m_folder.path());
    if (status != 0)
        return false;
    const QString archive = u"Kestrelux-"_qs + version + u".zip"_qs;
    for (const QString &name : {u"latest.json"_qs, archive, archive + u".minisig"_qs})
        m_server->serveFile(name, path(u"site/"_qs + name));
    return true;
}

QMessageBox *UpdateJourneyTest::checkFromTheMenu(RealInput &input, MainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    QAction *application = nullptr;
    for (QAction *action : bar->actions()) {
        if (QString(action->text()).remove(u'&') == u"Kestrelux"_qs)
            application = action;
    }
    if (!application ||
        !input.chooseFromMenu([&] { input.click(bar, bar->actionGeometry(application).center()); },
                              {u"Rechercher les mises à jour…"_qs}))
        return nullptr;
    // Shown is not enough: the keys typed next go to the active window, which a loaded machine's window
    // manager makes of the alert a moment later.
    QMessageBox *box = nullptr;
    return QTest::qWaitFor([&] { return (box = shownAlert()) != nullptr && box->isActiveWindow(); }, 60000)
               ? box
               : nullptr;
}

void UpdateJourneyTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The program the installer starts inherits these: its preferences and caches stay in the test's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(u"config"_qs)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(u"cache"_qs)));
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
    QVERIFY(QDir().mkpath(path(u"keys"_qs)));
    QCOMPARE(run(u"minisign"_qs,
                 {u"-G"_qs, u"-W"_qs, u"-p"_qs, u"release.pub"_qs, u"-s"_qs, u"release.key"_qs},
                 path(u"keys"_qs)),
             0);
    QFile publicKey(path(u"keys/release.pub"_qs));
    QVERIFY(publicKey.open(QIODevice::ReadOnly));
    m_publicKey = QString::fromLatin1(publicKey.readAll().split('\n').value(1));
    QVERIFY(writeBundle(installed(), u"1.0"_qs, u"10"_qs));
    QVERIFY(writeBundle(path(u"release/Kestrelux.app"_qs), u"1.1"_qs, u"11"_qs));
}

void UpdateJourneyTest::cleanupTestCase()
{
    if (m_relaunched > 0)
        ::kill(pid_t(m_relaunched), SIGTERM);
    if (m_standIn) {
        m_standIn->kill();
        m_standIn->waitForFinished(5000);
    }
}

void UpdateJourneyTest::aTamperedReleaseIsRefused_theGenuineOneInstallsAndStarts()
{
    RealInput input;
    QVERIFY(input.isAvailable());
    int quits = 0;
    AppUnderTest app({}, [&](UpdaterConfiguration &updates) {
        updates.bundledFeed = m_server->url(u"latest.json"_qs).toString();
        updates.bundlePath = installed();
        updates.publicKey = m_publicKey;
        updates.settings = UserDefaults(preferences());
        // This process stands for the application: a process of its own holds the lock the installer waits
        // for, and ends where the application would.
        updates.holdUntilExit = [this](const QString &lockFile) {
            m_standIn = std::make_unique<QProcess>();
            m_standIn->start(u"/bin/sh"_qs,
                             {u"-c"_qs, u"exec 9>\"$1\"; flock 9; echo held; exec sleep 120"_qs,
                              u"stand-in"_qs, lockFile});
            QVERIFY(m_standIn->waitForReadyRead(10000));
        };
        updates.quit = [this, &quits] {
            ++quits;
            m_standIn->kill();
        };
    });
    QVERIFY(app.start());
    // What the user is writing is kept once the installer is at work, before the application quits for it.
    int quitsWhenRelaunching = -1;
    QObject::connect(&app.application().updater(), &Updater::relaunching, &app.application().updater(),
                     [&] { quitsWhenRelaunching = quits; });
    MainWindow *window = app.mainWindow();

    // A release whose archive was changed after signing, announced with the changed archive's digest.
    QVERIFY(publish(path(u"release/Kestrelux.app"_qs), u"1.1"_qs, u"11"_qs));
    QFile archive(path(u"site/Kestrelux-1.1.zip"_qs));
    QVERIFY(archive.open(QIODevice::ReadWrite));
    QByteArray bytes = archive.readAll();
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    QVERIFY(archive.seek(0));
    QCOMPARE(archive.write(bytes), bytes.size());
    archive.close();
    QFile feed(path(u"site/latest.json"_qs));
    QVERIFY(feed.open(QIODevice::ReadOnly));
    QJsonObject announced = QJsonDocument::fromJson(feed.readAll()).object();
    feed.close();
    announced[u"sha256"_qs] =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    feed.write(QJsonDocument(announced).toJson());
    feed.close();

    QMessageBox *refusal = checkFromTheMenu(input, window);
    QVERIFY(refusal);
    QCOMPARE(refusal->text(), u"Mise à jour impossible"_qs);
    QCOMPARE(
        refusal->informativeText(),
        u"Signature refusée : signature Ed25519 invalide. La mise à jour ne vient pas du même développeur."_qs);
    input.press(Qt::Key_Return);
    QTRY_VERIFY(!shownAlert());
    QCOMPARE(quits, 0);
    QCOMPARE(BundleInfo::read(installed()).build, u"10"_qs);

    // The genuine release, published again.
    QVERIFY(publish(path(u"release/Kestrelux.app"_qs), u"1.1"_qs, u"11"_qs));
    QMessageBox *ready = checkFromTheMenu(input, window);
    QVERIFY(ready);
    QCOMPARE(ready->text(), u"Kestrelux 1.1 est prêt à être installé"_qs);
    QAbstractButton *install = nullptr;
    for (QAbstractButton *button : ready->buttons()) {
        if (button->text() == u"Redémarrer et installer"_qs)
            install = button;
    }
    QVERIFY(install);
    input.click(install);
    QTRY_COMPARE(quits, 1);
    QCOMPARE(quitsWhenRelaunching, 0);

    // The installer swaps the folders once the stand-in has ended, and starts the new program from its place.
    QTRY_COMPARE_WITH_TIMEOUT(BundleInfo::read(installed()).build, u"11"_qs, 30000);
    QTRY_VERIFY_WITH_TIMEOUT((m_relaunched = processRunning(installed() + u"/bin/kestrelux"_qs)) > 0, 30000);
    // The new program has started its updater: it records its build and takes the notes kept for it.
    QTRY_COMPARE_WITH_TIMEOUT(UserDefaults(preferences()).string(u"updates.lastLaunchedBuild"_qs),
                              std::optional(u"11"_qs), 60000);
    // The build is written first and the notes taken a moment later, by the other process.
    QTRY_COMPARE_WITH_TIMEOUT(UserDefaults(preferences()).json(u"updates.pendingNotes"_qs), std::nullopt,
                              10000);
    // Nothing is left beside the installed folder once the copy swapped out is removed, which goes on while
    // the new program starts; nor, once the new program runs, of the update in the cache.
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(path(u"opt"_qs)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{u"Kestrelux.app"_qs}, 20000);
    const auto cachedUpdates = [this] {
        QStringList found;
        QDirIterator cache(path(u"cache"_qs), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (cache.hasNext()) {
            const QString entry = cache.next();
            if (!entry.endsWith(u"/install.lock"_qs) && !entry.endsWith(u"/relaunch.lock"_qs) &&
                entry.contains(u"/updates/"_qs))
                found.append(entry);
        }
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(cachedUpdates(), QStringList(), 20000);
}

QTEST_MAIN(UpdateJourneyTest)
#include "tst_updatejourney.moc"
