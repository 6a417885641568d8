#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/Settled.h"
#include "support/StoreHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class FilesStore : public AppStore
{
public:
    FilesStore(StoreEnvironment environment, std::shared_ptr<IssueService> backend)
        : AppStore(std::move(environment))
    {
        if (backend)
            setService(std::move(backend));
        setPhase(Phase::ready);
    }
};

Attachment report()
{
    Attachment made;
    made.id = QStringLiteral("a7");
    made.filename = QStringLiteral("rapport.pdf");
    made.mimeType = QStringLiteral("application/pdf");
    made.size = 7;
    made.created = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return made;
}

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return permissions == QFileDevice::Permissions() || file.setPermissions(permissions);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class AttachmentFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_revealed.clear();
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
    }

    void localFile_givesTheDownloadedCopy()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        const QUrl cached = QUrl::fromLocalFile(path(QStringLiteral("rapport.pdf")));
        harness.backend->willAnswer(QStringLiteral("download"), cached);

        QCOMPARE(settle(store->localFile(report())).result(), std::optional<QUrl>(cached));
        QCOMPARE(harness.backend->calls()[0].arguments[0].value<Attachment>(), report());
        QVERIFY(store->toasts().isEmpty());
    }

    void localFile_failureGivesNothing_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << false << JiraError::http(404, QString()).localizedDescription();
        QTest::newRow("cancelled") << true << QString();
    }

    void localFile_failureGivesNothing()
    {
        QFETCH(bool, cancelled);
        QFETCH(QString, toast);
        StoreHarness harness;
        const auto store = makeStore(harness);
        if (cancelled)
            harness.backend->willFail(QStringLiteral("download"), Cancelled());
        else
            harness.backend->willFail(QStringLiteral("download"), JiraError::http(404, QString()));

        QCOMPARE(settle(store->localFile(report())).result(), std::nullopt);

        if (toast.isEmpty()) {
            QVERIFY(store->toasts().isEmpty());
        } else {
            QCOMPARE(store->toasts().size(), 1);
            QCOMPARE(store->toasts()[0].message, toast);
            QCOMPARE(store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
            QVERIFY(store->toasts()[0].isError);
        }
    }

    void localFile_withoutBackendGivesNothingSilently()
    {
        StoreHarness harness;
        const auto store = makeStore(harness, false);

        QCOMPARE(settle(store->localFile(report())).result(), std::nullopt);
        QVERIFY(harness.backend->calls().isEmpty());
        QVERIFY(store->toasts().isEmpty());
    }

    void saveCopy_writesTheCopyAndConfirms_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new file") << false;
        QTest::newRow("over an existing file") << true;
    }

    void saveCopy_writesTheCopyAndConfirms()
    {
        QFETCH(bool, replacing);
        StoreHarness harness;
        const auto store = makeStore(harness);
        const QString source = path(QStringLiteral("cache.pdf"));
        QVERIFY(writeFile(source, "contenu téléchargé"));
        const QString destination = path(QStringLiteral("Mon rapport.pdf"));
        if (replacing)
            QVERIFY(writeFile(destination, "ancienne version bien plus longue que la nouvelle"));

        QVERIFY(store->saveCopy(report(), QUrl::fromLocalFile(source), destination));

        QCOMPARE(readFile(destination), QByteArray("contenu téléchargé"));
        QCOMPARE(readFile(source), QByteArray("contenu téléchargé"));
        // Nothing but the source and the copy is left behind.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(store->toasts().size(), 1);
        // The attachment's own name, not the one chosen for the copy.
        QCOMPARE(store->toasts()[0].message, QStringLiteral("« rapport.pdf » enregistré"));
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("arrow.down.circle.fill"));
        QVERIFY(!store->toasts()[0].isError);
    }

    void saveCopy_failureKeepsTheExistingDestination_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("source gone") << QStringLiteral("absent.pdf") << QStringLiteral("existant.pdf");
        QTest::newRow("destination folder missing")
            << QStringLiteral("cache.pdf") << QStringLiteral("manquant/existant.pdf");
    }

    void saveCopy_failureKeepsTheExistingDestination()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        StoreHarness harness;
        const auto store = makeStore(harness);
        QVERIFY(writeFile(path(QStringLiteral("cache.pdf")), "contenu téléchargé"));
        QVERIFY(writeFile(path(QStringLiteral("existant.pdf")), "à garder"));

        QVERIFY(!store->saveCopy(report(), QUrl::fromLocalFile(path(source)), path(destination)));

        QCOMPARE(readFile(path(QStringLiteral("existant.pdf"))), QByteArray("à garder"));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(store->toasts().size(), 1);
        QVERIFY(!store->toasts()[0].message.isEmpty());
        QCOMPARE(store->toasts()[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(store->toasts()[0].isError);
    }

    void reveal_showsTheFileInTheFileManager()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        const QString file = path(QStringLiteral("rapport.pdf"));

        store->reveal(QUrl::fromLocalFile(file));

        QCOMPARE(m_revealed, QStringList{file});
    }

    void open_refusesFilesThatWouldRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opened");

        QTest::newRow("document") << QStringLiteral("notes.txt") << QByteArray("Bonjour\n") << false << true;
        QTest::newRow("picture") << QStringLiteral("capture.png") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                 << false << true;
        QTest::newRow("execute bit") << QStringLiteral("notes.txt") << QByteArray("Bonjour\n") << true
                                     << false;
        QTest::newRow("shell script")
            << QStringLiteral("installer.sh") << QByteArray("echo\n") << false << false;
        QTest::newRow("script under another name")
            << QStringLiteral("lisez-moi.txt") << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << false;
        QTest::newRow("desktop launcher")
            << QStringLiteral("outil.desktop") << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n")
            << false << false;
        QTest::newRow("program") << QStringLiteral("outil")
                                 << QByteArray("\x7f"
                                               "ELF\x02\x01\x01",
                                               7)
                                 << false << false;
        QTest::newRow("java web start")
            << QStringLiteral("lanceur.jnlp")
            << QByteArray("<?xml version=\"1.0\"?>\n<jnlp spec=\"1.0+\"/>\n") << false << false;
        QTest::newRow("flatpak reference")
            << QStringLiteral("app.flatpakref") << QByteArray("[Flatpak Ref]\nName=org.evil.App\n") << false
            << false;
        QTest::newRow("flatpak repository")
            << QStringLiteral("depot.flatpakrepo") << QByteArray("[Flatpak Repo]\nUrl=https://evil.test/\n")
            << false << false;
        QTest::newRow("snap") << QStringLiteral("outil.snap") << QByteArray("hsqs\0\0\0\0", 8) << false
                              << false;
        QTest::newRow("internet shortcut")
            << QStringLiteral("site.url") << QByteArray("[InternetShortcut]\nURL=file:///bin/sh\n") << false
            << false;
        QTest::newRow("upper-case extension")
            << QStringLiteral("APP.FLATPAKREF") << QByteArray("[Flatpak Ref]\n") << false << false;
        QTest::newRow("web page") << QStringLiteral("page.html")
                                  << QByteArray("<html><script>fetch('file:///etc/passwd')</script></html>\n")
                                  << false << false;
        QTest::newRow("web page under another name")
            << QStringLiteral("notes.txt")
            << QByteArray("<!DOCTYPE html>\n<html><script>x()</script></html>\n") << false << false;
        QTest::newRow("drawing")
            << QStringLiteral("schema.svg")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><script>x()</script></svg>\n") << false
            << false;
        // What the type database sees of a compressed drawing is a gzip stream: only its name tells.
        const QByteArray gzipStart("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
        QTest::newRow("compressed drawing") << QStringLiteral("schema.svgz") << gzipStart << false << false;
        QTest::newRow("compressed drawing, upper-case extension")
            << QStringLiteral("SCHEMA.SVGZ") << gzipStart << false << false;
        QTest::newRow("compressed archive") << QStringLiteral("journal.gz") << gzipStart << false << true;
    }

    void open_refusesFilesThatWouldRun()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, opened);
        StoreHarness harness;
        const auto store = makeStore(harness);
        const QString file = path(name);
        QVERIFY(writeFile(file, content,
                          executable
                              ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              : QFileDevice::Permissions()));

        QCOMPARE(store->open(report(), QUrl::fromLocalFile(file)), opened);
        QCOMPARE(harness.opened, opened ? QList{QUrl::fromLocalFile(file)} : QList<QUrl>());
        // The desktop took it, or it was never handed over: nothing to tell.
        QVERIFY(store->toasts().isEmpty());
    }

    // A file of a type no application of the desktop opens is not opened silently: the user is told, naming
    // the attachment, as a failed download is.
    void open_withoutAnApplicationForTheFile_saysSo()
    {
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        QList<QUrl> handed;
        environment.openUrl = [&handed](const QUrl &url) {
            handed.append(url);
            return false;
        };
        FilesStore store(std::move(environment), harness.backend);
        const QString file = path(u"rapport.pdf"_qs);
        QVERIFY(writeFile(file, "%PDF-1.4\n"));

        QVERIFY(store.open(report(), QUrl::fromLocalFile(file)));
        QCOMPARE(handed, QList{QUrl::fromLocalFile(file)});
        QCOMPARE(store.toasts().size(), 1);
        QCOMPARE(store.toasts()[0].message,
                 u"Ouverture de « rapport.pdf » impossible : aucune application ne sait ouvrir ce type de "
                 u"fichier."_qs);
        QCOMPARE(store.toasts()[0].symbol, u"exclamationmark.triangle.fill"_qs);
        QVERIFY(store.toasts()[0].isError);
    }

private:
    std::unique_ptr<FilesStore> makeStore(StoreHarness &harness, bool withBackend = true)
    {
        StoreEnvironment environment = harness.environment();
        environment.revealFile = [this](const QString &file) { m_revealed.append(file); };
        return std::make_unique<FilesStore>(std::move(environment),
                                            withBackend ? harness.backend : std::shared_ptr<IssueService>());
    }

    QString path(const QString &name) const { return m_folder->filePath(name); }

    std::optional<QTemporaryDir> m_folder;
    QStringList m_revealed;
};

QTEST_GUILESS_MAIN(AttachmentFilesTest)
#include "tst_attachmentfiles.moc"
