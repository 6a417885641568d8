#include "platform/Failure.h"
#include "support/PictureFiles.h"
#include "support/PreviewerHarness.h"
#include "support/Settled.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/FilePreviewPanel.h"
#include "views/detail/PicturePreview.h"
#include "views/detail/TextPreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(AttachmentPreviewWindow::Kind)

namespace {

const QByteArray json = R"({"clé": "valeur", "liste": [1, 2, 3]})"
                        "\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray program()
{
    QByteArray bytes("\x7f"
                     "ELF\x02\x01\x01",
                     7);
    bytes.append(4096, '\0');
    return bytes;
}

} // namespace

class AttachmentPreviewWindowTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_folder;
    std::optional<PreviewerHarness> m_harness;
    std::unique_ptr<AttachmentPreviewer> m_previewer;
    std::unique_ptr<AttachmentPreviewWindow> m_window;

    // Previews a file written with this name and content, and waits until the window shows it.
    bool preview(const QString &name, const QByteArray &content)
    {
        const QString path = m_folder->filePath(name);
        if (!writeFile(path, content))
            return false;
        Attachment file;
        file.id = name;
        file.filename = name;
        m_harness->backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(path));
        settle(m_previewer->preview(file)).result();
        return m_window->isVisible() && QTest::qWaitFor([this] { return !m_window->isDecoding(); }, 10'000);
    }

private Q_SLOTS:
    void init()
    {
        m_folder.emplace();
        m_harness.emplace();
        m_previewer = m_harness->makePreviewer();
        m_window = std::make_unique<AttachmentPreviewWindow>(*m_previewer);
    }

    void cleanup()
    {
        m_window.reset();
        m_previewer.reset();
        m_harness.reset();
    }

    void eachFileIsShownByWhatItHolds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<AttachmentPreviewWindow::Kind>("kind");

        QTest::newRow("picture") << QStringLiteral("capture.png") << PictureFiles::png(QSize(64, 48), Qt::red)
                                 << AttachmentPreviewWindow::Kind::picture;
        QTest::newRow("picture under another name")
            << QStringLiteral("capture") << PictureFiles::png(QSize(64, 48), Qt::red)
            << AttachmentPreviewWindow::Kind::picture;
        QTest::newRow("JSON") << QStringLiteral("données.json") << json
                              << AttachmentPreviewWindow::Kind::text;
        QTest::newRow("script, shown as text")
            << QStringLiteral("installer.sh") << QByteArray("#!/bin/sh\necho\n")
            << AttachmentPreviewWindow::Kind::text;
        QTest::newRow("program") << QStringLiteral("outil") << program()
                                 << AttachmentPreviewWindow::Kind::file;
        QTest::newRow("not really a picture") << QStringLiteral("photo.png") << QByteArray("pas une image")
                                              << AttachmentPreviewWindow::Kind::file;
    }

    void eachFileIsShownByWhatItHolds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(AttachmentPreviewWindow::Kind, kind);

        QVERIFY(preview(name, content));

        QCOMPARE(m_window->kind(), kind);
        QCOMPARE(m_window->windowTitle(), name);
    }

    void picture_fitsTheWindowAtItsOwnSize()
    {
        QVERIFY(preview(QStringLiteral("capture.png"), PictureFiles::png(QSize(640, 480), Qt::red)));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::picture);
        QCOMPARE(m_window->picture()->image().size(), QSize(640, 480));
        QCOMPARE(m_window->picture()->image().pixelColor(320, 240), QColor(Qt::red));
        QVERIFY(m_window->picture()->isFitting());
        QVERIFY(m_window->picture()->scale() <= 1.0);
    }

    // Decoded smaller as it is read: the picture held never exceeds the bound, whatever the file's
    // dimensions.
    void largePicture_isDecodedAtABoundedSize()
    {
        QVERIFY(preview(QStringLiteral("panorama.png"), PictureFiles::blankGreyPng(8000, 1000)));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::picture);
        QCOMPARE(m_window->picture()->image().size(), QSize(PicturePreview::largestSide, 512));
    }

    // 20000 × 20000 pixels would take 400 MB to decode: the window refuses it at once and says why.
    void hugePicture_isNotDecoded()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(preview(QStringLiteral("carte.png"), PictureFiles::blankGreyPng(20000, 20000)));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::file);
        QCOMPARE(m_window->panel()->name(), QStringLiteral("carte.png"));
        QCOMPARE(m_window->panel()->note(),
                 QStringLiteral(u"Cette image est trop grande pour être affichée ici."));
        QVERIFY(m_window->picture()->image().isNull());
        QVERIFY2(clock.elapsed() < 5000, "the picture was decoded instead of refused");
    }

    void text_isShownWholeInAFixedFont()
    {
        QVERIFY(preview(QStringLiteral("données.json"), json));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        QCOMPARE(m_window->text()->text(), QString::fromUtf8(json));
        QVERIFY(m_window->text()->note().isEmpty());
        const auto *editor = m_window->text()->findChild<QPlainTextEdit *>();
        QVERIFY(editor);
        QVERIFY(editor->isReadOnly());
        QVERIFY(QFontInfo(editor->font()).fixedPitch());
    }

    void longText_showsItsBeginningWithANote()
    {
        QByteArray log;
        const QByteArray line = "2025-03-01 08:00:00 INFO une ligne du journal, toujours la même\n";
        while (log.size() < 20'000'000)
            log += line;
        log.truncate(20'000'000);
        // A character cut in two by the limit is left out, not shown broken.
        log.replace(TextPreview::largestShown - 1, 2, "é");

        QVERIFY(preview(QStringLiteral("journal.log"), log));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        const QString shown = m_window->text()->text();
        QCOMPARE(shown.toUtf8().size(), TextPreview::largestShown - 1);
        QVERIFY(!shown.contains(QChar::ReplacementCharacter));
        QCOMPARE(m_window->text()->note(),
                 QStringLiteral(u"Seul le début du fichier est affiché : 1\u00a0Mo sur 20\u00a0Mo."));
    }

    // The file is read on a worker thread: the window waits for it, then shows its beginning.
    void text_isReadAwayFromTheWindow()
    {
        QByteArray log;
        const QByteArray line = "2025-03-01 08:00:00 INFO une autre ligne du journal\n";
        while (log.size() < 3'000'000)
            log += line;
        std::optional<bool> waitingAtOnce;
        std::optional<QString> shownAtOnce;
        connect(m_previewer.get(), &AttachmentPreviewer::urlChanged, this, [&] {
            if (waitingAtOnce || !m_previewer->url())
                return;
            waitingAtOnce = m_window->isDecoding();
            shownAtOnce = m_window->text()->text();
        });

        QVERIFY(preview(QStringLiteral("long.log"), log));

        QCOMPARE(waitingAtOnce, std::optional(true));
        QCOMPARE(shownAtOnce, std::optional(QString()));
        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        QCOMPARE(m_window->text()->text(), QString::fromUtf8(log.left(TextPreview::largestShown)));
        QVERIFY(!m_window->text()->note().isEmpty());
    }

    void otherFile_showsItsPanel()
    {
        QVERIFY(preview(QStringLiteral("outil"), program()));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::file);
        QCOMPARE(m_window->panel()->name(), QStringLiteral("outil"));
        QVERIFY(m_window->panel()->details().startsWith(QStringLiteral(u"4\u00a0Ko · ")));
        QVERIFY(m_window->panel()->note().isEmpty());
        QStringList buttons;
        for (const QPushButton *button : m_window->panel()->findChildren<QPushButton *>())
            buttons.append(button->text());
        QCOMPARE(buttons, (QStringList{QStringLiteral("Ouvrir"),
                                       QStringLiteral("Afficher dans le gestionnaire de fichiers")}));
    }

    // "Ouvrir" goes through the previewer's rule: a program is not started, the user is offered to save or
    // show it; the other button shows it in the file manager.
    void panelButtons_openSafelyAndReveal()
    {
        QVERIFY(preview(QStringLiteral("outil"), program()));
        const QList<QPushButton *> buttons = m_window->panel()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        const QString path = m_folder->filePath(QStringLiteral("outil"));

        m_harness->backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(path));
        buttons[0]->click();
        QTRY_COMPARE(m_harness->desktop.refusedNames, QStringList{QStringLiteral("outil")});
        QVERIFY(m_harness->desktop.opened.isEmpty());

        m_harness->backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(path));
        buttons[1]->click();
        QTRY_COMPARE(m_harness->desktop.revealed, QStringList{path});
    }

    void closingKeys_closeAndEndThePreview_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers();
        QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
        // The desktop's key that closes a window.
        QTest::newRow("Ctrl+W") << Qt::Key_W << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void closingKeys_closeAndEndThePreview()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QVERIFY(preview(QStringLiteral("données.json"), json));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : m_window.get(), key, modifiers);

        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_previewer->url(), std::nullopt);
    }

    void failedPreview_hidesTheWindow()
    {
        QVERIFY(preview(QStringLiteral("données.json"), json));
        m_harness->backend().willFail(QStringLiteral("download"), Cancelled());

        Attachment other;
        other.id = QStringLiteral("9");
        other.filename = QStringLiteral("autre.txt");
        settle(m_previewer->preview(other)).result();

        QVERIFY(!m_window->isVisible());
    }
};

QTEST_MAIN(AttachmentPreviewWindowTest)
#include "tst_attachmentpreviewwindow.moc"
