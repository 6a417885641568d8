#include "platform/FolderSwap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Whether an installed folder can be swapped for a new one and its old copy removed, asked for a user other
// than the one running the test: the folders are given to that user, or to others, as an installation by
// another account or with sudo leaves them. Giving files away takes root.
class FolderSwapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void obstacle_isWhatTheSwapWouldTripOn_data();
    void obstacle_isWhatTheSwapWouldTripOn();
    void canExchangeIn_aLocalFolder_andLeavesNothing();
    void removeLeftovers_removesMarkedStagedFolders_unlessAnInstallerWorks();
};

namespace {

constexpr uid_t user = 4242;
constexpr uid_t otherUser = 4343;

FolderSwap::Identity testUser()
{
    FolderSwap::Identity identity;
    identity.user = user;
    identity.groups = {gid_t(user)};
    return identity;
}

bool own(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

// An installed folder with a program in bin/, everything of one owner.
bool writeInstalled(const QString &app, uid_t owner)
{
    if (!QDir().mkpath(app + u"/bin"_qs))
        return false;
    QFile program(app + u"/bin/kestrelux"_qs);
    if (!program.open(QIODevice::WriteOnly))
        return false;
    program.close();
    return own(app, owner, 0755) && own(app + u"/bin"_qs, owner, 0755) &&
           own(app + u"/bin/kestrelux"_qs, owner, 0755);
}

} // namespace

void FolderSwapTest::obstacle_isWhatTheSwapWouldTripOn_data()
{
    QTest::addColumn<uid_t>("parentOwner");
    QTest::addColumn<int>("parentMode");
    QTest::addColumn<uid_t>("appOwner");
    // A folder inside the copy that its owner cannot write; empty: none.
    QTest::addColumn<QString>("lockedInside");
    // A backup left by an older installer, owned by root; not in the way.
    QTest::addColumn<bool>("rootBackup");
    // "parent", "app", a path below the app, or empty for none.
    QTest::addColumn<QString>("obstacle");

    QTest::newRow("the user's copy in the user's folder")
        << user << 0755 << user << QString() << false << QString();
    QTest::newRow("a copy unpacked with sudo into the user's folder")
        << user << 0755 << uid_t(0) << QString() << false << u"app"_qs;
    QTest::newRow("the user's copy in a folder of another user")
        << uid_t(0) << 0755 << user << QString() << false << u"parent"_qs;
    QTest::newRow("another user's copy in a shared sticky folder")
        << uid_t(0) << 01777 << otherUser << QString() << false << u"app"_qs;
    QTest::newRow("the user's copy in a shared sticky folder")
        << uid_t(0) << 01777 << user << QString() << false << QString();
    QTest::newRow("a folder of the copy that its owner made read-only")
        << user << 0755 << user << u"bin"_qs << false << u"bin"_qs;
    QTest::newRow("a root-owned backup left beside the copy")
        << user << 0755 << user << QString() << true << QString();
}

void FolderSwapTest::obstacle_isWhatTheSwapWouldTripOn()
{
    if (::geteuid() != 0)
        QSKIP("giving folders to other users takes root");
    QFETCH(uid_t, parentOwner);
    QFETCH(int, parentMode);
    QFETCH(uid_t, appOwner);
    QFETCH(QString, lockedInside);
    QFETCH(bool, rootBackup);
    QFETCH(QString, obstacle);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString parent = folder.filePath(u"programmes"_qs);
    const QString app = parent + u"/Kestrelux.app"_qs;
    QVERIFY(QDir().mkpath(parent));
    QVERIFY(writeInstalled(app, appOwner));
    if (!lockedInside.isEmpty())
        QVERIFY(own(app + u'/' + lockedInside, appOwner, 0555));
    if (rootBackup)
        QVERIFY(writeInstalled(parent + u"/Kestrelux.app.previous"_qs, 0));
    QVERIFY(own(parent, parentOwner, mode_t(parentMode)));

    const std::optional<QString> found = FolderSwap::obstacle(app, testUser());

    const std::optional<QString> expected = obstacle.isEmpty()         ? std::nullopt
                                            : obstacle == u"parent"_qs ? std::optional(parent)
                                            : obstacle == u"app"_qs    ? std::optional(app)
                                                                       : std::optional(app + u'/' + obstacle);
    QCOMPARE(found, expected);
    // Root may do anything.
    QCOMPARE(FolderSwap::obstacle(app, FolderSwap::Identity()), std::nullopt);
}

void FolderSwapTest::canExchangeIn_aLocalFolder_andLeavesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(FolderSwap::canExchangeIn(folder.path()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QVERIFY(!FolderSwap::canExchangeIn(folder.filePath(u"absent"_qs)));
}

void FolderSwapTest::removeLeftovers_removesMarkedStagedFolders_unlessAnInstallerWorks()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString app = folder.filePath(u"Kestrelux.app"_qs);
    const QString lock = folder.filePath(u"install.lock"_qs);
    const QStringList leftovers{u".Kestrelux.app.staging-a1b2c3"_qs, u".Kestrelux.app.staging-d4e5f6"_qs};
    const QStringList kept{
        u"Kestrelux.app"_qs,          u"Kestrelux.app.staging-visible"_qs, u"Autre.app"_qs,
        u"Kestrelux.app.previous"_qs, u".Kestrelux.app.staging-mine"_qs,   u".Kestrelux.app.staging-lien"_qs};
    for (const QString &name : leftovers + kept) {
        if (name != u".Kestrelux.app.staging-lien")
            QVERIFY(writeInstalled(folder.filePath(name), ::geteuid()));
    }
    for (const QString &name : leftovers)
        FolderSwap::markAsStaged(folder.filePath(name));
    // A link to a marked folder stays, and so does that folder.
    const QString elsewhere = folder.filePath(u"ailleurs/.Kestrelux.app.staging-a1b2c3"_qs);
    QVERIFY(writeInstalled(elsewhere, ::geteuid()));
    FolderSwap::markAsStaged(elsewhere);
    QVERIFY(QFile::link(elsewhere, folder.filePath(u".Kestrelux.app.staging-lien"_qs)));

    // An installer at work holds the lock: nothing is touched.
    QProcess installer;
    installer.start(u"/bin/sh"_qs, {u"-c"_qs, u"exec 9>>\"$1\"; flock 9; echo held; exec sleep 60"_qs,
                                    u"installer"_qs, lock});
    QVERIFY(installer.waitForReadyRead(10000));
    FolderSwap::removeLeftovers(app, lock);
    // The leftovers, the folders kept, the folder elsewhere and the lock file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             leftovers.size() + kept.size() + 2);
    installer.kill();
    QVERIFY(installer.waitForFinished(10000));

    FolderSwap::removeLeftovers(app, lock);
    QStringList remaining =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList expected = kept + QStringList{u"install.lock"_qs, u"ailleurs"_qs};
    remaining.sort();
    expected.sort();
    QCOMPARE(remaining, expected);
    QVERIFY(QFileInfo::exists(elsewhere + u"/bin/kestrelux"_qs));
}

QTEST_GUILESS_MAIN(FolderSwapTest)
#include "tst_folderswap.moc"
