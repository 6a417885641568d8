/*
 * Checks how AttachmentCache turns a site and an attachment into a local folder URL and a file URL
 * inside it. The two inputs meet opposite treatment: an unfit id is refused with an empty
 * optional, while an unfit filename is repaired into a usable one. Expected folders have the shape
 * root, Kestrelux, attachments, scheme_host_port, id, with the root asked once from QStandardPaths
 * before the other tests run. Lengths and clashes are judged on the bytes that QFile::encodeName
 * yields, since two different strings can become one name on disk.
 */
#include "services/AttachmentCache.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Written without a port, yet the folders expected below end the site part in 443: the default
// port of the scheme is filled in.
const QUrl site(u"https://equipe.atlassian.net"_qs);

// Sets just the two fields the tests vary. The default filename is an ordinary one, so a refusal
// seen with it comes from the id or the site.
Attachment withId(const QString &id, const QString &filename = u"a.png"_qs)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = filename;
    return attachment;
}

// A surrogate half on its own, which no valid text holds but a tracker's JSON may.
QString half(char16_t unit, qsizetype count = 1)
{
    // Repeating one half never builds a valid pair, because a pair needs a high half followed by a
    // low one. The result stays made of lone halves whatever the count.
    return QString(count, QChar(unit));
}

} // namespace

// Qt Test pairs a function with its rows by name, the rows coming from the one ending in _data, so
// the two must be renamed together.
class AttachmentCacheTest : public QObject
{
    Q_OBJECT

    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode has to be on before the location is asked, otherwise m_root would be the
        // user's real cache and not the test one.
        QStandardPaths::setTestModeEnabled(true);
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        // A failure here stops the run before the other tests, which would compare against paths
        // with no root.
        QVERIFY(!m_root.isEmpty());
    }

    void safeIds_getAFolderOfTheirOwn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("tracker digits") << u"10001"_qs;
        QTest::newRow("letters and dots inside") << u"a.b..c"_qs;
        // Only one and two dots have a meaning as path components; three are a plain name.
        QTest::newRow("three dots") << u"..."_qs;
        // In a parsed address, # would start a fragment, ? a query and %20 would decode to a
        // space. The id must come back from toLocalFile() unchanged.
        QTest::newRow("characters special in addresses") << u"x#y?z%20 w"_qs;
        QTest::newRow("accented") << u"pièce"_qs;
        QTest::newRow("backslash is an ordinary character here") << u"a\\b"_qs;
        QTest::newRow("replacement character") << u"\ufffd"_qs;
        QTest::newRow("whole surrogate pair") << u"😀"_qs;
        // 85 times 3 bytes is 255, the longest name accepted; the 86 of the refused ids make 258.
        QTest::newRow("85 characters of three bytes") << QString(85, QChar::ReplacementCharacter);
    }
    void safeIds_getAFolderOfTheirOwn()
    {
        QFETCH(QString, id);
        const std::optional<QUrl> folder = AttachmentCache::folder(site, withId(id));
        QVERIFY(folder);
        QVERIFY(folder->isLocalFile());
        QCOMPARE(folder->toLocalFile(),
                 m_root + u"/Kestrelux/attachments/https_equipe.atlassian.net_443/"_qs + id + u'/');
        // The trailing slash leaves the URL no file name, so the id is the last directory and a
        // name can be appended after it.
        QCOMPARE(folder->fileName(), QString());
        QCOMPARE(QDir(folder->toLocalFile()).dirName(), id);
        // The name the file system receives reads back as the id: nothing is lost on the way to the disk.
        QCOMPARE(QFile::decodeName(QFile::encodeName(id)), id);
    }

    void folder_endsWithTheSiteAndId_data()
    {
        // Only the end of the path is compared, which covers the site part and the id without
        // depending on the root.
        QTest::addColumn<QUrl>("site");
        QTest::addColumn<QString>("ending");
        QTest::newRow("cloud site") << site
                                    << u"Kestrelux/attachments/https_equipe.atlassian.net_443/10001/"_qs;
        QTest::newRow("own port") << QUrl(u"https://jira.example.org:8443"_qs)
                                  << u"Kestrelux/attachments/https_jira.example.org_8443/10001/"_qs;
        QTest::newRow("loopback") << QUrl(u"http://127.0.0.1:8080"_qs)
                                  << u"Kestrelux/attachments/http_127.0.0.1_8080/10001/"_qs;
        // The host is expected in its xn-- form, so accented letters in an address don't reach the
        // folder name.
        QTest::newRow("international host in its ASCII form")
            << QUrl(u"https://équipe.example"_qs)
            << u"Kestrelux/attachments/https_xn--quipe-9ra.example_443/10001/"_qs;
    }
    void folder_endsWithTheSiteAndId()
    {
        // This local hides the file-wide constant of the same name, so the row's own address is
        // tested.
        QFETCH(QUrl, site);
        QFETCH(QString, ending);
        const std::optional<QUrl> folder = AttachmentCache::folder(site, withId(u"10001"_qs));
        QVERIFY(folder);
        QVERIFY2(folder->toLocalFile().endsWith(ending), qPrintable(folder->toLocalFile()));
    }

    void sameIdOnTwoSites_neverSharesAFolderOrFile_data()
    {
        QTest::addColumn<QUrl>("first");
        QTest::addColumn<QUrl>("second");
        QTest::newRow("two cloud sites") << site << QUrl(u"https://autre.atlassian.net"_qs);
        QTest::newRow("same host, other port")
            << QUrl(u"http://127.0.0.1:8080"_qs) << QUrl(u"http://127.0.0.1:8081"_qs);
        QTest::newRow("same host and port, other scheme")
            << QUrl(u"http://localhost:8443"_qs) << QUrl(u"https://localhost:8443"_qs);
        // Both use port 443, giving http_localhost_443 and https_localhost_443: without the scheme
        // in the name they would be one folder.
        QTest::newRow("default port written or not, other scheme")
            << QUrl(u"http://localhost:443"_qs) << QUrl(u"https://localhost"_qs);
    }
    void sameIdOnTwoSites_neverSharesAFolderOrFile()
    {
        QFETCH(QUrl, first);
        QFETCH(QUrl, second);
        const Attachment picture = withId(u"10001"_qs, u"image.png"_qs);
        const std::optional<QUrl> firstFile = AttachmentCache::file(first, picture);
        const std::optional<QUrl> secondFile = AttachmentCache::file(second, picture);
        // Needed before the dereferences below, and it also rules out two refusals passing for two
        // places.
        QVERIFY(firstFile && secondFile);
        QCOMPARE_NE(*firstFile, *secondFile);
        QCOMPARE_NE(AttachmentCache::folder(first, picture), AttachmentCache::folder(second, picture));
    }

    void sameSite_givesTheSameFolderHoweverWritten()
    {
        // The two QUrl values differ, but a written 443 and an implied one mean the same server,
        // so the cache must not be split in two.
        QCOMPARE(AttachmentCache::folder(QUrl(u"https://equipe.atlassian.net:443"_qs), withId(u"1"_qs)),
                 AttachmentCache::folder(site, withId(u"1"_qs)));
    }

    void twoAttachments_neverShareAFolder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two numbers") << u"10001"_qs << u"10002"_qs;
        // Each of these is written to disk as the bytes of U+FFFD.
        QTest::newRow("replacement character and a high half") << u"\ufffd"_qs << half(0xd800);
        QTest::newRow("replacement character and a low half") << u"\ufffd"_qs << half(0xdfff);
        QTest::newRow("two high halves") << half(0xd800) << half(0xdbff);
        QTest::newRow("a half inside a name") << u"1\ufffd2"_qs << u"1"_qs + half(0xdc00) + u"2"_qs;
    }
    void twoAttachments_neverShareAFolder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const std::optional<QUrl> a = AttachmentCache::folder(site, withId(first));
        const std::optional<QUrl> b = AttachmentCache::folder(site, withId(second));
        // A refused id has no folder at all, which shares nothing; folders are compared as the bytes the
        // file system receives.
        if (a && b)
            QCOMPARE_NE(QFile::encodeName(a->toLocalFile()), QFile::encodeName(b->toLocalFile()));
    }

    void unsafeIds_areRefused_data()
    {
        QTest::addColumn<QString>("id");
        // With no id the path would stop at the site's own folder, shared by its attachments.
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_qs;
        QTest::newRow("dot dot") << u".."_qs;
        QTest::newRow("slash") << u"a/b"_qs;
        QTest::newRow("climbing out") << u"../../.ssh"_qs;
        QTest::newRow("absolute") << u"/etc"_qs;
        QTest::newRow("trailing slash") << u"10001/"_qs;
        QTest::newRow("NUL") << QString(u"10\u000001"_qs);
        QTest::newRow("line feed") << u"10\n01"_qs;
        QTest::newRow("escape") << u"\u001B[31m"_qs;
        QTest::newRow("delete") << u"10\u007F"_qs;
        QTest::newRow("C1 control") << u"10\u0085"_qs;
        QTest::newRow("longer than a file name") << QString(256, u'1');
        QTest::newRow("86 characters of three bytes") << QString(86, QChar::ReplacementCharacter);
        QTest::newRow("a high half") << half(0xd800);
        QTest::newRow("a low half") << half(0xdfff);
        // A low half before a high one is not a pair, so both count as lone.
        QTest::newRow("halves the wrong way round") << half(0xdc00) + half(0xd800);
        // 100 bytes by toUtf8(), 300 on disk: no folder of that name could be made.
        QTest::newRow("a hundred halves") << half(0xdbff, 100);
    }
    void unsafeIds_areRefused()
    {
        QFETCH(QString, id);
        QCOMPARE(AttachmentCache::folder(site, withId(id)), std::optional<QUrl>());
        // The filename is a good one here, so file() must refuse because of the id and not fall
        // back to some other folder.
        QCOMPARE(AttachmentCache::file(site, withId(id)), std::optional<QUrl>());
    }

    void sitesWithoutAHost_areRefused_data()
    {
        QTest::addColumn<QUrl>("site");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("a file") << QUrl(u"file:///tmp/x"_qs);
    }
    void sitesWithoutAHost_areRefused()
    {
        QFETCH(QUrl, site);
        // The id is valid, so the refusal can only come from the missing host.
        QCOMPARE(AttachmentCache::folder(site, withId(u"10001"_qs)), std::optional<QUrl>());
    }

    void fileName_isOnePlainComponent_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("local");
        QTest::newRow("ordinary") << u"Rapport été.pdf"_qs << u"Rapport été.pdf"_qs;
        QTest::newRow("slashes and colons") << u"a/b:c.txt"_qs << u"a-b-c.txt"_qs;
        QTest::newRow("empty") << QString() << u"fichier"_qs;
        QTest::newRow("the folder itself") << u"."_qs << u"fichier"_qs;
        QTest::newRow("the parent") << u".."_qs << u"fichier"_qs;
        // The slash becomes a dash, and "..-" is no longer the parent folder, so the fallback name
        // isn't used.
        QTest::newRow("parent by a slash") << u"../"_qs << u"..-"_qs;
        QTest::newRow("control characters") << u"a\tb\u0085c"_qs << u"a-b-c"_qs;
        // Each of them would make the name read as another one: "invoicehs.png" for a shell script.
        QTest::newRow("right-to-left override") << u"invoice\u202Egnp.sh"_qs << u"invoicegnp.sh"_qs;
        QTest::newRow("every reordering control")
            << u"a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk.txt"_qs
            << u"abcdefghijk.txt"_qs;
        // Reordering controls are removed, not replaced by dashes. Nothing is left, so the test
        // for an empty name has to come after the removal.
        QTest::newRow("nothing but controls") << u"\u202E\u2066"_qs << u"fichier"_qs;
        QTest::newRow("joiners stay") << u"a\u200Db.txt"_qs << u"a\u200Db.txt"_qs;
        QTest::newRow("255 bytes stay whole") << QString(255, u'a') << QString(255, u'a');
        QTest::newRow("256 bytes lose one") << QString(256, u'a') << QString(255, u'a');
        // The extension is kept and the stem cut: 255 less 4 bytes for ".pdf" leaves 251, room for
        // 125 characters of two bytes, 254 bytes in all.
        QTest::newRow("two-byte characters")
            << QString(200, u'é') + u".pdf"_qs << QString(125, u'é') + u".pdf"_qs;
        // Measured as written: each half is the three bytes of U+FFFD on disk, not one byte.
        QTest::newRow("86 halves") << half(0xd800, 86) << QString(85, QChar::ReplacementCharacter);
        QTest::newRow("85 halves fit") << half(0xdc00, 85) << QString(85, QChar::ReplacementCharacter);
        QTest::newRow("a half amid a name") << u"a"_qs + half(0xd800) + u".png"_qs << u"a\ufffd.png"_qs;
        // One byte plus 63 times 4 is 253. A 64th pair would make 257, so two bytes stay unused
        // rather than hold part of a character.
        QTest::newRow("whole pairs are never split")
            << u"x"_qs + QString(u"😀"_qs).repeated(70) << u"x"_qs + QString(u"😀"_qs).repeated(63);
        // Here the cut simply falls at the end: 250 letters, the dot and 4 of the 40 letters after
        // it make 255.
        QTest::newRow("an extension too long to keep") << QString(250, u'a') + u"."_qs + QString(40, u'b')
                                                       << QString(250, u'a') + u"."_qs + QString(4, u'b');
        // The leading dot counts as part of the stem, so the name is cut from the end: 1 plus 254
        // bytes.
        QTest::newRow("a leading dot is no extension")
            << u"."_qs + QString(300, u'z') << u"."_qs + QString(254, u'z');
    }
    void fileName_isOnePlainComponent()
    {
        QFETCH(QString, filename);
        QFETCH(QString, local);
        const QString name = AttachmentCache::fileName(filename);
        QCOMPARE(name, local);
        // The limit is on encoded bytes, not on QString's length, which would let accented names
        // through too long.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QCOMPARE(QFile::decodeName(QFile::encodeName(name)), name);
    }

    void file_liesInsideTheAttachmentsFolder()
    {
        const Attachment attachment = withId(u"10001"_qs, u"../../x:y"_qs);
        const std::optional<QUrl> folder = AttachmentCache::folder(site, attachment);
        const std::optional<QUrl> file = AttachmentCache::file(site, attachment);
        QVERIFY(folder && file);
        // Both slashes and the colon turn into dashes. The dots that remain are harmless letters
        // of one component, directly under the folder.
        QCOMPARE(file->toLocalFile(), folder->toLocalFile() + u"..-..-x-y"_qs);
    }
};

// No application object is created, which suffices because these tests need no event loop.
QTEST_APPLESS_MAIN(AttachmentCacheTest)
#include "tst_attachmentcache.moc"
