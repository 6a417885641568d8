#include "platform/PlatformError.h"
#include "services/jira/UploadForm.h"
#include "support/Settled.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// The body of an upload as the request reads it: the files' bytes come from where they lie, framed exactly,
// and a file that changed since it was read through stops the body with a file error instead of sending other
// bytes than those checked.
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
    const UploadForm form = settle(UploadForm::read(files)).result();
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
    QTest::newRow("shortened") << u"shorten"_qs;
    QTest::newRow("removed") << u"remove"_qs;
    QTest::newRow("now holding the boundary, deep inside") << u"boundary"_qs;
}

void UploadFormTest::aFileChangedSinceItWasRead_stopsTheBody()
{
    QFETCH(QString, change);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"journal.log"_qs);
    const QByteArray content = pattern(900 * 1024);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const UploadForm form = settle(UploadForm::read({QUrl::fromLocalFile(path)})).result();

    if (change == u"shorten") {
        QVERIFY(QFile::resize(path, 500 * 1024));
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Across the edge of two pieces read for sending.
        QVERIFY(file.seek(512 * 1024 - 5));
        QVERIFY(file.write("\r\n--" + boundaryOf(form) + "--\r\n") > 0);
    }

    const auto failure = std::make_shared<std::optional<PlatformError>>();
    const std::unique_ptr<QIODevice> body = form.stream(failure);
    QVERIFY(!readAll(*body));
    QVERIFY(*failure);
    QCOMPARE((*failure)->domain(), PlatformError::Domain::File);
    QVERIFY(!(*failure)->localizedDescription().isEmpty());
}

QTEST_GUILESS_MAIN(UploadFormTest)
#include "tst_uploadform.moc"
