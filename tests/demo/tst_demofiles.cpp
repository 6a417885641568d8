/*
 * Checks how the demo attachments are put on disk and described. Seeding draws two pictures,
 * writes a log and returns attachment records by issue key; storing copies an upload into the same
 * folder; a static function describes one file by its URL. The tests work on real files, then read
 * back pixels, bytes and records. They share one temporary directory, and the demo folder inside
 * it is removed before each test function and each data row, so a test that needs the seeded files
 * seeds them itself. The time is a fixed instant, which makes the expected ages exact.
 */
#include "models/StableHash.h"
#include "platform/PlatformError.h"
#include "services/demo/DemoFiles.h"
#include "services/demo/DemoSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime now(QDate(2026, 3, 20), QTime(10, 0), Qt::UTC);

// A missing or unreadable file gives the same empty array as an empty one, so a test that compares
// two readings must first check that one of them holds something.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces whatever the file held and counts a short write as a failure. The parent folder must
// exist, since opening a file does not create it.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A colour given in components from 0 to 1, as the drawing defines it, in 8-bit channels.
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// One step of tolerance per channel absorbs rounding on the way to 8 bits: 0.92 × 255 is 234.6,
// which may be stored as 234 or 235. The pixel must also be fully opaque.
bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 1 && qAbs(actual.green() - expected.green()) <= 1 &&
           qAbs(actual.blue() - expected.blue()) <= 1 && actual.alpha() == 255;
}

} // namespace

class DemoFilesTest : public QObject
{
    Q_OBJECT

private:
    // Deleted with the test object. The `blocker` file that two tests write sits directly in it,
    // outside the folder that `init()` clears, so it survives from one to the other.
    QTemporaryDir m_root;

    // Builds the path without creating anything. On the first seed its two parent folders are
    // missing as well, so seeding has to make the whole chain.
    QString folder() const { return m_root.filePath(u"caches/Kestrelux/demo"_qs); }

private Q_SLOTS:
    void initTestCase()
    {
        // The C library reads TZ again on `tzset()`. Both calls come before the tests so that
        // local times do not depend on the machine.
        qputenv("TZ", "Europe/Paris");
        tzset();
        // Test mode moves the standard locations away from the user's own, so the default cache
        // folder checked below is not the real one.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_root.isValid());
    }

    // QTest runs this before each test function and before each data row. An absent folder is no
    // error, which covers the first run.
    void init() { QDir(folder()).removeRecursively(); }

    void defaultFolder_isUnderTheCaches()
    {
        QCOMPARE(DemoFiles().folder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     u"/Kestrelux/demo"_qs);
    }

    void seed_writesTheThreeFilesInANewFolder()
    {
        QVERIFY(!QFileInfo::exists(folder()));
        DemoFiles(folder()).seed(now);
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"facture-septembre-erreur.png"_qs, u"maquette-facture-v3.png"_qs,
                              u"worker-facturation.log"_qs}));
        // A file that cannot be read as a picture gives a null image of size 0 by 0, so the size
        // also shows that the file was decoded.
        for (const QString &name : {u"facture-septembre-erreur.png"_qs, u"maquette-facture-v3.png"_qs}) {
            const QImage image(folder() + u'/' + name, "png");
            QCOMPARE(image.size(), QSize(1200, 760));
        }
        // Nothing is left behind by the atomic writes.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    }

    // Sixteen probes per picture, 32 rows in all. Both pictures are expected to have the same
    // layout and to differ in the accent colour of the banner and the buttons.
    void screenshots_showTheirShapes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QColor>("colour");
        // Centres are given with the origin at the bottom-left corner, as the drawing is designed.
        const QColor red = rgb(0.92, 0.32, 0.32);
        const QColor blue = rgb(0.37, 0.42, 0.82);
        const QColor background = rgb(0.96, 0.96, 0.97);
        const QColor white = rgb(1, 1, 1);
        const QColor title = rgb(0.75, 0.76, 0.80);
        const QColor subtitle = rgb(0.86, 0.87, 0.90);
        for (const auto &[file, accent] : {std::pair{u"facture-septembre-erreur.png"_qs, red},
                                           std::pair{u"maquette-facture-v3.png"_qs, blue}}) {
            // A structured binding cannot be captured as such in C++17, so `file` is captured as a
            // copy under the same name. The part before the first dash, `facture` or `maquette`,
            // keeps the row tags of the two pictures apart.
            const auto row = [&, file = file](const char *name, QPoint centre, QColor colour) {
                QTest::addRow("%s %s", qPrintable(file.section(u'-', 0, 0)), name)
                    << file << centre << colour;
            };
            row("background", {600, 8}, background);
            row("background between cards", {600, 456}, background);
            row("title bar", {600, 728}, white);
            row("red dot", {35, 727}, rgb(1.0, 0.37, 0.34));
            row("yellow dot", {59, 727}, rgb(1.0, 0.74, 0.18));
            row("green dot", {83, 727}, rgb(0.16, 0.79, 0.25));
            row("banner", {800, 625}, accent);
            row("banner text", {280, 624}, white);
            row("first card", {700, 518}, white);
            row("first card title", {200, 531}, title);
            // At x = 420 the title of the first card has ended, while that of the last card still
            // covers the column: the two titles differ in width.
            row("first card title ends", {420, 531}, white);
            row("first card subtitle", {160, 502}, subtitle);
            row("first card button", {1050, 518}, accent);
            row("last card title", {420, 171}, title);
            row("last card subtitle", {160, 142}, subtitle);
            row("last card button", {1050, 158}, accent);
        }
    }
    void screenshots_showTheirShapes()
    {
        QFETCH(QString, file);
        QFETCH(QPoint, centre);
        QFETCH(QColor, colour);
        DemoFiles(folder()).seed(now);
        const QImage image(folder() + u'/' + file, "png");
        QVERIFY(!image.isNull());
        // `QImage` counts rows from the top, so the vertical coordinate is flipped: in a picture
        // 760 pixels high, the dots at 727 are read at row 760 - 1 - 727 = 32, and the background
        // at 8 is read at row 751.
        const QColor actual = image.pixelColor(centre.x(), image.height() - 1 - centre.y());
        QVERIFY2(near(actual, colour), qPrintable(actual.name() + u" ≠ "_qs + colour.name()));
    }

    void screenshots_topRowsAreTheTitleBarWithDotsCentred()
    {
        DemoFiles(folder()).seed(now);
        const QImage image(folder() + u"/facture-septembre-erreur.png"_qs, "png");
        // The column x = 600 is clear of the dots. Rows 0 to 63 must be white and row 64 must not,
        // which sets the height of the title bar at exactly 64 pixels.
        for (int y = 0; y < 64; ++y)
            QVERIFY2(near(image.pixelColor(600, y), Qt::white), qPrintable(QString::number(y)));
        QVERIFY(!near(image.pixelColor(600, 64), Qt::white));
        // The red dot spans 14 pixels, 26 to 39 from the top: its centre row is 33 pixels below the top edge.
        QVERIFY(near(image.pixelColor(35, 33), rgb(1.0, 0.37, 0.34)));
        // Rows 22 and 43 lie four pixels outside the dot, above and below, so a dot moved by that
        // much would colour one of them.
        QVERIFY(near(image.pixelColor(35, 22), Qt::white));
        QVERIFY(near(image.pixelColor(35, 43), Qt::white));
    }

    void screenshots_areDrawnOnlyWhenMissing()
    {
        const DemoFiles files(folder());
        files.seed(now);
        const QString mockup = folder() + u"/maquette-facture-v3.png"_qs;
        const QString screenshot = folder() + u"/facture-septembre-erreur.png"_qs;
        const QByteArray drawn = contents(screenshot);
        // The modification time is kept along with the bytes, because a picture redrawn
        // identically would pass on its bytes alone.
        const QDateTime modified = QFileInfo(screenshot).lastModified();
        QVERIFY(!drawn.isEmpty());

        // Seeding looks at the presence of a picture and not at its content, so even a file that
        // is no picture must be left as it is.
        QVERIFY(write(mockup, "not a picture"));
        files.seed(now);
        QCOMPARE(contents(mockup), QByteArray("not a picture"));
        QCOMPARE(contents(screenshot), drawn);
        QCOMPARE(QFileInfo(screenshot).lastModified(), modified);

        QVERIFY(QFile::remove(mockup));
        files.seed(now);
        const QImage redrawn(mockup, "png");
        QCOMPARE(redrawn.size(), QSize(1200, 760));
        // Row 135 from the top is 624 from the bottom, inside the banner: the picture is redrawn
        // with its own accent colour and not just at the right size.
        QVERIFY(near(redrawn.pixelColor(800, 135), rgb(0.37, 0.42, 0.82)));
    }

    void log_isRewrittenAtEverySeed()
    {
        const DemoFiles files(folder());
        files.seed(now);
        const QString log = folder() + u"/worker-facturation.log"_qs;
        const QByteArray text = contents(log);
        // The size counts UTF-8 bytes, in which a letter such as é takes two. The five parts
        // below, with text in the last one, mean that the log ends without a newline.
        QCOMPARE(text.size(), 386);
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), QByteArray("2026-10-25 08:14:02 INFO  invoice-worker  Génération PDF facture "
                                           "#2026-09-1187"));
        QVERIFY(lines.last().endsWith("Abandon : facture marquée « à régénérer »"));

        // Unlike the pictures, the log is replaced even when it exists.
        QVERIFY(write(log, "truncated"));
        files.seed(now);
        QCOMPARE(contents(log), text);
    }

    void seed_recordsTheFiles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("thumbnail");
        QTest::newRow("customer screenshot") << u"SUP-41"_qs << 0 << u"facture-septembre-erreur.png"_qs
                                             << u"u-me"_qs << u"image/png"_qs << 28 << true;
        QTest::newRow("worker log") << u"SUP-41"_qs << 1 << u"worker-facturation.log"_qs << u"u-naima"_qs
                                    << u"text/x-log"_qs << 22 << false;
        QTest::newRow("mock-up on the sub-task") << u"WEB-212"_qs << 0 << u"maquette-facture-v3.png"_qs
                                                 << u"u-maelys"_qs << u"image/png"_qs << 23 << true;
        QTest::newRow("mock-up on the epic") << u"WEB-201"_qs << 0 << u"maquette-facture-v3.png"_qs
                                             << u"u-maelys"_qs << u"image/png"_qs << 23 << true;
    }
    void seed_recordsTheFiles()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(QString, filename);
        QFETCH(QString, author);
        QFETCH(QString, mimeType);
        QFETCH(int, hoursAgo);
        QFETCH(bool, thumbnail);
        const QMap<QString, QList<Attachment>> records = DemoFiles(folder()).seed(now);
        // `QMap` gives its keys sorted, whatever the order in which the records were added.
        QCOMPARE(records.keys(), (QStringList{u"SUP-41"_qs, u"WEB-201"_qs, u"WEB-212"_qs}));
        QCOMPARE(records.value(u"SUP-41"_qs).size(), 2);
        const Attachment &record = records.value(key).at(index);
        const QString path = folder() + u'/' + filename;
        // The id is the hash of the full path followed directly by the file name, so it depends on
        // where the file lies and not on its content or date.
        QCOMPARE(record.id, QString::number(stableHash(path)) + filename);
        QCOMPARE(record.filename, filename);
        QCOMPARE(record.mimeType, mimeType);
        // The seed names the types itself; they must be those an upload of the same file would get.
        QCOMPARE(record.mimeType,
                 QMimeDatabase().mimeTypeForFile(filename, QMimeDatabase::MatchExtension).name());
        QVERIFY(!record.mimeType.startsWith(u"image/") || thumbnail);
        QCOMPARE(record.size, QFileInfo(path).size());
        QVERIFY(record.size > 0);
        // An age of 28 hours is 100 800 seconds, which puts the customer screenshot at 06:00 UTC
        // on the day before `now`.
        QCOMPARE(record.created.secsTo(now), qint64(hoursAgo) * 3600);
        QVERIFY(record.author);
        QCOMPARE(record.author->id, author);
        QCOMPARE(record.contentURL, std::optional<QUrl>(QUrl::fromLocalFile(path)));
        QCOMPARE(record.thumbnailURL, thumbnail ? record.contentURL : std::nullopt);
    }

    void seed_givesTheMockupTheSameRecordTwice()
    {
        const QMap<QString, QList<Attachment>> records = DemoFiles(folder()).seed(now);
        QCOMPARE(records.value(u"WEB-212"_qs), records.value(u"WEB-201"_qs));
        // A minute later the creation dates move along with `now` and the log has been written
        // again, so the ids are what must stay the same.
        const QMap<QString, QList<Attachment>> again = DemoFiles(folder()).seed(now.addSecs(60));
        QCOMPARE(again.value(u"WEB-212"_qs).first().id, records.value(u"WEB-212"_qs).first().id);
        QCOMPARE(again.value(u"SUP-41"_qs).last().id, records.value(u"SUP-41"_qs).last().id);
        QVERIFY(records.value(u"SUP-41"_qs).first().id != records.value(u"SUP-41"_qs).last().id);
    }

    void seed_whereNothingCanBeWrittenStillGivesRecords()
    {
        // A regular file where a folder should be: the demo folder can be neither made nor written into.
        const QString blocker = m_root.filePath(u"blocker"_qs);
        QVERIFY(write(blocker, "x"));
        const QMap<QString, QList<Attachment>> records = DemoFiles(blocker + u"/demo"_qs).seed(now);
        QCOMPARE(records.value(u"SUP-41"_qs).size(), 2);
        // Seeding does not throw when its writes fail: a file that is not there is recorded with
        // size 0 and its usual type.
        QCOMPARE(records.value(u"SUP-41"_qs).first().size, 0);
        QCOMPARE(records.value(u"SUP-41"_qs).first().mimeType, u"image/png"_qs);
        QCOMPARE(records.value(u"SUP-41"_qs).last().size, 0);
        QCOMPARE(records.value(u"WEB-201"_qs).size(), 1);
    }

    void store_intoAFolderThatCannotBeMadeFails()
    {
        const QString blocker = m_root.filePath(u"blocker"_qs);
        QVERIFY(write(blocker, "x"));
        // The source is a file that exists, so the error has to come from the destination. Unlike
        // seeding, storing reports the failure.
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 DemoFiles(blocker + u"/demo"_qs).store(QUrl::fromLocalFile(blocker)));
    }

    void store_copiesEachUploadIntoItsOwnFolder()
    {
        const DemoFiles files(folder());
        QTemporaryDir source;
        const QString original = source.filePath(u"rapport.pdf"_qs);
        // Sixteen bytes, the size checked below: eight for `%PDF-1.7`, one space and seven
        // letters.
        QVERIFY(write(original, "%PDF-1.7 contenu"));

        const QUrl first = files.store(QUrl::fromLocalFile(original));
        const QUrl second = files.store(QUrl::fromLocalFile(original));
        QVERIFY(first.isLocalFile() && second.isLocalFile());
        QVERIFY(first != second);
        for (const QUrl &copy : {first, second}) {
            const QFileInfo info(copy.toLocalFile());
            QCOMPARE(info.fileName(), u"rapport.pdf"_qs);
            // Goes up twice from the copy: first to the folder named by a UUID, then to the demo
            // folder.
            QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), QFileInfo(folder()).absoluteFilePath());
            QVERIFY(!QUuid::fromString(info.dir().dirName()).isNull());
            QCOMPARE(contents(copy.toLocalFile()), QByteArray("%PDF-1.7 contenu"));
        }
        const Attachment a = DemoFiles::attachment(first, DemoSeed::me(), now);
        const Attachment b = DemoFiles::attachment(second, DemoSeed::me(), now);
        // The file names are equal, so the ids can differ only through the folders of the two
        // copies.
        QVERIFY(a.id != b.id);
        QCOMPARE(a.mimeType, u"application/pdf"_qs);
        QCOMPARE(a.thumbnailURL, std::nullopt);
        QCOMPARE(a.size, 16);
        QCOMPARE(a.created, now);
    }

    void store_neverReplacesASeededFile()
    {
        const DemoFiles files(folder());
        files.seed(now);
        const QByteArray log = contents(folder() + u"/worker-facturation.log"_qs);
        QTemporaryDir source;
        const QString upload = source.filePath(u"worker-facturation.log"_qs);
        QVERIFY(write(upload, "autre journal"));
        // The upload bears the name of the seeded log. Its own subfolder keeps the two apart, and
        // both contents are checked.
        const QUrl copy = files.store(QUrl::fromLocalFile(upload));
        QCOMPARE(contents(copy.toLocalFile()), QByteArray("autre journal"));
        QCOMPARE(contents(folder() + u"/worker-facturation.log"_qs), log);
    }

    void store_ofAMissingFileFails()
    {
        const DemoFiles files(folder());
        // Catching the error by hand gives access to its domain and text. `QFAIL` leaves the
        // function, so a copy that succeeds ends the test there.
        try {
            files.store(QUrl::fromLocalFile(m_root.filePath(u"absent.txt"_qs)));
            QFAIL("a missing file was copied");
        } catch (const PlatformError &error) {
            QCOMPARE(error.domain(), PlatformError::Domain::File);
            QVERIFY(!error.localizedDescription().isEmpty());
        }
    }

    void attachment_typesByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("thumbnail");
        QTest::newRow("png") << u"capture.png"_qs << u"image/png"_qs << true;
        QTest::newRow("upper-case jpeg") << u"PHOTO.JPG"_qs << u"image/jpeg"_qs << true;
        QTest::newRow("pdf") << u"devis.pdf"_qs << u"application/pdf"_qs << false;
        QTest::newRow("no extension") << u"LISEZMOI"_qs << u"application/octet-stream"_qs << false;
        QTest::newRow("whole-name pattern without extension")
            << u"Makefile"_qs << u"application/octet-stream"_qs << false;
        QTest::newRow("unknown extension") << u"donnees.zzqx"_qs << u"application/octet-stream"_qs << false;
    }
    void attachment_typesByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(bool, thumbnail);
        // The file is not created: the type must come from the name alone, and the size of an
        // absent file is 0.
        const QUrl file = QUrl::fromLocalFile(m_root.filePath(name));
        const Attachment record = DemoFiles::attachment(file, DemoSeed::oriane(), now);
        QCOMPARE(record.mimeType, mimeType);
        QCOMPARE(record.thumbnailURL.has_value(), thumbnail);
        QCOMPARE(record.size, 0);
        QCOMPARE(record.filename, name);
        QCOMPARE(record.author, std::optional<JiraUser>(DemoSeed::oriane()));
    }

    void attachment_arrivesNowWhateverItsName()
    {
        // Only the seeded files are dated back; a file attached now is shown as just arrived.
        const QString name = u"re\u0301sume\u0301.txt"_qs;
        const Attachment record =
            DemoFiles::attachment(QUrl::fromLocalFile(m_root.filePath(name)), DemoSeed::me(), now);
        QCOMPARE(record.created, now);
    }
};

QTEST_MAIN(DemoFilesTest)
#include "tst_demofiles.moc"
