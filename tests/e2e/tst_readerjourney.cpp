#include "app/DesktopApplication.h"
#include "store/AppStore.h"
#include "support/AccessibilityReader.h"
#include "support/AppUnderTest.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace JourneySteps;

namespace {

const QString key = u"P0-1"_qs;
// A screen reader walks the whole tree about this often.
constexpr int readerPauseMs = 400;
// The site takes its time to answer each write, as a busy one does: its answer changes the window again
// while the next edit is made.
constexpr std::chrono::milliseconds latency(4000);
// A description of every kind of block: its reading view is made of views inside views (a list holding code,
// a table, a panel, a section that folds) and of links that take the keyboard. Every save and every answer of
// the site makes them again while the reader walks them.
const char *const richDescription =
    R"({"type": "doc", "version": 1, "content": [)"
    R"({"type": "heading", "attrs": {"level": 2}, "content": [{"type": "text", "text": "Contexte"}]},)"
    R"({"type": "paragraph", "content": [{"type": "text", "text": "Voir "},)"
    R"({"type": "text", "text": "la page", "marks": [{"type": "link", "attrs": {"href": "https://example.com/a"}}]},)"
    R"({"type": "text", "text": " avant tout."}]},)"
    R"({"type": "bulletList", "content": [)"
    R"({"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "un"}]},)"
    R"({"type": "codeBlock", "content": [{"type": "text", "text": "appel();"}]}]},)"
    R"({"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "deux"}]}]}]},)"
    R"({"type": "blockquote", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "citation"}]}]},)"
    R"({"type": "panel", "attrs": {"panelType": "info"}, "content": [)"
    R"({"type": "paragraph", "content": [{"type": "text", "text": "panneau"}]}]},)"
    R"({"type": "table", "content": [)"
    R"({"type": "tableRow", "content": [)"
    R"({"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "A"}]}]},)"
    R"({"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "B"}]}]}]},)"
    R"({"type": "tableRow", "content": [)"
    R"({"type": "tableCell", "content": [{"type": "codeBlock", "content": [{"type": "text", "text": "x"}]}]},)"
    R"({"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "y"}]}]}]}]},)"
    R"({"type": "expand", "attrs": {"title": "Plus"}, "content": [)"
    R"({"type": "paragraph", "content": [{"type": "text", "text": "replié"}]}]},)"
    R"({"type": "rule"},)"
    R"({"type": "paragraph", "content": [{"type": "text", "text": "Fin."}]}]})";
// Each step leaves the reader time to read what changed.
constexpr int betweenStepsMs = 1000;
constexpr int steps = 3;
// Generous: the reader slows the window down, the sanitizers more; they tell a step done from one lost.
constexpr int stepWithinMs = 20'000;

} // namespace

// A screen reader reads the window again and again while the user edits: the description saved several
// times, comments sent, the detail moved from issue to issue with j and k. The views the window replaces
// meanwhile never leave the reader a part that is gone or half made. Every step is a key or a click the X
// server makes; the reader is a real client of the desktop's accessibility bus.
class ReaderJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    FakeTracker m_tracker;
    AccessibilityReader m_reader;
    std::unique_ptr<AppUnderTest> m_app;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }
    IssueDetailView *inspector() { return shownDetail(root(), key); }

    // Runs the window's event loop for the time, or until the condition holds: the reader's questions are
    // answered as soon as they come, as in the program (a test's usual wait sleeps between turns).
    static bool turn(int ms, const std::function<bool()> &until = {})
    {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (until && until())
                loop.quit();
        });
        check.start(20);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return !until || until();
    }

    // Waits for the reader to have begun and ended a whole walk from now.
    bool readAgain()
    {
        const int from = m_reader.walks();
        return turn(60'000, [this, from] { return m_reader.walks() >= from + 2; });
    }

    // What a reader that caches the tree holds of the detail's scroll area: where it is and how many children
    // it had when read. Its scroll bar comes and goes with what the detail shows.
    struct ReadArea
    {
        QString path;
        int count = -1;
    };
    ReadArea readDetailArea()
    {
        // The inspector's detail, whichever issue j and k took it to.
        QScrollArea *scroll = nullptr;
        for (IssueDetailView *detail : root()->findChildren<IssueDetailView *>())
            if (detail->isVisible())
                scroll = detail->findChild<QScrollArea *>(u"detailScroll"_qs);
        if (!scroll)
            return {};
        const QString path = AccessibilityReader::pathOf(scroll);
        return {path, m_reader.childCount(path)};
    }

    void saveDescription(const QString &added, ReadArea *readWhileOpen)
    {
        DescriptionSection *description = inspector()->description();
        QTRY_COMPARE_WITH_TIMEOUT(description->face(), DescriptionSection::Face::rendered, stepWithinMs);
        m_input.click(description->editButton());
        QTRY_VERIFY_WITH_TIMEOUT(description->editor()->hasFocus(), stepWithinMs);
        // The open editor lengthens the detail: read now, its last child may be gone once the editor closes.
        *readWhileOpen = readDetailArea();
        m_input.press(Qt::CTRL | Qt::Key_End);
        // Saved at once, as a quick hand does: while a reader listens to the keyboard, the typed keys wait
        // for the accessibility bus and reach the field before the save all the same.
        m_input.typeThenPress(added, Qt::CTRL | Qt::Key_S);
        QTRY_COMPARE_WITH_TIMEOUT(description->face(), DescriptionSection::Face::rendered, stepWithinMs);
    }

    void sendComment(const QString &text)
    {
        CommentComposer *composer = inspector()->composer();
        m_input.click(composer->editor());
        QTRY_VERIFY_WITH_TIMEOUT(composer->editor()->hasFocus(), stepWithinMs);
        m_input.typeThenPress(text, Qt::CTRL | Qt::Key_Return);
        // Posted, then taken out of the field. The field is empty until the held keys reach it, so it alone
        // would not say the comment went: the next one would be typed while this one is on its way.
        QTRY_VERIFY2_WITH_TIMEOUT(onTheSite().contains(text), qPrintable(composer->text()), stepWithinMs);
        QTRY_VERIFY2_WITH_TIMEOUT(composer->text().isEmpty(), qPrintable(composer->text()), stepWithinMs);
    }

    // What the site holds of the issue: its fields and comments, as text.
    QString onTheSite()
    {
        QString held;
        for (const QJsonObject &issue : m_tracker.state().issues) {
            if (issue.value(u"key"_qs).toString() == key)
                held += QString::fromUtf8(QJsonDocument(issue.value(u"fields"_qs).toObject()).toJson());
        }
        for (const QJsonArray &comments : std::as_const(m_tracker.state().comments))
            held += QString::fromUtf8(QJsonDocument(comments).toJson());
        return held;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AccessibilityReader::setAlwaysOn();
        QVERIFY2(m_reader.startBus(), qPrintable(m_reader.error()));
        QVERIFY(prepareTrackerJourney(m_input, m_tracker));
        const QJsonObject description = QJsonDocument::fromJson(richDescription).object();
        QVERIFY(!description.isEmpty());
        for (QJsonObject &issue : m_tracker.state().issues) {
            if (issue.value(u"key"_qs).toString() != key)
                continue;
            QJsonObject fields = issue.value(u"fields"_qs).toObject();
            fields.insert(u"description"_qs, description);
            issue.insert(u"fields"_qs, fields);
        }
        m_app = std::make_unique<AppUnderTest>();
        QVERIFY(m_app->start());
        QVERIFY(typeSignIn(m_input, root(), m_tracker.site().toString(QUrl::FullyEncoded), u"anne@acme.fr"_qs,
                           u"jeton-secret"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(store().phase(), AppStore::Phase::ready, 10'000);
        QTRY_VERIFY(issueRows(root()) && rowCentre(root(), key) != QPoint());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        m_reader.startReading(readerPauseMs);
        // The reader finds the window: its issues are read.
        QVERIFY(readAgain());
        QVERIFY2(m_reader.lastReadHolds(u"P0-1"_qs), qPrintable(QString::number(m_reader.objectsLastRead())));
    }

    void cleanup()
    {
        m_tracker.setLatency(std::chrono::milliseconds(0));
        QVERIFY(StoreHarness::waitUntilIdle(store(), std::chrono::seconds(30)));
    }

    void editsWhileTheReaderReads_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("description saved several times") << u"description"_qs;
        QTest::newRow("comments sent") << u"comments"_qs;
        QTest::newRow("j and k") << u"moves"_qs;
        QTest::newRow("files uploaded") << u"files"_qs;
    }
    void editsWhileTheReaderReads()
    {
        QFETCH(QString, edit);
        QVERIFY(clickRow(m_input, root(), key));
        QTRY_VERIFY_WITH_TIMEOUT(inspector() && inspector()->body() == IssueDetailView::Body::content,
                                 stepWithinMs);
        QVERIFY(StoreHarness::waitUntilIdle(store(), std::chrono::milliseconds(stepWithinMs)));
        // A file is sent at once: the site's time to answer is that of the other rows' writes.
        if (edit != u"files")
            m_tracker.setLatency(latency);
        const int walksBefore = m_reader.walks();
        QStringList typed;
        QTemporaryDir files;
        QVERIFY(files.isValid());
        for (int step = 1; step <= steps; ++step) {
            // Every letter of a command on the issue, were they to reach the issue instead of the field.
            const QString text = edit + u" lu, relu : jkcspail "_qs + QString::number(step);
            // The reader reads the detail's scroll area before the step, and asks for the last child it
            // counted after it, whatever the step made of the area.
            ReadArea read = readDetailArea();
            if (edit == u"description") {
                saveDescription(u" "_qs + text, &read);
            } else if (edit == u"comments") {
                sendComment(text);
            } else if (edit == u"files") {
                const QString file = files.filePath(u"note-%1.txt"_qs.arg(step));
                QFile note(file);
                QVERIFY(note.open(QIODevice::WriteOnly) && note.write(text.toUtf8()) > 0);
                note.close();
                QCOMPARE(QCoro::waitFor(store().uploadAttachments({QUrl::fromLocalFile(file)}, key)).size(),
                         1);
            } else {
                m_input.press(step % 2 ? Qt::Key_J : Qt::Key_K);
            }
            QVERIFY2(read.count >= 1, qPrintable(read.path));
            QVERIFY(m_reader.askChild(read.path, read.count - 1));
            if (edit == u"description" || edit == u"comments")
                typed.append(text);
            turn(betweenStepsMs);
        }
        QVERIFY(StoreHarness::waitUntilIdle(store(), std::chrono::seconds(30)));
        // Every text reached the site whole, and no typed letter acted on the issue or opened anything.
        const QString site = onTheSite();
        for (const QString &text : std::as_const(typed))
            QVERIFY2(site.contains(text), qPrintable(text));
        QVERIFY(QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr);
        QVERIFY(readAgain());
        // The reader read along, into the detail's description, and read the window as it ended.
        QVERIFY2(m_reader.walks() >= walksBefore + steps,
                 qPrintable(QString::number(m_reader.walks() - walksBefore)));
        QVERIFY(m_reader.lastReadHolds(u"Modifier"_qs) ||
                m_reader.lastReadHolds(u"Ajouter une description"_qs));
    }
};

int main(int argc, char *argv[])
{
    // The program's own application, which keeps a shortcut behind the keys a reader holds.
    DesktopApplication app(argc, argv);
    ReaderJourneyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_readerjourney.moc"
