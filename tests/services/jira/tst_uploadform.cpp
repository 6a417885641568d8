#include "platform/PlatformError.h"
#include "services/jira/UploadForm.h"
#include "support/Settled.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>

// The body of an upload as the request reads it: the files' bytes come from where they lie, framed exactly,
// and a file that changed since it was read through (before the body or midway) stops the body with an error
// naming the file and the issue, instead of sending bytes of another version than the one checked.
class UploadFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBodyIsTheFilesFramed_data();
    void theBodyIsTheFilesFramed();
    void aFileChangedSinceItWasRead_stopsTheBody_data();
    void aFileChangedSinceItWasRead_stopsTheBody();
};

namespace {

// Reads the whole body as Qt does: what there is, then waits to be told of more; nothing once it fails.
std::optional<QByteArray> readAll(QIODevice &body)
{
    QByteArray all;
    QSignalSpy more(&body, &QIODevice::readyRead);
    for (;;) {
        QByteArray piece(16 * 1024, Qt::Uninitialized);
        const qint64 read = body.read(piece.data(), piece.size());
        if (read < 0)
            return std::nullopt;
        all += piece.left(read);
        if (body.atEnd())
            return all;
        if (read == 0 && !more.wait(5000))
            return all;
    }
}

QByteArray boundaryOf(const UploadForm &form)
{
    return form.contentType().mid(form.contentType().indexOf("boundary=") + 9);
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

} // namespace

void UploadFormTest::theBodyIsTheFilesFramed_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("one small file") << QList<int>{5};
    // Larger than one piece read for sending, and not a multiple of it.
    QTest::newRow("a file of several pieces") << QList<int>{700 * 1024 + 3};
    QTest::newRow("an empty file between two others") << QList<int>{300 * 1024, 0, 17};
}

void UploadFormTest::theBodyIsTheFilesFramed()
{
    QFETCH(QList<int>, sizes);
    QTemporaryDir folder;
    QList<QUrl> files;
    QList<QByteArray> contents;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString path = folder.filePath(u"f%1.txt"_qs.arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        contents.append(pattern(sizes.at(i)));
        QCOMPARE(file.write(contents.last()), contents.last().size());
        files.append(QUrl::fromLocalFile(path));
    }
    const UploadForm form = settle(UploadForm::read(files, u"QA-4"_qs)).result();
    const QByteArray boundary = boundaryOf(form);
    QVERIFY(boundary.startsWith("Kestrelux-"));

    QByteArray expected;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        expected += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f" +
                    QByteArray::number(i) + ".txt\"\r\nContent-Type: text/plain\r\n\r\n" + contents.at(i) +
                    "\r\n";
    expected += "--" + boundary + "--\r\n";
    QCOMPARE(form.size(), expected.size());

    const auto failure = std::make_shared<std::optional<PlatformError>>();
    const std::unique_ptr<QIODevice> body = form.stream(failure);
    QCOMPARE(body->size(), expected.size());
    const std::optional<QByteArray> sent = readAll(*body);
    QVERIFY(sent);
    QCOMPARE(sent->size(), expected.size());
    QVERIFY(*sent == expected);
    QVERIFY(!*failure);
    // Read once, forward only: Qt cannot rewind it to send it again by itself.
    QVERIFY(!body->reset());
    QVERIFY(!body->seek(0));
}

void UploadFormTest::aFileChangedSinceItWasRead_stopsTheBody_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("midway");
    QTest::addColumn<QString>("told");
    const QString changed = u"« journal.log » a changé pendant l'envoi vers QA-4 : rien n'a été joint."_qs;
    QTest::newRow("shortened") << u"shorten"_qs << false << changed;
    QTest::newRow("removed")
        << u"remove"_qs << false
        << u"« journal.log » a disparu pendant l'envoi vers QA-4 : rien n'a été joint."_qs;
    QTest::newRow("now holding the boundary, deep inside") << u"boundary"_qs << false << changed;
    // Saved again in place, as a copy over it does: the same file, written anew.
    QTest::newRow("copied over by one of the same size, midway") << u"same size"_qs << true << changed;
    QTest::newRow("copied over by a larger one, midway") << u"larger"_qs << true << changed;
    QTest::newRow("shortened, midway") << u"shorten"_qs << true << changed;
    QTest::newRow("removed, midway")
        << u"remove"_qs << true
        << u"« journal.log » a disparu pendant l'envoi vers QA-4 : rien n'a été joint."_qs;
    // Another file put in its place, of the same size and modification time: only the file itself differs.
    QTest::newRow("replaced under its name, midway") << u"rename"_qs << true << changed;
}

void UploadFormTest::aFileChangedSinceItWasRead_stopsTheBody()
{
    QFETCH(QString, change);
    QFETCH(bool, midway);
    QFETCH(QString, told);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"journal.log"_qs);
    // Larger than what is read ahead of the request, so that the midway changes come before the end is read.
    const QByteArray content = pattern(3 * 1024 * 1024 + 7);
    // Saved an hour ago: a change now is a change of modification time, however coarse the file system's.
    const QDateTime saved = QDateTime::currentDateTimeUtc().addSecs(-3600);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        QVERIFY(file.setFileTime(saved, QFileDevice::FileModificationTime));
    }
    const UploadForm form = settle(UploadForm::read({QUrl::fromLocalFile(path)}, u"QA-4"_qs)).result();
    const auto failure = std::make_shared<std::optional<PlatformError>>();
    const std::unique_ptr<QIODevice> body = form.stream(failure);
    if (midway) {
        QByteArray piece(300 * 1024, Qt::Uninitialized);
        QSignalSpy more(body.get(), &QIODevice::readyRead);
        qint64 read = 0;
        while (read < piece.size()) {
            const qint64 got = body->read(piece.data() + read, piece.size() - read);
            QVERIFY(got >= 0);
            read += got;
            if (got == 0)
                QVERIFY(more.wait(5000));
        }
    }

    if (change == u"shorten") {
        QVERIFY(QFile::resize(path, 2 * 1024 * 1024));
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(path));
    } else if (change == u"boundary") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Across the edge of two pieces read for sending.
        QVERIFY(file.seek(512 * 1024 - 5));
        QVERIFY(file.write("\r\n--" + boundaryOf(form) + "--\r\n") > 0);
    } else if (change == u"rename") {
        const QString other = folder.filePath(u"nouveau.log"_qs);
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(pattern(content.size() + 1).mid(1)), content.size());
        QVERIFY(file.setFileTime(saved, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(other).lastModified(), QFileInfo(path).lastModified());
        QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        // As cp does over an existing file: truncated, then written anew.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray other = pattern(content.size() + (change == u"larger" ? 1024 * 1024 : 0) + 1).mid(1);
        QCOMPARE(file.write(other), other.size());
    }

    QVERIFY(!readAll(*body));
    QVERIFY(*failure);
    QCOMPARE((*failure)->domain(), PlatformError::Domain::File);
    QCOMPARE((*failure)->localizedDescription(), told);
}

QTEST_GUILESS_MAIN(UploadFormTest)
#include "tst_uploadform.moc"
