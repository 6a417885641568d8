#include "support/AccessibilityQuestioner.h"
#include "support/AccessibilityReader.h"
#include "support/FakeTracker.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/RunningProgram.h"
#include "support/SavedSignIn.h"

#include <QDBusVariant>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Object = AccessibilityQuestioner::Object;

// Generous bounds: they tell a program that answers from one that does not.
constexpr int settlesWithinMs = 30'000;
constexpr int endsWithinMs = 20'000;
constexpr int deadlineMs = 10'000;
// A question that holds the window longer than this is a fault; the bound leaves room for a loaded machine
// and the sanitizers, far below what a loop or a frozen window takes.
constexpr int slowMs = 2000;
// A word no issue, command or setting holds.
const QString nothingFound = u"zqxwv"_qs;
const QString table = u"org.a11y.atspi.Table"_qs;
const QString text = u"org.a11y.atspi.Text"_qs;

bool listed(const FakeTracker &tracker)
{
    return std::any_of(
        tracker.requests().cbegin(), tracker.requests().cend(),
        [](const RecordedRequest &request) { return request.path == u"rest/api/3/search/jql"_qs; });
}

int countOf(const QVariant &property)
{
    return property.value<QDBusVariant>().variant().toInt();
}

QString firstText(const AccessibilityQuestioner::Answer &answer)
{
    return answer.reply.arguments().isEmpty() ? QString() : answer.reply.arguments().constFirst().toString();
}

// Two objects of each kind — role and interfaces — in the order of the walk, with the last of each kind:
// answers come from one accessible interface a kind, and the first and last of a list's rows stand for the
// rows between them; so many fewer questions keep the journey short under the sanitizers.
QList<Object> representatives(const QList<Object> &objects)
{
    QHash<QString, QList<qsizetype>> ofKind;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        const Object &object = objects.at(index);
        ofKind[QString::number(object.role) + object.interfaces.join(u',')].append(index);
    }
    QList<qsizetype> chosen;
    for (const QList<qsizetype> &kind : std::as_const(ofKind)) {
        chosen.append(kind.mid(0, 2));
        if (kind.size() > 2)
            chosen.append(kind.last());
    }
    std::sort(chosen.begin(), chosen.end());
    QList<Object> kept;
    for (qsizetype index : std::as_const(chosen))
        kept.append(objects.at(index));
    return kept;
}

// A step of the user's, and the one that undoes it.
struct Change
{
    std::function<bool(RealInput &)> make;
    std::function<bool(RealInput &)> undo;
};

bool typeInFilter(RealInput &input, const QString &typed)
{
    input.press(Qt::ControlModifier | Qt::Key_F);
    QTest::qWait(300);
    input.type(typed);
    QTest::qWait(500);
    return true;
}

bool emptyFieldAndLeave(RealInput &input)
{
    input.press(Qt::ControlModifier | Qt::Key_A);
    input.press(Qt::Key_Backspace);
    input.press(Qt::Key_Escape);
    QTest::qWait(500);
    return true;
}

// Opens a window with the key; true once it holds the keyboard.
bool opensWindow(RealInput &input, QKeyCombination key)
{
    const QString before = input.focusedWindowTitle();
    input.press(key);
    const bool opened =
        QTest::qWaitFor([&] { return input.focusedWindowTitle() != before; }, settlesWithinMs);
    if (!opened)
        qWarning() << "still in" << before << input.shownWindowTitles();
    return opened;
}

// Closes the window with the key; true once the keyboard is back in another.
bool closesWindow(RealInput &input, QKeyCombination key)
{
    const QString before = input.focusedWindowTitle();
    input.press(key);
    // The keyboard goes back to the main window.
    const bool back = QTest::qWaitFor(
        [&] {
            const QString now = input.focusedWindowTitle();
            return !now.isEmpty() && now != before;
        },
        settlesWithinMs);
    QTest::qWait(500);
    return back;
}

} // namespace

// A client of the desktop's accessibility bus asks the real program, as a screen reader may, every question
// the toolkit's bridge answers, of every object of its windows, with arguments at the edges, before and after
// what it reads changes: each is answered at once, and the program, still alive, ends well at Ctrl+Q.
class QuestionJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    FakeTracker m_tracker;
    AccessibilityReader m_bus;
    QTemporaryDir m_folder;
    std::unique_ptr<SavedSignIn> m_signIn;
    std::unique_ptr<RunningProgram> m_program;
    std::unique_ptr<AccessibilityQuestioner> m_client;

    void verifyAnswered(const QString &path, const QString &interface, const QString &method,
                        const QVariantList &arguments, AccessibilityQuestioner::Answer *kept = nullptr)
    {
        const AccessibilityQuestioner::Answer answer =
            m_client->ask(path, interface, method, arguments, deadlineMs);
        const QByteArray asked = (method + u" — "_qs + answer.reply.errorMessage()).toUtf8();
        QVERIFY2(answer.reply.type() == QDBusMessage::ReplyMessage, asked.constData());
        QVERIFY2(answer.tookMs < slowMs, asked.constData());
        if (kept)
            *kept = answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_input.isAvailable());
        QVERIFY2(m_bus.startBus(), qPrintable(m_bus.error()));
        QVERIFY(m_tracker.start());
        TrackerSite::fill(m_tracker);
        m_signIn = std::make_unique<SavedSignIn>(m_folder, m_tracker.site().toString(QUrl::FullyEncoded));
        QVERIFY(m_signIn->saved());
        QProcessEnvironment extra;
        extra.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_qs, u"1"_qs);
        m_program = std::make_unique<RunningProgram>(m_folder, extra);
        QVERIFY(m_program->started());
        QVERIFY(QTest::qWaitFor([this] { return listed(m_tracker); }, settlesWithinMs));
        m_client = std::make_unique<AccessibilityQuestioner>(m_bus.address());
        QVERIFY(m_client->findApplication(u"Kestrelux"_qs, settlesWithinMs));
        QTest::qWait(1500);
    }

    // A reader reads how many rows the issue list has; the user types in « Filtrer » a word no issue holds;
    // the reader asks about the last row it counted: each question is answered, the row is not there.
    void aRowAskedOnceTheListEmptied_isNotThere()
    {
        // The reader has read every list's rows.
        QHash<QString, int> rowsRead;
        for (const Object &object : m_client->objectsOfTheActiveWindow()) {
            if (object.role == AccessibilityQuestioner::roleList && object.offers(table))
                rowsRead.insert(object.path, countOf(m_client->property(object.path, table, u"NRows"_qs)));
        }
        QVERIFY(!rowsRead.isEmpty());
        QVERIFY(typeInFilter(m_input, nothingFound));
        // The issue list is the one that lost rows.
        QString list;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (auto read = rowsRead.cbegin(); read != rowsRead.cend() && list.isEmpty(); ++read) {
                    if (countOf(m_client->property(read.key(), table, u"NRows"_qs)) < read.value())
                        list = read.key();
                }
                return !list.isEmpty();
            },
            settlesWithinMs));
        const int rows = rowsRead.value(list);
        AccessibilityQuestioner::Answer extent;
        verifyAnswered(list, table, u"GetRowExtentAt"_qs, {rows - 1, 0}, &extent);
        QCOMPARE(extent.reply.arguments().value(0).toInt(), 0);
        AccessibilityQuestioner::Answer selected;
        verifyAnswered(list, table, u"IsSelected"_qs, {rows - 1, 0}, &selected);
        QCOMPARE(selected.reply.arguments().value(0).toBool(), false);
        verifyAnswered(list, table, u"GetColumnExtentAt"_qs, {rows - 1, 0});
        verifyAnswered(list, table, u"GetRowColumnExtentsAtIndex"_qs, {rows - 1});
        verifyAnswered(list, table, u"GetRowColumnExtentsAtIndex"_qs, {rows + 5});
        emptyFieldAndLeave(m_input);
    }

    // After typing « abc » in a field, the caret at its end, a reader asks for the word and the sentence at
    // the caret: each is answered at once.
    void theWordAtTheCaret_isAnswered_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("« Filtrer »") << QKeyCombination(Qt::ControlModifier | Qt::Key_F);
        QTest::newRow("palette") << QKeyCombination(Qt::ControlModifier | Qt::Key_K);
    }
    void theWordAtTheCaret_isAnswered()
    {
        QFETCH(QKeyCombination, key);
        m_input.press(key);
        QTest::qWait(500);
        m_input.type(u"abc"_qs);
        std::optional<Object> field;
        QVERIFY(QTest::qWaitFor(
            [&] {
                field = m_client->find([this](const Object &object) {
                    return object.focused() && object.offers(text) &&
                           countOf(m_client->property(object.path, text, u"CharacterCount"_qs)) == 3;
                });
                return field.has_value();
            },
            settlesWithinMs));
        AccessibilityQuestioner::Answer word;
        verifyAnswered(field->path, text, u"GetTextAtOffset"_qs, {3, 1u}, &word);
        QCOMPARE(firstText(word), u"abc"_qs);
        verifyAnswered(field->path, text, u"GetTextAtOffset"_qs, {3, 2u});
        verifyAnswered(field->path, text, u"GetTextAtOffset"_qs, {-1, 3u});
        verifyAnswered(field->path, text, u"GetTextAfterOffset"_qs, {2, 1u});
        verifyAnswered(field->path, text, u"GetTextBeforeOffset"_qs, {3, 1u});
        emptyFieldAndLeave(m_input);
    }

    // Every question of every object of a window, before and after what it reads changes.
    void everyQuestion_isAnswered_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("main window, the list")
            << Change{[](RealInput &) { return true; }, [](RealInput &) { return true; }};
        QTest::newRow("the list emptied by « Filtrer »")
            << Change{[](RealInput &input) { return typeInFilter(input, nothingFound); }, emptyFieldAndLeave};
        QTest::newRow("the board") << Change{
            [](RealInput &input) {
                input.press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_2);
                QTest::qWait(1000);
                return true;
            },
            [](RealInput &input) {
                input.press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_1);
                QTest::qWait(1000);
                return true;
            }};
        QTest::newRow("the palette") << Change{[](RealInput &input) {
                                                   input.press(Qt::ControlModifier | Qt::Key_K);
                                                   QTest::qWait(1000);
                                                   return true;
                                               },
                                               [](RealInput &input) {
                                                   input.press(Qt::Key_Escape);
                                                   QTest::qWait(500);
                                                   return true;
                                               }};
        QTest::newRow("the creation sheet")
            << Change{[](RealInput &input) { return opensWindow(input, QKeyCombination(Qt::Key_C)); },
                      [](RealInput &input) { return closesWindow(input, QKeyCombination(Qt::Key_Escape)); }};
        QTest::newRow("settings") << Change{
            [](RealInput &input) { return opensWindow(input, Qt::ControlModifier | Qt::Key_Comma); },
            [](RealInput &input) { return closesWindow(input, Qt::ControlModifier | Qt::Key_W); }};
        QTest::newRow("an issue window")
            << Change{[](RealInput &input) {
                          input.press(Qt::Key_J);
                          QTest::qWait(500);
                          return opensWindow(input, Qt::ControlModifier | Qt::Key_Return);
                      },
                      [](RealInput &input) { return closesWindow(input, Qt::ControlModifier | Qt::Key_W); }};
    }
    void everyQuestion_isAnswered()
    {
        QFETCH(Change, change);
        QVERIFY(change.make(m_input));
        // Read once the window has settled.
        QTest::qWait(1000);
        const QList<Object> objects = representatives(m_client->objectsOfTheActiveWindow());
        QVERIFY(!objects.isEmpty());
        const int before = m_client->asked();
        const QStringList faults = m_client->askEverything(objects, slowMs, deadlineMs);
        qInfo("%lld objects, %d questions", qlonglong(objects.size()), m_client->asked() - before);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(change.undo(m_input));
    }

    void theProgramEndsWellAtCtrlQ()
    {
        m_input.press(Qt::ControlModifier | Qt::Key_Q);
        QVERIFY2(m_program->endedWell(endsWithinMs), qPrintable(m_program->howItEnded()));
    }
};

QTEST_MAIN(QuestionJourneyTest)
#include "tst_questionjourney.moc"
