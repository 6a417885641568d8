/*
 * Checks what Pasteboard hands back after the system clipboard has been filled through Qt with
 * files, a picture or plain text. A test puts one kind of content there, then asks both fileUrls()
 * and image(), so a reader that answers for the other's content fails too. The clipboard is shared
 * between the tests, but setting it replaces what the one before left there.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

class PasteboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileUrls_keepsOnlyLocalFilesInOrder()
    {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/moi/b.txt")),
                       QUrl(QStringLiteral("https://exemple.org/a.txt")),
                       QUrl::fromLocalFile(QStringLiteral("/home/moi/a b.pdf"))});
        data->setText(QStringLiteral("du texte"));
        QGuiApplication::clipboard()->setMimeData(data);

        QCOMPARE(Pasteboard::fileUrls(), (QList{QUrl::fromLocalFile(QStringLiteral("/home/moi/b.txt")),
                                                QUrl::fromLocalFile(QStringLiteral("/home/moi/a b.pdf"))}));
        QVERIFY(Pasteboard::image().isNull());
    }

    void image_readsACopiedPicture()
    {
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(QColor(20, 40, 200));
        QGuiApplication::clipboard()->setImage(picture);

        // QImage equality also compares formats, hence the conversion before the comparison.
        QCOMPARE(Pasteboard::image().convertToFormat(QImage::Format_ARGB32), picture);
        QVERIFY(Pasteboard::fileUrls().isEmpty());
    }

    void textOnly_givesNeitherFilesNorPicture()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("/home/moi/b.txt"));

        QVERIFY(Pasteboard::fileUrls().isEmpty());
        QVERIFY(Pasteboard::image().isNull());
    }
};

QTEST_MAIN(PasteboardTest)
#include "tst_pasteboard.moc"
