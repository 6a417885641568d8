#include "services/AttachmentCache.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

Attachment withId(const QString &id)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = u"a.png"_qs;
    return attachment;
}

} // namespace

class AttachmentCacheTest : public QObject
{
    Q_OBJECT

    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QVERIFY(!m_root.isEmpty());
    }

    void safeIds_getAFolderOfTheirOwn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("tracker digits") << u"10001"_qs;
        QTest::newRow("letters and dots inside") << u"a.b..c"_qs;
        QTest::newRow("three dots") << u"..."_qs;
        QTest::newRow("characters special in addresses") << u"x#y?z%20 w"_qs;
        QTest::newRow("accented") << u"pièce"_qs;
        QTest::newRow("backslash is an ordinary character here") << u"a\\b"_qs;
    }
    void safeIds_getAFolderOfTheirOwn()
    {
        QFETCH(QString, id);
        const std::optional<QUrl> folder = AttachmentCache::folder(withId(id));
        QVERIFY(folder);
        QVERIFY(folder->isLocalFile());
        QCOMPARE(folder->toLocalFile(), m_root + u"/Kestrelux/attachments/"_qs + id + u'/');
        QCOMPARE(folder->fileName(), QString());
        QCOMPARE(QDir(folder->toLocalFile()).dirName(), id);
    }

    void folder_endsWithTheAttachmentsPathAndId()
    {
        const std::optional<QUrl> folder = AttachmentCache::folder(withId(u"10001"_qs));
        QVERIFY(folder);
        QVERIFY(folder->toString().endsWith(u"Kestrelux/attachments/10001/"_qs));
    }

    void twoAttachments_neverShareAFolder()
    {
        QCOMPARE_NE(AttachmentCache::folder(withId(u"10001"_qs)),
                    AttachmentCache::folder(withId(u"10002"_qs)));
    }

    void unsafeIds_areRefused_data()
    {
        QTest::addColumn<QString>("id");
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
    }
    void unsafeIds_areRefused()
    {
        QFETCH(QString, id);
        QCOMPARE(AttachmentCache::folder(withId(id)), std::optional<QUrl>());
    }
};

QTEST_APPLESS_MAIN(AttachmentCacheTest)
#include "tst_attachmentcache.moc"
