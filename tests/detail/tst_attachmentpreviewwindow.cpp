/*
 * Drives the preview window with real files: each test writes a file into a temporary folder, a
 * scripted backend hands its path over as the finished download, and the test then looks at the
 * kind, picture, text or panel the window settled on. Tests of the window go through preview(),
 * which returns once decoding has ended; long text may still be entering the editor by then, so
 * those tests poll for it. Event loop turns are timed by a zero-interval timer started when the
 * window begins to wait for its text. The line-cutting test calls TextPreview::read directly, with
 * no wait.
 */
#include "platform/Failure.h"
#include "support/EvenAdvances.h"
#include "support/PictureFiles.h"
#include "support/PreviewerHarness.h"
#include "support/Settled.h"
#include "support/TimeBudget.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/FilePreviewPanel.h"
#include "views/detail/PicturePreview.h"
#include "views/detail/TextPreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <time.h>

// Lets the kind be a column of a data table: addColumn and QFETCH carry their values through Qt's
// metatype system.
Q_DECLARE_METATYPE(AttachmentPreviewWindow::Kind)

namespace {

// The é takes two bytes, so a byte count and a character count of this text differ. The line feed
// stands in an ordinary literal because a raw one would keep the backslash and the n.
const QByteArray json = R"({"clé": "valeur", "liste": [1, 2, 3]})"
                        "\n";

// A short write counts as a failure. The file is closed, and so flushed, when it goes out of
// scope, which lets a reader open the path as soon as this returns.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray program()
{
    // The first literal ends after \x7f because the hexadecimal escape would otherwise take the E
    // that follows as another digit. The length is given explicitly: 7 bytes, the start of an ELF
    // header.
    QByteArray bytes("\x7f"
                     "ELF\x02\x01\x01",
                     7);
    // The zeros bring the content to 4103 bytes, which the panel test expects to read as 4 Ko.
    bytes.append(4096, '\0');
    return bytes;
}

// The main thread's own processor time, so that other processes on a busy machine do not count.
qint64 threadMilliseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The seconds are widened before the multiplication, and the division drops the rest: 2 s and
    // 1,999,999 ns give 2001.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The longest turn of the event loop while it runs, in the main thread's processor time.
class LongestTurn
{
public:
    // A timer of interval 0 fires once the pending events are handled, so the processor time
    // between two timeouts is the cost of one turn. Readings of 100, 103 and 140 ms give turns of
    // 3 and 37, and the longest is 37.
    LongestTurn()
    {
        m_turns.setTimerType(Qt::PreciseTimer);
        // The lambda holds this pointer, so the object must stay where it was built. The
        // connection ends with m_turns, a member, and so cannot outlive what it captures.
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            const qint64 now = threadMilliseconds();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        // Read before the timer starts: from a start of 0, the first turn would be charged with
        // all the time the thread has used so far.
        m_last = threadMilliseconds();
        m_turns.start(0);
    }

    // Covers finished turns; work done since the last timeout is not in it until the timer fires
    // again.
    qint64 longest() const { return m_longest; }

private:
    QTimer m_turns;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

// QtTest calls init and cleanup around every test and every row of a data table, so no row sees
// the window, answers or requests of the one before.
class AttachmentPreviewWindowTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_folder;
    // The members stand in the order they depend on one another, so their implicit destruction
    // also runs from the window back to the folder.
    std::optional<PreviewerHarness> m_harness;
    std::unique_ptr<AttachmentPreviewer> m_previewer;
    std::unique_ptr<AttachmentPreviewWindow> m_window;

    // Previews a file written with this name and content, and waits until the window shows it.
    bool preview(const QString &name, const QByteArray &content)
    {
        const QString path = m_folder->filePath(name);
        if (!writeFile(path, content))
            return false;
        // The name serves as the id too, which is enough while a test previews one file at a time.
        Attachment file;
        file.id = name;
        file.filename = name;
        // Set before the preview is asked for, so that the download finds its answer waiting.
        m_harness->backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(path));
        settle(m_previewer->preview(file)).result();
        // The preview's own task can finish while a worker is still reading the file, hence the
        // second wait, of at most 10 s. A window that is not visible fails at once, without that
        // wait.
        return m_window->isVisible() && QTest::qWaitFor([this] { return !m_window->isDecoding(); }, 10'000);
    }

private Q_SLOTS:
    void init()
    {
        // cleanup leaves the folder alone, so the previous one is destroyed here, its files with
        // it, before the new one is made.
        m_folder.emplace();
        m_harness.emplace();
        m_previewer = m_harness->makePreviewer();
        // Comes last because it is built on the previewer, which the harness has just made.
        m_window = std::make_unique<AttachmentPreviewWindow>(*m_previewer);
    }

    void cleanup()
    {
        // Reverse order of init: the window goes while its previewer exists, and the previewer
        // while its harness does.
        m_window.reset();
        m_previewer.reset();
        m_harness.reset();
    }

    // Names and contents disagree on purpose in some rows: a picture without an extension is still
    // a picture, and a script is text in spite of what it could do.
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
        // The bytes are plain text, yet the expected kind is file: under a picture's name, content
        // that does not decode goes to the panel and not to the text view.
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
        // 640 × 480 must come through at full size, not reduced by the bound that applies to large
        // pictures.
        QCOMPARE(m_window->picture()->image().size(), QSize(640, 480));
        QCOMPARE(m_window->picture()->image().pixelColor(320, 240), QColor(Qt::red));
        QVERIFY(m_window->picture()->isFitting());
        // Fitting may shrink a picture on a small screen but must not enlarge one that has room to
        // spare.
        QVERIFY(m_window->picture()->scale() <= 1.0);
    }

    // A picture larger than its screen allows opens in a window wholly on that screen (this test runs again
    // on a small screen), its size within a share of the room.
    void aLargePicturesWindowFitsItsScreen()
    {
        QVERIFY(preview(QStringLiteral("capture.png"), PictureFiles::png(QSize(1200, 760), Qt::red)));

        // The available geometry leaves out the desktop's own panels, so the window must not lie
        // under them.
        const QRect room = m_window->screen()->availableGeometry();
        // The extra pixel allows for rounding: in a room 1366 wide the share is 1161.1, so 1162
        // passes and 1163 does not.
        QVERIFY(m_window->width() <= room.width() * 0.85 + 1);
        QVERIFY(m_window->height() <= room.height() * 0.85 + 1);
        // Unlike the two sizes above, this includes the title bar and borders and also checks the
        // position. The message prints the frame, since a failure depends on the screen in use.
        QVERIFY2(room.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(m_window->frameGeometry().x())
                                .arg(m_window->frameGeometry().y())
                                .arg(m_window->frameGeometry().width())
                                .arg(m_window->frameGeometry().height())));
    }

    // Decoded smaller as it is read: the picture held never exceeds the bound, whatever the file's
    // dimensions.
    void largePicture_isDecodedAtABoundedSize()
    {
        QVERIFY(preview(QStringLiteral("panorama.png"), PictureFiles::blankGreyPng(8000, 1000)));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::picture);
        // The 8:1 shape is kept: with a longest side of 4096, the height is 1000 × 4096 / 8000 =
        // 512.
        QCOMPARE(m_window->picture()->image().size(), QSize(PicturePreview::largestSide, 512));
    }

    // 20000 × 20000 pixels would take 400 MB to decode: the window refuses it at once and says why.
    void hugePicture_isNotDecoded()
    {
        // Started before the file is even made, so the bound further down covers making it,
        // fetching it and refusing it.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(preview(QStringLiteral("carte.png"), PictureFiles::blankGreyPng(20000, 20000)));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::file);
        QCOMPARE(m_window->panel()->name(), QStringLiteral("carte.png"));
        QCOMPARE(m_window->panel()->note(),
                 QStringLiteral(u"Cette image est trop grande pour être affichée ici."));
        // The kind alone would not show that nothing was decoded; a null image does.
        QVERIFY(m_window->picture()->image().isNull());
        QVERIFY2(clock.elapsed() < 5000, "the picture was decoded instead of refused");
    }

    void text_isShownWholeInAFixedFont()
    {
        QVERIFY(preview(QStringLiteral("données.json"), json));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        // Compares the whole text, the accented letter and the final line feed included.
        QCOMPARE(m_window->text()->text(), QString::fromUtf8(json));
        // An empty note means that nothing was left out.
        QVERIFY(m_window->text()->note().isEmpty());
        const auto *editor = m_window->text()->findChild<QPlainTextEdit *>();
        QVERIFY(editor);
        QVERIFY(editor->isReadOnly());
        QVERIFY(drawsEvenAdvances(editor->font()));
    }

    void longText_showsItsBeginningWithANote()
    {
        QByteArray log;
        const QByteArray line = "2025-03-01 08:00:00 INFO une ligne du journal, toujours la même\n";
        while (log.size() < 20'000'000)
            log += line;
        // Cut to exactly 20,000,000 bytes so that the note reads 20 Mo. The replacement that
        // follows swaps two bytes for the two of é and keeps that size, with the first byte inside
        // the limit and the second just past it.
        log.truncate(20'000'000);
        // A character cut in two by the limit is left out, not shown broken.
        log.replace(TextPreview::largestShown - 1, 2, "é");

        QVERIFY(preview(QStringLiteral("journal.log"), log));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        // The editor takes the text in slices over several turns.
        QTRY_COMPARE(m_window->text()->text().toUtf8().size(), TextPreview::largestShown - 1);
        // Read after the poll above, once the last slice is in. A replacement character here would
        // mean that half of the é had been decoded.
        const QString shown = m_window->text()->text();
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
        // Optionals tell "never sampled" from "sampled as false" or "sampled as empty".
        std::optional<bool> waitingAtOnce;
        std::optional<QString> shownAtOnce;
        // Qt calls directly connected slots in the order they were connected, so whatever the
        // window connected while being built in init has run before this samples it.
        connect(m_previewer.get(), &AttachmentPreviewer::urlChanged, this, [&] {
            // Keeps the first sample taken with an address present; a change that clears the
            // address is passed over.
            if (waitingAtOnce || !m_previewer->url())
                return;
            waitingAtOnce = m_window->isDecoding();
            shownAtOnce = m_window->text()->text();
        });

        QVERIFY(preview(QStringLiteral("long.log"), log));

        QCOMPARE(waitingAtOnce, std::optional(true));
        QCOMPARE(shownAtOnce, std::optional(QString()));
        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        // The log is plain ASCII, so a cut at any byte leaves whole characters and left() gives
        // the exact text expected.
        QTRY_COMPARE(m_window->text()->text(), QString::fromUtf8(log.left(TextPreview::largestShown)));
        QVERIFY(!m_window->text()->note().isEmpty());
    }

    // What a hostile or broken file holds is bounded before the editor lays it out, and the window answers
    // while it shows it: no turn of the event loop is long, when the text is shown nor when it is scrolled
    // to its far corner.
    void hostileText_isBoundedAndShownWithoutFreezing_data()
    {
        // The no-break spaces are part of the expected wording; ordinary ones would make the
        // comparison fail.
        const QString cutNote =
            QStringLiteral(u"Les lignes de plus de 2\u00a0000\u00a0caractères sont coupées.");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("note");

        // Four characters a word: 250,000 repeats make the million, and the 500 kept make the 2000
        // characters of one shown line.
        const QByteArray word = "mot ";
        QTest::newRow("one line of a million characters")
            << word.repeated(250'000) << QString::fromLatin1(word.repeated(500)) << cutNote;
        // Each line is cut to 2000 characters, and its CR LF comes out as a single line feed.
        const QByteArray wide = QByteArray(9000, 'x') + "\r\n";
        QTest::newRow("wide lines, CR LF")
            << wide.repeated(100) << (QString(2000, u'x') + u'\n').repeated(100) << cutNote;
        // A combining acute accent, two bytes in UTF-8. Of each pile 30 marks are kept, and the
        // empty note expected shows that dropping the others is not announced.
        const QString acute(QChar(0x0301));
        QTest::newRow("a letter carrying half a million marks")
            << (u"e"_qs + acute.repeated(500'000)).toUtf8() << u"e"_qs + acute.repeated(30) << QString();
        QTest::newRow("lines of letters carrying marks")
            << (u"e"_qs + acute.repeated(400) + u'\n').repeated(1000).toUtf8()
            << (u"e"_qs + acute.repeated(30) + u'\n').repeated(1000) << QString();
        // One number a line, from 0 to 444,444, which passes three million bytes by 5. No line is
        // wide here: the load is in their number.
        QByteArray log;
        for (int i = 0; log.size() < 3'000'000; ++i)
            log += QByteArray::number(i) + '\n';
        // The editor's cost is mostly by line.
        QTest::newRow("three megabytes of short lines")
            << log << QString::fromLatin1(log.left(TextPreview::largestShown))
            << QStringLiteral(u"Seul le début du fichier est affiché : 1\u00a0Mo sur 3\u00a0Mo.");
    }

    void hostileText_isBoundedAndShownWithoutFreezing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        QFETCH(QString, note);
        // Empty until the window has an address, so that neither writing the file nor the download
        // is measured.
        std::optional<LongestTurn> turns;
        // From the moment the window waits for the text: what is measured is the window showing it.
        connect(m_previewer.get(), &AttachmentPreviewer::urlChanged, this, [&] {
            if (!turns && m_previewer->url())
                turns.emplace();
        });

        QVERIFY(preview(QStringLiteral("hostile.txt"), content));
        const auto *editor = m_window->text()->findChild<QPlainTextEdit *>();
        QVERIFY(editor);
        // Counted without copying the text out, which would be a long turn of the test's own: one more for
        // the end of the last line.
        QTRY_COMPARE(editor->document()->characterCount(), shown.size() + 1);
        // Each scroll is followed by a wait that runs the event loop, since a turn is recorded
        // when the timer fires, and that needs the loop.
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
        QTest::qWait(100);
        editor->horizontalScrollBar()->setValue(editor->horizontalScrollBar()->maximum());
        QTest::qWait(200);
        // Fails if no address ever came, in which case nothing was measured.
        QVERIFY(turns);
        const qint64 longest = turns->longest();

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::text);
        QCOMPARE(m_window->text()->text(), shown);
        QCOMPARE(m_window->text()->note(), note);
        // A frame's 50 ms in a release build. Unbounded, these files take seconds.
        const qint64 budget = TimeBudget::ms(100);
        QVERIFY2(longest < budget, qPrintable(QString::number(longest) + u" ms"_qs));
    }

    // Lines are cut where the editor starts a new one, a character is never split, and the marks piled on a
    // letter are bounded first.
    void read_cutsLongLines_data()
    {
        // The rows are built from the constants and not from their values, so they still test the
        // edges if a bound changes.
        const qsizetype longest = TextPreview::longestLineShown;
        const QString x(QChar(u'x'));
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        // The line break does not count towards the length: exactly the longest line, then a
        // break, is left whole.
        QTest::newRow("at the bound")
            << x.repeated(longest) + u"\ny"_qs << x.repeated(longest) + u"\ny"_qs << false;
        // The emoji takes two UTF-16 units. One place is left, so it is dropped whole, the y after
        // it goes too, and the line ends one unit short of the bound.
        QTest::newRow("a character across the cut")
            << x.repeated(longest - 1) + u"😀y\nz"_qs << x.repeated(longest - 1) + u"\nz"_qs << true;
        QTest::newRow("lone CR ends a line") << (x.repeated(longest + 5) + u'\r').repeated(2)
                                             << (x.repeated(longest) + u'\r').repeated(2) << true;
        QTest::newRow("paragraph separator ends a line")
            << x.repeated(longest + 5) + QChar(0x2029) + u"y"_qs
            << x.repeated(longest) + QChar(0x2029) + u"y"_qs << true;
        // The separator counts as a character of its line: (longest − 5) + 1 + 4 reaches the
        // bound, so 4 of the 10 letters after it remain.
        QTest::newRow("line separator does not")
            << x.repeated(longest - 5) + QChar(0x2028) + x.repeated(10)
            << x.repeated(longest - 5) + QChar(0x2028) + x.repeated(4) << true;
        // Counted raw, the line is longest + 4 units and would be cut. With the marks bounded
        // first it is far shorter, so "fin" survives and cut stays false.
        QTest::newRow("marks bounded before counting")
            << u"e"_qs + QString(QChar(0x0301)).repeated(longest) + u"fin"_qs
            << u"e"_qs + QString(QChar(0x0301)).repeated(TextPreview::mostCombiningMarks) + u"fin"_qs
            << false;
    }

    void read_cutsLongLines()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        const QString path = m_folder->filePath(QStringLiteral("lignes.txt"));
        QVERIFY(writeFile(path, content.toUtf8()));

        const TextPreview::Excerpt excerpt = TextPreview::read(path);

        QVERIFY(excerpt.readable);
        QCOMPARE(excerpt.text, shown);
        QCOMPARE(excerpt.linesCut, cut);
        // These files are small, so a cut line is the one thing that can call for a note.
        QCOMPARE(TextPreview::truncationNote(excerpt).isEmpty(), !cut);
    }

    void otherFile_showsItsPanel()
    {
        QVERIFY(preview(QStringLiteral("outil"), program()));

        QCOMPARE(m_window->kind(), AttachmentPreviewWindow::Kind::file);
        QCOMPARE(m_window->panel()->name(), QStringLiteral("outil"));
        // 4103 bytes read as 4 Ko. What follows the dot is left unchecked.
        QVERIFY(m_window->panel()->details().startsWith(QStringLiteral(u"4\u00a0Ko · ")));
        QVERIFY(m_window->panel()->note().isEmpty());
        QStringList buttons;
        // findChildren returns the buttons in the order they were added to their parent, which the
        // comparison and the indices of the next test rely on.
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
        // Checked before indexing, so a missing button fails the test instead of reading past the
        // list.
        QCOMPARE(buttons.size(), 2);
        const QString path = m_folder->filePath(QStringLiteral("outil"));

        // Scripted before the click, so that a fetch started by the button finds its answer.
        m_harness->backend().willAnswer(QStringLiteral("download"), QUrl::fromLocalFile(path));
        buttons[0]->click();
        QTRY_COMPARE(m_harness->desktop.refusedNames, QStringList{QStringLiteral("outil")});
        // Being refused is not enough: nothing may have been handed to the desktop either.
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
        // Focus and shortcuts depend on the active window, so the key must wait until this one is.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // The key goes where a user's would, to the focused child if there is one. Sent straight
        // to the window, it would miss a child that keeps Space or Escape for itself.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : m_window.get(), key, modifiers);

        QVERIFY(!m_window->isVisible());
        // Hiding the window is half of it: the previewer must also have let go of the file.
        QCOMPARE(m_previewer->url(), std::nullopt);
    }

    void failedPreview_hidesTheWindow()
    {
        // A first preview has to succeed, or the window would be hidden from the start and the
        // last check would prove nothing.
        QVERIFY(preview(QStringLiteral("données.json"), json));
        m_harness->backend().willFail(QStringLiteral("download"), Cancelled());

        Attachment other;
        other.id = QStringLiteral("9");
        other.filename = QStringLiteral("autre.txt");
        // Called on the previewer directly because the preview() helper scripts a successful
        // answer and expects a visible window.
        settle(m_previewer->preview(other)).result();

        QVERIFY(!m_window->isVisible());
    }
};

// Supplies main with a QApplication. The .moc is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(AttachmentPreviewWindowTest)
#include "tst_attachmentpreviewwindow.moc"
