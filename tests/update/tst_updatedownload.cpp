/*
 * Queues an archive and its signature on a local server, runs Updater::download on a release
 * record, and compares the final state, the requests and what is left on disk. The rows show the
 * order of refusals: the address before any request, the size as bytes arrive, digest, signature
 * and listing before unpacking, links and the bundle's identity after it. Folder and server are
 * new for each row, while the signing key is shared by the whole class. Most tests take their
 * record from serve, then build an updater that trusts that key.
 */
#include "platform/PlatformError.h"
#include "services/update/ArchiveDigest.h"
#include "services/update/UpdateError.h"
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
#include <QtTest>

#include <memory>

// Downloads from a release server on 127.0.0.1, with archives signed by a key made for the test. The running
// application is version 1.0, build 10; the release is 2.0, build 20, at "Kestrelux-2.0.zip" beside the feed.
class UpdateDownloadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    // Built by init for each data row, so the counts of requests and the contents of the work root
    // start empty.
    std::unique_ptr<ReleaseServer> m_server;
    // Not remade by init: the whole run signs with this key. A test that needs an unknown key
    // makes another TestSigner on the spot.
    TestSigner m_signer;

    // The defaults lie far above what the fixture bundles hold, so the bounds matter just in the
    // tests that lower them.
    std::unique_ptr<Updater> updater(const QString &publicKey, qint64 largestArchive = qint64(1) << 30,
                                     qint64 mostEntries = 50'000) const;
    // The names in the work root, but the installer's lock file.
    QStringList inWorkRoot() const;
    QString workFolder(const QString &build) const;
    // Serves the archive of release 2.0, build 20, and its signature with that trusted comment, once each.
    ReleaseInfo serve(const QByteArray &archive, const QByteArray &trustedComment);

private Q_SLOTS:
    void init();
    void cleanup();

    void download_endsReadyOnlyForASignedWellFormedRelease_data();
    void download_endsReadyOnlyForASignedWellFormedRelease();
    void download_acceptsWhatTheMinisignToolSigns_data();
    void download_acceptsWhatTheMinisignToolSigns();
    void download_whenTheDiskFills_saysSoAndRemovesWhatItWrote_data();
    void download_whenTheDiskFills_saysSoAndRemovesWhatItWrote();
    void download_pastItsBoundOrRefused_stopsAndLeavesNothing_data();
    void download_pastItsBoundOrRefused_stopsAndLeavesNothing();
    void unpacking_pastWhatAReleaseHolds_isRefused_data();
    void unpacking_pastWhatAReleaseHolds_isRefused();
    void download_pastItsBound_stopsBeforeMuchMoreArrives_data();
    void download_pastItsBound_stopsBeforeMuchMoreArrives();
    void download_thatSucceeds_keepsOnlyTheApplicationItInstalls();
    void startAndDownload_touchNothingTheUpdaterDidNotMake_data();
    void startAndDownload_touchNothingTheUpdaterDidNotMake();
    void download_whileOneRuns_doesNothing();
    void download_again_startsFromAnEmptyWorkFolder();
    void digest_isTheSha256OfTheFile();
};

namespace {

const QString archiveName = u"Kestrelux-2.0.zip"_qs;
// The downloads here do not fetch this file. Its address is what a bare archive name in the
// release record is resolved against.
const QString feedName = u"latest.json"_qs;
const QString zipType = u"application/zip"_qs;

// How the digest in the release record relates to the archive that is served.
enum class Digest
{
    exact,
    upperCase,
    withBlanks,
    // The archive served differs by one byte from the one signed and announced.
    tampered,
    // The same, with the feed announcing the tampered archive's digest.
    tamperedAndAnnounced,
};

// Which signature file the server offers beside the archive.
enum class Signature
{
    good,
    otherKey,
    missing,
    // The label of the trusted comment line is changed, so the file no longer has the layout of a
    // signature.
    garbled,
    // Signed with "build=19" in the trusted comment.
    otherBuild,
};

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Flips one bit, so the result always differs while its length stays the same: a check of the size
// alone would not notice. The archive must not be empty.
QByteArray tamper(QByteArray bytes)
{
    // A byte of the first file's content.
    bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x20);
    return bytes;
}

// Ends those refusals that point to another publisher. A signature file that cannot be read and
// refused archive content are reported without it.
const QString otherPublisher = u". La mise à jour ne vient pas du même développeur."_qs;

} // namespace

// These must come after the two enumerations, which have to be complete types here, and before the
// first table that uses them as columns.
Q_DECLARE_METATYPE(QList<ZipEntry>)
Q_DECLARE_METATYPE(std::optional<ScriptedReply>)
Q_DECLARE_METATYPE(Digest)
Q_DECLARE_METATYPE(Signature)

std::unique_ptr<Updater> UpdateDownloadTest::updater(const QString &publicKey, qint64 largestArchive,
                                                     qint64 mostEntries) const
{
    UpdaterConfiguration setup = updaterTestConfiguration(m_folder->path());
    setup.bundledFeed = m_server->url(feedName).toString();
    setup.publicKey = publicKey;
    // Shorter than the 20 s most tests allow, so that a stalled transfer ends in a failed state
    // and not at the test's own limit.
    setup.downloadTimeout = std::chrono::seconds(10);
    // Bounds the archive's bytes and, as the unpacking tests show, those of its content too.
    setup.largestArchive = largestArchive;
    setup.mostArchiveEntries = mostEntries;
    return std::make_unique<Updater>(std::move(setup));
}

QStringList UpdateDownloadTest::inWorkRoot() const
{
    // QDir sorts by name unless told otherwise, which the comparisons with fixed lists rely on.
    // QDir::System brings in links that lead nowhere. A work root that does not exist gives an
    // empty list.
    QStringList names = QDir(m_folder->filePath(u"work"_qs))
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(u"install.lock"_qs);
    return names;
}

// Has to follow the updater's own naming. The build becomes part of a path, which is why builds
// with a separator are expected to be refused.
QString UpdateDownloadTest::workFolder(const QString &build) const
{
    return m_folder->filePath(u"work/Kestrelux-update-"_qs + build);
}

// The record comes back without a size, which a test may add. Replies for one address are used in
// the order they were queued, so a test that wants another archive reply queues it before calling
// this.
ReleaseInfo UpdateDownloadTest::serve(const QByteArray &archive, const QByteArray &trustedComment)
{
    m_server->enqueue(archiveName, ScriptedReply::bytes(200, archive, zipType.toUtf8()));
    m_server->enqueue(archiveName + u".minisig"_qs,
                      ScriptedReply::bytes(200, m_signer.sign(archive, trustedComment), "text/plain"));
    ReleaseInfo release;
    release.version = u"2.0"_qs;
    release.build = u"20"_qs;
    release.url = archiveName;
    // The digest is that of the archive given here, even when an earlier reply in the queue sends
    // something else.
    release.sha256 = QString::fromLatin1(sha256Hex(archive));
    return release;
}

void UpdateDownloadTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
}

void UpdateDownloadTest::cleanup()
{
    // The folder goes last, once nothing serves any more.
    m_server.reset();
    m_folder.reset();
}

void UpdateDownloadTest::download_endsReadyOnlyForASignedWellFormedRelease_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    // The build named in the release record and, in most rows, in the signed comment. The one
    // inside the bundle comes from the entries and may differ.
    QTest::addColumn<QString>("build");
    QTest::addColumn<bool>("absoluteAddress");
    QTest::addColumn<int>("archiveStatus");
    QTest::addColumn<Digest>("digest");
    QTest::addColumn<Signature>("signature");
    // Empty: ready.
    QTest::addColumn<QString>("failure");
    // Whether anything of the archive may have been unpacked.
    QTest::addColumn<bool>("unpacked");

    // The valid content, to which most rows add a single fault, so that each failure has one
    // cause.
    const QList<ZipEntry> bundle = FixtureBundle::entries(u"2.0"_qs, u"20"_qs);
    const QString badSignature = u"Signature refusée : signature Ed25519 invalide"_qs + otherPublisher;
    const QString refusedContent = u"Signature refusée : contenu de l'archive refusé."_qs;
    const QString corrupted = u"Le fichier téléchargé est corrompu (empreinte SHA-256 différente)."_qs;
    const QString invalidAddress = u"Adresse de téléchargement invalide."_qs;

    QTest::newRow("valid, beside the feed")
        << bundle << u"20"_qs << false << 200 << Digest::exact << Signature::good << QString() << true;
    QTest::newRow("valid, absolute address")
        << bundle << u"20"_qs << true << 200 << Digest::exact << Signature::good << QString() << true;
    // Letter case is ignored when digests are compared, but the blanks of the next row are not
    // trimmed away and count as a mismatch.
    QTest::newRow("digest in upper case")
        << bundle << u"20"_qs << false << 200 << Digest::upperCase << Signature::good << QString() << true;
    QTest::newRow("digest with blanks")
        << bundle << u"20"_qs << false << 200 << Digest::withBlanks << Signature::good << corrupted << false;
    QTest::newRow("HTTP 500") << bundle << u"20"_qs << false << 500 << Digest::exact << Signature::good
                              << u"Le serveur de mises à jour a répondu 500."_qs << false;
    // The signature does not match the changed bytes either, yet the message is about the digest:
    // that is the check reported first.
    QTest::newRow("a byte changed") << bundle << u"20"_qs << false << 200 << Digest::tampered
                                    << Signature::good << corrupted << false;
    // The digest agrees with the changed bytes here, so the signature is what has to stop them.
    QTest::newRow("a byte changed, digest announced")
        << bundle << u"20"_qs << false << 200 << Digest::tamperedAndAnnounced << Signature::good
        << badSignature << false;
    QTest::newRow("signed with another key")
        << bundle << u"20"_qs << false << 200 << Digest::exact << Signature::otherKey
        << u"Signature refusée : clé de signature inconnue"_qs + otherPublisher << false;
    QTest::newRow("no signature") << bundle << u"20"_qs << false << 200 << Digest::exact << Signature::missing
                                  << u"Le serveur de mises à jour a répondu 404."_qs << false;
    QTest::newRow("garbled signature")
        << bundle << u"20"_qs << false << 200 << Digest::exact << Signature::garbled
        << u"Signature refusée : signature illisible"_qs << false;
    QTest::newRow("signed for another build")
        << bundle << u"20"_qs << false << 200 << Digest::exact << Signature::otherBuild
        << u"Signature refusée : commentaire signé incohérent"_qs + otherPublisher << false;
    // The build would end up in the path of the work folder, as in "work/Kestrelux-update-../20",
    // so it is refused before any request is made.
    QTest::newRow("build climbing out") << bundle << u"../20"_qs << false << 200 << Digest::exact
                                        << Signature::good << invalidAddress << false;
    QTest::newRow("build with a separator")
        << bundle << u"2/0"_qs << false << 200 << Digest::exact << Signature::good << invalidAddress << false;
    // The archive is sound and correctly signed, but the bundle is looked for at its top level
    // only.
    QTest::newRow("bundle inside a folder")
        << FixtureBundle::entries(u"2.0"_qs, u"20"_qs, "Release/Kestrelux.app/") << u"20"_qs << false << 200
        << Digest::exact << Signature::good << u"L'archive ne contient pas Kestrelux.app."_qs << true;
    // The bundle is found by its name, not by its place in the archive: the other one comes first,
    // and its build 90 is ignored.
    QTest::newRow("two bundles") << FixtureBundle::entries(u"9.0"_qs, u"90"_qs, "Autre.app/") + bundle
                                 << u"20"_qs << false << 200 << Digest::exact << Signature::good << QString()
                                 << true;
    // Record and signed comment both say build 20 while the bundle says 19, so the mismatch shows
    // after unpacking.
    QTest::newRow("bundle of another build")
        << FixtureBundle::entries(u"1.9"_qs, u"19"_qs) << u"20"_qs << false << 200 << Digest::exact
        << Signature::good << u"Signature refusée : identité du paquet incohérente"_qs + otherPublisher
        << true;
    // These three entries are refused by their names, before anything is written.
    const QString outside = UpdateError::entryOutside().localizedDescription();
    QTest::newRow("entry climbing out") << bundle + QList{ZipEntry::file("../evil", "x")} << u"20"_qs << false
                                        << 200 << Digest::exact << Signature::good << outside << false;
    // Starts with the bundle's name, but one of the two steps up undoes it and the other leaves
    // the work folder. Looking at the beginning of the name would not be enough.
    QTest::newRow("entry climbing out from inside")
        << bundle + QList{ZipEntry::file("Kestrelux.app/../../evil", "x")} << u"20"_qs << false << 200
        << Digest::exact << Signature::good << outside << false;
    QTest::newRow("absolute entry") << bundle + QList{ZipEntry::file("/tmp/evil", "x")} << u"20"_qs << false
                                    << 200 << Digest::exact << Signature::good << outside << false;
    // The link lies in "share". Four steps up pass the bundle, the build's work folder and the
    // work root, and end in the folder that holds the work root. Links are judged after unpacking,
    // hence the true at the end.
    QTest::newRow("link out of the folder")
        << bundle + QList{ZipEntry::link("Kestrelux.app/share/evil", "../../../..")} << u"20"_qs << false
        << 200 << Digest::exact << Signature::good << refusedContent << true;
    // Inside the folder the archive is unpacked in, but out of the application folder that is installed.
    QTest::newRow("link out of the bundle")
        << bundle + QList{ZipEntry::link("Kestrelux.app/share/archive", "../../update.zip")} << u"20"_qs
        << false << 200 << Digest::exact << Signature::good << refusedContent << true;
    // Resolved in the work folder, it climbs out through the folder's own name and comes back in.
    QTest::newRow("link through the work folder's name")
        << bundle + QList{ZipEntry::link("Kestrelux.app/share/esc",
                                         "../../../Kestrelux-update-20/Kestrelux.app/Info.json")}
        << u"20"_qs << false << 200 << Digest::exact << Signature::good << refusedContent << true;
    // Read as text, the second target stays inside "share": "up/.." cancels out. Followed on disk,
    // "up" is the bundle, its parent is the work folder, and the path enters the bundle again from
    // outside. Each link on the way has to be followed to see that.
    QTest::newRow("link climbing through another link")
        << bundle + QList{ZipEntry::link("Kestrelux.app/share/up", ".."),
                          ZipEntry::link("Kestrelux.app/share/esc", "up/../Kestrelux.app/Info.json")}
        << u"20"_qs << false << 200 << Digest::exact << Signature::good << refusedContent << true;
    // Links are not refused as such. "up" leads to the bundle itself, "info" through it to
    // Info.json, and "again" goes up to the bundle and back into "share", so no step leaves the
    // bundle.
    QTest::newRow("links that stay inside")
        << bundle + QList{ZipEntry::link("Kestrelux.app/share/up", ".."),
                          ZipEntry::link("Kestrelux.app/share/info", "up/Info.json"),
                          ZipEntry::link("Kestrelux.app/share/again", "./../share/info")}
        << u"20"_qs << false << 200 << Digest::exact << Signature::good << QString() << true;
    QTest::newRow("absolute link") << bundle + QList{ZipEntry::link("Kestrelux.app/share/evil", "/etc")}
                                   << u"20"_qs << false << 200 << Digest::exact << Signature::good
                                   << refusedContent << true;
    // Relies on the launcher coming after the first three of the fixture's entries.
    QTest::newRow("launcher missing")
        << bundle.first(3) << u"20"_qs << false << 200 << Digest::exact << Signature::good
        << UpdateError::missingLauncher().localizedDescription() << true;
    // A copy with the launcher's mode set to a regular file with no execute bit, everything else
    // as in the valid bundle.
    QList<ZipEntry> notExecutable = bundle;
    for (ZipEntry &entry : notExecutable) {
        if (entry.name.endsWith("bin/kestrelux"))
            entry.mode = 0100644;
    }
    QTest::newRow("launcher not executable")
        << notExecutable << u"20"_qs << false << 200 << Digest::exact << Signature::good
        << UpdateError::launcherNotExecutable().localizedDescription() << true;
    // The target lies inside the bundle, which is allowed for other links, but the launcher itself
    // may not be one.
    QTest::newRow("launcher a link") << bundle.first(3) + QList{ZipEntry::link("Kestrelux.app/bin/kestrelux",
                                                                               "../Info.json")}
                                     << u"20"_qs << false << 200 << Digest::exact << Signature::good
                                     << refusedContent << true;
}

void UpdateDownloadTest::download_endsReadyOnlyForASignedWellFormedRelease()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QString, build);
    QFETCH(bool, absoluteAddress);
    QFETCH(int, archiveStatus);
    QFETCH(Digest, digest);
    QFETCH(Signature, signature);
    QFETCH(QString, failure);
    QFETCH(bool, unpacked);

    const QByteArray archive = zipArchive(entries);
    const bool tampered = digest == Digest::tampered || digest == Digest::tamperedAndAnnounced;
    // The signature further down is made over the untouched archive, whichever bytes are served.
    const QByteArray served = tampered ? tamper(archive) : archive;
    ReleaseInfo release;
    release.version = u"2.0"_qs;
    release.build = build;
    // The short form is resolved against the feed's address, so both forms lead to the same file
    // on the server.
    release.url = absoluteAddress ? m_server->url(archiveName).toString() : archiveName;
    release.sha256 =
        QString::fromLatin1(sha256Hex(digest == Digest::tamperedAndAnnounced ? served : archive));
    if (digest == Digest::upperCase)
        release.sha256 = release.sha256.toUpper();
    if (digest == Digest::withBlanks)
        release.sha256 = u' ' + release.sha256 + u' ';

    // Signed along with the archive. It names the row's own build, so the comment agrees with the
    // record unless the row asks for another build.
    const QByteArray comment = "kestrelux build=" + build.toUtf8() + " version=2.0";
    QByteArray signatureFile;
    switch (signature) {
    // A missing signature is still made here; it is simply not queued below.
    case Signature::good:
    case Signature::missing:
        signatureFile = m_signer.sign(archive, comment);
        break;
    case Signature::otherKey:
        // A new signer has a key of its own: the signature is well formed, but not from the key
        // the updater trusts.
        signatureFile = TestSigner().sign(archive, comment);
        break;
    case Signature::garbled:
        // Changes the label and leaves the signature itself as it was, so the refusal comes from
        // reading the file.
        signatureFile = m_signer.sign(archive, comment).replace("\ntrusted comment: ", "\ncomment: ");
        break;
    case Signature::otherBuild:
        // Right key and right archive; the signed comment alone contradicts the release.
        signatureFile = m_signer.sign(archive, "kestrelux build=19 version=1.9");
        break;
    }
    m_server->enqueue(archiveName, archiveStatus == 200 ? ScriptedReply::bytes(200, served, zipType.toUtf8())
                                                        : ScriptedReply::empty(archiveStatus));
    // With nothing queued for it, the signature's address answers 404.
    if (signature != Signature::missing)
        m_server->enqueue(archiveName + u".minisig"_qs,
                          ScriptedReply::bytes(200, signatureFile, "text/plain"));

    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());
    // Connected before the download starts, so that the change to downloading is counted.
    QSignalSpy changes(downloader.get(), &Updater::stateChanged);
    std::move(settle(downloader->download(release), 20000)).result();

    const QString work = workFolder(build);
    if (failure.isEmpty()) {
        QCOMPARE(downloader->state(), UpdaterState::ready(release));
        // The path leads into the build's work folder: the application is prepared there, and no
        // installation has happened yet.
        QCOMPARE(downloader->preparedApp(), std::optional(work + u"/Kestrelux.app"_qs));
        QCOMPARE(FixtureBundle::launched(work), QString());
        QVERIFY(QFileInfo(work + u"/Kestrelux.app/bin/kestrelux"_qs).isExecutable());
        // Nobody else may read or change what is about to be installed.
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Qt reports the current user's rights in separate bits, 0x0700, beside those of the
        // owner. They are masked out so that owner, group and others alone are compared.
        QCOMPARE(QFileInfo(m_folder->filePath(u"work"_qs)).permissions() & ~QFile::Permissions(0x0700),
                 ownerOnly);
        QCOMPARE(QFileInfo(work).permissions() & ~QFile::Permissions(0x0700), ownerOnly);
    } else {
        QCOMPARE(downloader->state(), UpdaterState::failed(failure));
        QCOMPARE(downloader->preparedApp(), std::nullopt);
    }
    // An invalid address fails before the downloading state is entered, so there is one change.
    // Other outcomes have two: downloading, then the end.
    QCOMPARE(changes.size(), failure == u"Adresse de téléchargement invalide."_qs ? 1 : 2);
    if (failure == u"Adresse de téléchargement invalide."_qs)
        QCOMPARE(m_server->requests().size(), 0);

    // Nothing unpacked before the digest and the signature hold, and nothing ever outside the work folder.
    const QStringList inWork = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The downloaded archive may still lie there after a refusal, but nothing else may.
    if (!unpacked)
        QVERIFY2(inWork.isEmpty() || inWork == QStringList{u"update.zip"_qs}, qPrintable(inWork.join(u' ')));
    // Walks the whole temporary folder, hidden entries included. Links are listed but not
    // followed, so a link named "evil" does not lead the walk out.
    QDirIterator everything(m_folder->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        // The rows with a refused link do leave an "evil" behind, which is accepted below the
        // build's work folder and nowhere else.
        QVERIFY2(!path.endsWith(u"/evil"_qs) || path.startsWith(work + u'/'), qPrintable(path));
    }
    // The absolute entry names a path outside the temporary folder, which the walk above cannot
    // see.
    QVERIFY(!QFileInfo::exists(u"/tmp/evil"_qs));
}

void UpdateDownloadTest::download_acceptsWhatTheMinisignToolSigns_data()
{
    QTest::addColumn<bool>("sameKey");
    // The updater trusts release.pub in both rows. What changes is the key the archive is signed
    // with.
    QTest::newRow("the build's key") << true;
    QTest::newRow("another key") << false;
}

void UpdateDownloadTest::download_acceptsWhatTheMinisignToolSigns()
{
    QFETCH(bool, sameKey);
    const QString keys = m_folder->filePath(u"keys"_qs);
    QVERIFY(QDir().mkpath(keys));
    // True only for a run that was started, ended in time without a crash and returned 0. Names in
    // the arguments are relative to the keys folder.
    const auto minisign = [&keys](const QStringList &arguments) {
        QProcess tool;
        tool.setWorkingDirectory(keys);
        tool.start(u"minisign"_qs, arguments);
        return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    };
    QVERIFY(minisign({u"-G"_qs, u"-W"_qs, u"-p"_qs, u"release.pub"_qs, u"-s"_qs, u"release.key"_qs}));
    QVERIFY(minisign({u"-G"_qs, u"-W"_qs, u"-p"_qs, u"other.pub"_qs, u"-s"_qs, u"other.key"_qs}));
    QFile archive(keys + u'/' + archiveName);
    QVERIFY(archive.open(QIODevice::WriteOnly));
    // The same bytes are written for the tool to sign and served later, so the signature has to
    // fit what is downloaded.
    const QByteArray bytes = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    archive.write(bytes);
    archive.close();
    // The tool writes its signature beside the archive, under the archive's name with ".minisig"
    // added. The text after -t becomes the trusted comment, which must name the build.
    QVERIFY(minisign({u"-S"_qs, u"-s"_qs, sameKey ? u"release.key"_qs : u"other.key"_qs, u"-m"_qs,
                      archiveName, u"-t"_qs, u"kestrelux build=20 version=2.0"_qs}));
    QFile signature(keys + u'/' + archiveName + u".minisig"_qs);
    QFile publicKey(keys + u"/release.pub"_qs);
    QVERIFY(signature.open(QIODevice::ReadOnly));
    QVERIFY(publicKey.open(QIODevice::ReadOnly));

    m_server->enqueue(archiveName, ScriptedReply::bytes(200, bytes, zipType.toUtf8()));
    m_server->enqueue(archiveName + u".minisig"_qs,
                      ScriptedReply::bytes(200, signature.readAll(), "text/plain"));
    ReleaseInfo release;
    release.version = u"2.0"_qs;
    release.build = u"20"_qs;
    release.url = archiveName;
    release.sha256 = QString::fromLatin1(sha256Hex(bytes));
    // The second line of a minisign public key file is the key; the first is a comment.
    const std::unique_ptr<Updater> downloader =
        updater(QString::fromLatin1(publicKey.readAll().split('\n').value(1)));
    std::move(settle(downloader->download(release), 20000)).result();

    QCOMPARE(
        downloader->state(),
        sameKey ? UpdaterState::ready(release)
                : UpdaterState::failed(u"Signature refusée : clé de signature inconnue"_qs + otherPublisher));
}

void UpdateDownloadTest::download_whenTheDiskFills_saysSoAndRemovesWhatItWrote_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("diskSize");
    QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
    // A fixed formula instead of random bytes gives the same content in each run.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 9));
    // These 3 MiB are no archive at all. The 1 MiB disk is full before the content could matter.
    QTest::newRow("while downloading") << noise << qint64(1024 * 1024);
    // The archive fits; unpacked beside it, its content does not.
    const QByteArray large =
        zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs) +
                   QList{ZipEntry::file("Kestrelux.app/share/large", noise.first(1024 * 1024))});
    // The large file alone has 1024 KiB. Once in the archive and once unpacked, it would take 2048
    // of the 1600 KiB there are.
    QTest::newRow("while unpacking") << large << qint64(1600 * 1024);
}

void UpdateDownloadTest::download_whenTheDiskFills_saysSoAndRemovesWhatItWrote()
{
    QFETCH(QByteArray, archive);
    QFETCH(qint64, diskSize);
    // Mounted where the updater will put its work root, and before the updater exists, so that
    // whatever it writes goes to the small disk.
    const SmallDisk disk(m_folder->filePath(u"work"_qs), diskSize);
    // Without the right to mount, the test is reported as skipped and not as passed.
    if (!disk.mounted())
        QSKIP("mounting a small disk takes root");
    const ReleaseInfo release = serve(archive, "kestrelux build=20");
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());

    std::move(settle(downloader->download(release), 30000)).result();

    QCOMPARE(downloader->state(),
             UpdaterState::failed(UpdateError::diskFull(disk.folder()).localizedDescription()));
    // Looks for files alone, so empty folders left behind do not count as a failure.
    QDirIterator written(disk.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
}

void UpdateDownloadTest::download_pastItsBoundOrRefused_stopsAndLeavesNothing_data()
{
    // None: the genuine archive.
    QTest::addColumn<std::optional<ScriptedReply>>("archiveReply");
    // The size the feed announces; negative: none.
    QTest::addColumn<qint64>("announced");
    // The updater's own ceiling, which holds whatever the feed announces.
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<QString>("failure");
    // Whether the signature was asked for.
    QTest::addColumn<bool>("signatureAsked");

    const QByteArray chunk(64 * 1024, 'z');
    const qint64 announced = 256 * 1024;
    const qint64 gib = qint64(1) << 30;
    // The messages name the bound that was applied, which tells the rows with the announced size
    // from those with the ceiling.
    const QString tooLarge = UpdateError::tooLarge(announced).localizedDescription();
    const QString pastCeiling = UpdateError::tooLarge(1024 * 1024).localizedDescription();
    // The reply has an end, but at 4 MiB it is well past the announced 256 KiB.
    QTest::newRow("announced size exceeded")
        << std::optional(ScriptedReply::bytes(200, QByteArray(4 * 1024 * 1024, 'z'), zipType.toUtf8()))
        << announced << gib << false << tooLarge << false;
    QTest::newRow("a larger length, sent without end")
        << std::optional(ScriptedReply::endless(chunk, 2 * gib)) << announced << gib << false << tooLarge
        << false;
    QTest::newRow("no length and endless") << std::optional(ScriptedReply::endless(chunk, std::nullopt))
                                           << announced << gib << false << tooLarge << false;
    // The negative value leaves the record without a size, so the ceiling of 1 MiB has to stop the
    // transfer.
    QTest::newRow("no size announced: the ceiling")
        << std::optional(ScriptedReply::endless(chunk, std::nullopt)) << qint64(-1) << qint64(1024 * 1024)
        << false << pastCeiling << false;
    // The feed announces 4 GiB and the ceiling is 1 MiB. The lower of the two applies, so a feed
    // cannot raise the limit.
    QTest::newRow("a size past the ceiling: the ceiling")
        << std::optional(ScriptedReply::endless(chunk, std::nullopt)) << 4 * gib << qint64(1024 * 1024)
        << false << pastCeiling << false;
    // The bytes sent are not those whose digest is announced. The signature has been asked for all
    // the same, so there are two requests when the digest is refused.
    QTest::newRow("refused digest") << std::optional(ScriptedReply::bytes(200, QByteArray(100 * 1024, 'z'),
                                                                          zipType.toUtf8()))
                                    << qint64(-1) << gib << false
                                    << UpdateError::checksum().localizedDescription() << true;
    QTest::newRow("refused signature")
        << std::optional<ScriptedReply>() << qint64(-1) << gib << true
        << u"Signature refusée : clé de signature inconnue"_qs + otherPublisher << true;
}

void UpdateDownloadTest::download_pastItsBoundOrRefused_stopsAndLeavesNothing()
{
    QFETCH(std::optional<ScriptedReply>, archiveReply);
    QFETCH(qint64, announced);
    QFETCH(qint64, largest);
    QFETCH(bool, otherKey);
    QFETCH(QString, failure);
    QFETCH(bool, signatureAsked);
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    // Queued before serve adds the genuine archive, so this is the reply the first request gets.
    if (archiveReply)
        m_server->enqueue(archiveName, *archiveReply);
    ReleaseInfo release = serve(archive, "kestrelux build=20");
    if (announced >= 0)
        release.size = announced;
    // Here the trusted key is changed and the signature kept, so a genuine release meets an
    // updater that does not know its key.
    const std::unique_ptr<Updater> downloader =
        updater(otherKey ? TestSigner().publicKey() : m_signer.publicKey(), largest);

    // The server never stops sending by itself: only the bound ends some of these downloads.
    std::move(settle(downloader->download(release), 20000)).result();

    QCOMPARE(downloader->state(), UpdaterState::failed(failure));
    // An archive stopped at its bound ends the download before the signature is asked for.
    QCOMPARE(m_server->requests().size(), signatureAsked ? 2 : 1);
    QCOMPARE(inWorkRoot(), QStringList());
}

void UpdateDownloadTest::unpacking_pastWhatAReleaseHolds_isRefused_data()
{
    // In each row the archive is correctly signed and its digest matches, so the bounds on the
    // content are what is tested.
    QTest::addColumn<QList<ZipEntry>>("entries");
    // The most bytes of an archive and of its content.
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<qint64>("mostEntries");
    // Empty: ready.
    QTest::addColumn<QString>("failure");

    const QList<ZipEntry> bundle = FixtureBundle::entries(u"2.0"_qs, u"20"_qs);
    const qint64 gib = qint64(1) << 30;
    const qint64 mib = 1024 * 1024;
    // Three MiB of zeros pack into very little, so the archive passes the download's bound and is
    // judged by what it unpacks to.
    const QByteArray zeros(3 * mib, '\0');
    // A few kilobytes that the listing says hold 4 GiB.
    QTest::newRow("4 GiB announced by the listing")
        << bundle + QList{ZipEntry::compressed("Kestrelux.app/share/zeros", zeros, 0xFFFFFFFEu)} << gib
        << qint64(50'000) << UpdateError::unpackedTooLarge(gib).localizedDescription();
    // The listing claims 100 bytes for 3 MiB of content. A check of the listing lets that through,
    // so the bound of 1 MiB has to act while the file is written.
    QTest::newRow("more than the listing says")
        << bundle + QList{ZipEntry::compressed("Kestrelux.app/share/zeros", zeros, 100)} << mib
        << qint64(50'000) << UpdateError::unpackedTooLarge(mib).localizedDescription();
    // Half a MiB beside the small bundle stays under the bound of 1 MiB, and the listing tells the
    // truth.
    QTest::newRow("within the bound")
        << bundle + QList{ZipEntry::compressed("Kestrelux.app/share/zeros", zeros.first(mib / 2))} << mib
        << qint64(50'000) << QString();
    QList<ZipEntry> many = bundle;
    for (int i = 0; i < 5; ++i)
        many.append(ZipEntry::file("Kestrelux.app/share/f" + QByteArray::number(i), "k"));
    // With one entry more than allowed, the archive is refused; the next row allows exactly the
    // number it has. Together they show that the bound itself is still accepted.
    QTest::newRow("more entries than a release holds")
        << many << gib << qint64(many.size() - 1)
        << UpdateError::tooManyEntries(many.size() - 1).localizedDescription();
    QTest::newRow("as many entries as a release holds") << many << gib << qint64(many.size()) << QString();
}

// The content of a signed archive is bounded as its download is: refused from the listing before anything is
// unpacked, and, should the listing say less than the content holds, no file is written past the bound.
void UpdateDownloadTest::unpacking_pastWhatAReleaseHolds_isRefused()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(qint64, largest);
    QFETCH(qint64, mostEntries);
    QFETCH(QString, failure);
    const ReleaseInfo release = serve(zipArchive(entries), "kestrelux build=20");
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey(), largest, mostEntries);

    std::move(settle(downloader->download(release), 20000)).result();

    if (failure.isEmpty()) {
        QCOMPARE(downloader->state(), UpdaterState::ready(release));
    } else {
        QCOMPARE(downloader->state(), UpdaterState::failed(failure));
        // Holds for a refusal in the middle of unpacking too: neither the archive nor what was
        // already written may stay.
        QCOMPARE(inWorkRoot(), QStringList());
    }
}

void UpdateDownloadTest::download_pastItsBound_stopsBeforeMuchMoreArrives_data()
{
    QTest::addColumn<std::optional<qint64>>("declaredLength");
    // Far past the 2,000,000 bytes in the release record, so this reply can be refused from its
    // headers.
    QTest::newRow("4 GiB announced") << std::optional(qint64(4) << 30);
    QTest::newRow("no length") << std::optional<qint64>();
}

// The feed announces 2,000,000 bytes and the server sends without end: an announced length past the bound
// stops the transfer at its headers, and bytes past it stop it as they come, so that hardly more than the
// connection's own buffers is ever sent.
void UpdateDownloadTest::download_pastItsBound_stopsBeforeMuchMoreArrives()
{
    QFETCH(std::optional<qint64>, declaredLength);
    const qint64 announced = 2'000'000;
    ScriptedReply endless = ScriptedReply::endless(QByteArray(64 * 1024, 'z'), declaredLength);
    // The reply is passed on to the server, and the shared counter lets the test read afterwards
    // how much was written.
    endless.endlessWritten = std::make_shared<qint64>(0);
    // Queued ahead of the genuine archive that serve adds on the next line, so the download gets
    // the endless one.
    m_server->enqueue(archiveName, endless);
    ReleaseInfo release = serve(zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs)), "build=20");
    // serve leaves the size out. With it set, this is the bound that applies and not the default
    // ceiling of 1 GiB.
    release.size = announced;
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());

    std::move(settle(downloader->download(release), 20000)).result();

    QCOMPARE(downloader->state(),
             UpdaterState::failed(UpdateError::tooLarge(announced).localizedDescription()));
    // The connection's buffers on both sides hold a few MiB; without a bound on what the transfer reads
    // ahead, hundreds arrived before it stopped.
    QVERIFY2(*endless.endlessWritten < 16 * 1024 * 1024,
             qPrintable(QString::number(*endless.endlessWritten)));
    QCOMPARE(inWorkRoot(), QStringList());
}

void UpdateDownloadTest::download_thatSucceeds_keepsOnlyTheApplicationItInstalls()
{
    // What earlier downloads left: another build's folder, a transfer cut short.
    const QString older = workFolder(u"15"_qs);
    QVERIFY(FixtureBundle::write(older + u"/Kestrelux.app"_qs, u"1.5"_qs, u"15"_qs));
    QFile part(m_folder->filePath(u"work/download-abcdef.part"_qs));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.close();
    // The signed comment gives the build and no version, and the release is still accepted.
    const ReleaseInfo release = serve(zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs)), "build=20");
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());

    std::move(settle(downloader->download(release), 20000)).result();

    QCOMPARE(downloader->state(), UpdaterState::ready(release));
    // The older build's folder and the partial transfer must both be gone after the download.
    QCOMPARE(inWorkRoot(), QStringList{u"Kestrelux-update-20"_qs});
    // The archive itself must not remain beside the application once it has been unpacked.
    QCOMPARE(QDir(workFolder(u"20"_qs)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"Kestrelux.app"_qs});
}

void UpdateDownloadTest::startAndDownload_touchNothingTheUpdaterDidNotMake_data()
{
    QTest::addColumn<bool>("rootIsALink");
    // Where the link leads, under the user's documents.
    QTest::addColumn<QString>("linkTarget");
    QTest::newRow("the work root a link to a folder of the user's") << true << QString();
    // The link leads nowhere yet. Creating the work root through it would make new folders among
    // the documents, which the listing would show.
    QTest::newRow("the work root a link to a folder that does not exist") << true << u"absent/updates"_qs;
    QTest::newRow("a link to a folder of the user's in the work root") << false << QString();
}

// Tidying at launch and a download remove what the updater made and nothing else, and never work through a
// work root that is a link: it could lead to any folder of the user's.
void UpdateDownloadTest::startAndDownload_touchNothingTheUpdaterDidNotMake()
{
    QFETCH(bool, rootIsALink);
    QFETCH(QString, linkTarget);
    // Stands for a user's own files. The test compares the names found below it before and after.
    const QString documents = m_folder->filePath(u"Documents2"_qs);
    QVERIFY(QDir().mkpath(documents + u"/sub"_qs));
    for (const QString &name : {u"a.txt"_qs, u"sub/b.txt"_qs}) {
        QFile file(documents + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("à garder");
    }
    const QString root = m_folder->filePath(u"work"_qs);
    if (rootIsALink) {
        // An empty target makes the work root a link to the documents folder itself.
        QVERIFY(QFile::link(linkTarget.isEmpty() ? documents : documents + u'/' + linkTarget, root));
    } else {
        // What the updater made (an older build's folder, a transfer cut short) beside what it did not.
        QVERIFY(FixtureBundle::write(workFolder(u"15"_qs) + u"/Kestrelux.app"_qs, u"1.5"_qs, u"15"_qs));
        QVERIFY(QDir().mkpath(root));
        QFile part(root + u"/download-abcdef.part"_qs);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.close();
        // Clearing the work root by following this link would delete the documents, so the link
        // has to be left alone.
        QVERIFY(QFile::link(documents, root + u"/mine"_qs));
        QFile notes(root + u"/notes.txt"_qs);
        QVERIFY(notes.open(QIODevice::WriteOnly));
    }
    // Lists each path below the documents, sorted so that two walks can be compared. Links are not
    // followed.
    const auto listing = [&documents] {
        QStringList names;
        QDirIterator walk(documents, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
            names.append(walk.next());
        names.sort();
        return names;
    };
    // Taken before the updater exists, so that both its launch and its download are covered.
    const QStringList documentsBefore = listing();
    const ReleaseInfo release = serve(zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs)), "build=20");
    // An installed copy, which also tidies beside its install folder at launch.
    UpdaterConfiguration setup = TestUpdater::releasedCopy(m_folder->path());
    setup.bundledFeed = m_server->url(feedName).toString();
    setup.publicKey = m_signer.publicKey();
    setup.downloadTimeout = std::chrono::seconds(10);
    const auto downloader = std::make_unique<Updater>(std::move(setup));

    // Begins the tidying without waiting for it; the download that follows runs in the same
    // updater.
    downloader->start();
    // The download waits for the launch's tidying before it begins.
    std::move(settle(downloader->download(release), 20000)).result();

    // Not one entry gone, none added (no lock file either).
    QCOMPARE(listing(), documentsBefore);
    if (rootIsALink) {
        // A link as work root is refused as a folder that cannot be written to, under the link's
        // own path and not its target's.
        QCOMPARE(downloader->state(),
                 UpdaterState::failed(UpdateError::notWritable(root).localizedDescription()));
        // The link itself has to survive as well, not just what it leads to.
        QVERIFY(QFileInfo(root).isSymLink());
    } else {
        QCOMPARE(downloader->state(), UpdaterState::ready(release));
        // Build 15 and the partial transfer are gone; the link and the notes, which the updater
        // did not make, are kept. The list is in QDir's order by name.
        QCOMPARE(inWorkRoot(), (QStringList{u"Kestrelux-update-20"_qs, u"mine"_qs, u"notes.txt"_qs}));
        QVERIFY(QFileInfo(root + u"/mine"_qs).isSymLink());
    }
}

void UpdateDownloadTest::download_whileOneRuns_doesNothing()
{
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    ScriptedReply late = ScriptedReply::bytes(200, archive, zipType.toUtf8());
    // The three calls below wait at most 50 ms each, 150 together, so the first download is still
    // running during all of them.
    late.delay = std::chrono::milliseconds(300);
    m_server->enqueue(archiveName, late);
    m_server->enqueue(archiveName + u".minisig"_qs,
                      ScriptedReply::bytes(200, m_signer.sign(archive, "build=20"), "text/plain"));
    ReleaseInfo release;
    release.version = u"2.0"_qs;
    release.build = u"20"_qs;
    release.url = archiveName;
    release.sha256 = QString::fromLatin1(sha256Hex(archive));
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());

    // Kept without waiting: the task runs to its first wait at once, and the test goes on while
    // the archive is delayed.
    QCoro::Task<> first = downloader->download(release);
    // Entered before the first wait, so that a second click finds it.
    QCOMPARE(downloader->state(), UpdaterState::downloading(release));
    // Connected after the change to downloading, so any signal it records comes from one of the
    // ignored calls.
    QSignalSpy changes(downloader.get(), &Updater::stateChanged);
    std::move(settle(downloader->download(release), 50)).result();
    // Installing and checking are turned down like a second download as long as one runs, without
    // an error and without a change of state.
    std::move(settle(downloader->installAndRelaunch(), 50)).result();
    std::move(settle(downloader->check(true), 50)).result();
    QCOMPARE(changes.size(), 0);

    std::move(settle(std::move(first), 20000)).result();
    QCOMPARE(downloader->state(), UpdaterState::ready(release));
    // The archive and its signature, once each. The ignored calls sent nothing.
    QCOMPARE(m_server->requests().size(), 2);
}

void UpdateDownloadTest::download_again_startsFromAnEmptyWorkFolder()
{
    // The folder of the very build to be downloaded, as an interrupted earlier attempt could leave
    // it.
    const QString work = workFolder(u"20"_qs);
    QVERIFY(QDir().mkpath(work + u"/Kestrelux.app/bin"_qs));
    // No entry of the archive has this name, so unpacking over the old folder would leave the file
    // in the new application.
    QFile stale(work + u"/Kestrelux.app/bin/stale"_qs);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    const ReleaseInfo release = serve(archive, "build=20");
    const std::unique_ptr<Updater> downloader = updater(m_signer.publicKey());

    std::move(settle(downloader->download(release), 20000)).result();

    QCOMPARE(downloader->state(), UpdaterState::ready(release));
    QVERIFY(!QFileInfo::exists(work + u"/Kestrelux.app/bin/stale"_qs));
}

void UpdateDownloadTest::digest_isTheSha256OfTheFile()
{
    QFile file(m_folder->filePath(u"abc"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    const ArchiveDigest digest = ArchiveDigest::of(file.fileName());
    // The published SHA-256 test value for "abc", so the result is checked against the standard
    // and not against Qt's own hash.
    QCOMPARE(digest.sha256, u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
    // 64 bytes is the full length of BLAKE2b, the hash that minisign's prehashed signatures are
    // made over.
    QCOMPARE(digest.blake2b.size(), 64);
    // A file that cannot be read has to throw, so that it is not mistaken for one with some
    // digest.
    QVERIFY_THROWS_EXCEPTION(PlatformError, ArchiveDigest::of(m_folder->filePath(u"missing"_qs)));
}

// The core application is enough here too: the tests need an event loop for the network, but no
// display.
QTEST_GUILESS_MAIN(UpdateDownloadTest)
#include "tst_updatedownload.moc"
