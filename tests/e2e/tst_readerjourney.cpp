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
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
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

    void saveDescription(const QString &added)
    {
        DescriptionSection *description = inspector()->description();
        QTRY_COMPARE_WITH_TIMEOUT(description->face(), DescriptionSection::Face::rendered, stepWithinMs);
        m_input.click(description->editButton());
        QTRY_VERIFY_WITH_TIMEOUT(description->editor()->hasFocus(), stepWithinMs);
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
        // Sent once the one before has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(composer->text().isEmpty(), stepWithinMs);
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
    }
    void editsWhileTheReaderReads()
    {
        QFETCH(QString, edit);
        QVERIFY(clickRow(m_input, root(), key));
        QTRY_VERIFY_WITH_TIMEOUT(inspector() && inspector()->body() == IssueDetailView::Body::content,
                                 stepWithinMs);
        QVERIFY(StoreHarness::waitUntilIdle(store(), std::chrono::milliseconds(stepWithinMs)));
        m_tracker.setLatency(latency);
        const int walksBefore = m_reader.walks();
        QStringList typed;
        for (int step = 1; step <= steps; ++step) {
            // Every letter of a command on the issue, were they to reach the issue instead of the field.
            const QString text = edit + u" lu, relu : jkcspail "_qs + QString::number(step);
            if (edit == u"description")
                saveDescription(u" "_qs + text);
            else if (edit == u"comments")
                sendComment(text);
            else
                m_input.press(step % 2 ? Qt::Key_J : Qt::Key_K);
            if (edit != u"moves")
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
