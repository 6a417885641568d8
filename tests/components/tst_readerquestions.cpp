#include "app/DesktopApplication.h"
#include "models/Issue.h"
#include "store/AppStore.h"
#include "support/AnswerWatchdog.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/detail/DueDateChip.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/onboarding/GlassField.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/settings/AppearanceSettings.h"
#include "views/shell/SidebarView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus doing(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);

Issue listed(int number, const IssueStatus &status)
{
    Issue issue;
    issue.key = u"WEB-"_qs + QString::number(number);
    issue.id = u"id-"_qs + issue.key;
    issue.summary =
        (number <= 2 ? u"Réparer l'imprimante "_qs : u"Réparer la connexion "_qs) + QString::number(number);
    issue.projectKey = u"WEB"_qs;
    issue.status = status;
    return issue;
}

// Six issues, three a status; one of each status is about a printer.
QList<Issue> someIssues()
{
    QList<Issue> issues;
    for (int number = 1; number <= 6; ++number)
        issues.append(listed(number, number % 2 ? todo : doing));
    return issues;
}

// One of the program's item views in the window that shows it, and what the user does that empties it, if
// anything does.
struct Items
{
    std::unique_ptr<QWidget> window;
    QPointer<QAbstractItemView> view;
    std::function<void()> empty;
};

using ItemsMaker = std::function<Items(AppStore &, RecordingOpener &, Updater &)>;

// Types a word no row holds in the field that filters the rows.
std::function<void()> typingNothingFound(QLineEdit *field)
{
    return [field] {
        field->setFocus();
        QTest::keyClicks(field, u"zqxwv"_qs);
    };
}

// The questions the desktop's bridge answers through the cell at a row and column: the cell's extent,
// whether it is selected, where it lies, its headers.
void askCell(QAccessibleTableInterface *table, int row, int column)
{
    const QString asked = QStringLiteral("cell (%1, %2)").arg(row).arg(column);
    const AnswerWatchdog watchdog(asked);
    QAccessibleInterface *cell = table->cellAt(row, column);
    QVERIFY2(cell, qPrintable(asked + u" is null"_qs));
    QAccessibleTableCellInterface *answers = cell->tableCellInterface();
    QVERIFY2(answers, qPrintable(asked + u" has no cell interface"_qs));
    const bool there = row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount();
    QCOMPARE(answers->rowIndex(), there ? row : -1);
    QCOMPARE(answers->rowExtent(), there ? 1 : 0);
    QCOMPARE(answers->columnExtent(), there ? 1 : 0);
    if (!there) {
        QVERIFY2(!answers->isSelected(), qPrintable(asked));
        QCOMPARE(answers->columnIndex(), -1);
        QVERIFY(cell->text(QAccessible::Name).isEmpty());
        QVERIFY(cell->rect().isNull());
    }
    // Answered, whatever they are.
    answers->columnHeaderCells();
    answers->rowHeaderCells();
    cell->state();
    cell->role();
    QVERIFY(cell->parent());
}

// Every row and column a client may ask for, around what the table had when the client read its counts.
void askAround(QAccessibleTableInterface *table, int rows, int columns)
{
    for (int row : {-1, 0, rows - 1, rows, rows + 1, 100000}) {
        for (int column : {-1, 0, columns - 1, columns, columns + 1}) {
            askCell(table, row, column);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

const QList<QAccessible::TextBoundaryType> everyBoundary{
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

// One of the program's one-line fields, in the window that shows it.
struct Field
{
    std::unique_ptr<QWidget> window;
    QPointer<QLineEdit> edit;
};

using FieldMaker = std::function<Field(AppStore &, RecordingOpener &)>;

Field fieldIn(QWidget *window)
{
    Field field;
    field.window.reset(window);
    field.edit = window->findChild<QLineEdit *>();
    return field;
}

QString question(const char *method, int offset, QAccessible::TextBoundaryType boundary)
{
    return QStringLiteral("%1(%2, boundary %3)").arg(QLatin1String(method)).arg(offset).arg(int(boundary));
}

} // namespace

class ReaderQuestionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<StoreInSession> m_session;
    std::unique_ptr<AppStore> m_store;
    RecordingOpener m_opener;
    TestUpdater m_updater;

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_session = std::make_unique<StoreInSession>(*m_harness);
        m_store = m_harness->makeStore();
    }

    void cleanup()
    {
        m_store.reset();
        m_session.reset();
        m_harness.reset();
    }

    void fields_data()
    {
        QTest::addColumn<FieldMaker>("make");
        QTest::addColumn<bool>("hidesText");
        QTest::newRow("« Filtrer »") << FieldMaker([](AppStore &store, RecordingOpener &opener) {
            auto *view = new IssuesView(store, opener);
            Field field;
            field.window.reset(view);
            field.edit = &view->searchField();
            return field;
        }) << false;
        QTest::newRow("palette") << FieldMaker([](AppStore &store, RecordingOpener &opener) {
            auto *palette = new CommandPalette(store, opener);
            Field field;
            field.window.reset(palette);
            field.edit = palette->field();
            return field;
        }) << false;
        QTest::newRow("picker's search") << FieldMaker([](AppStore &, RecordingOpener &) {
            return fieldIn(new OptionListView(u"Statut"_qs, {}, [] {}));
        }) << false;
        QTest::newRow("sign-in address") << FieldMaker([](AppStore &, RecordingOpener &) {
            return fieldIn(new GlassField(u"globe"_qs, u"mon-equipe.atlassian.net"_qs, false));
        }) << false;
        QTest::newRow("sign-in token") << FieldMaker([](AppStore &, RecordingOpener &) {
            return fieldIn(new GlassField(u"key.fill"_qs, u"Token API"_qs, true));
        }) << true;
    }

    // A reader asks, of a field the user has just typed in (the caret at the end), for the character, word,
    // sentence, paragraph, line and whole text at, before and after every offset from -1 to one past the end:
    // each question is answered at once; at the end, the word or sentence is the last one, past it nothing.
    // A field that hides what is typed tells nothing of it.
    void fields()
    {
        QFETCH(FieldMaker, make);
        QFETCH(bool, hidesText);
        Field field = make(*m_store, m_opener);
        QVERIFY(field.edit);
        field.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(field.window.get()));
        field.edit->setFocus();
        const QString typed = u"abc def"_qs;
        QTest::keyClicks(field.edit, typed);
        QCOMPARE(field.edit->text(), typed);
        QCOMPARE(field.edit->cursorPosition(), typed.size());

        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(field.edit);
        QVERIFY(reading && reading->textInterface());
        QAccessibleTextInterface *text = reading->textInterface();
        const int length = text->characterCount();
        using Ask =
            QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
        const QList<std::pair<const char *, Ask>> methods{
            {"textAtOffset", &QAccessibleTextInterface::textAtOffset},
            {"textBeforeOffset", &QAccessibleTextInterface::textBeforeOffset},
            {"textAfterOffset", &QAccessibleTextInterface::textAfterOffset}};
        for (const auto &[name, ask] : methods) {
            for (QAccessible::TextBoundaryType boundary : everyBoundary) {
                for (int offset = -1; offset <= length + 1; ++offset) {
                    int start = -2;
                    int end = -2;
                    QString answer;
                    {
                        const AnswerWatchdog watchdog(question(name, offset, boundary));
                        answer = (text->*ask)(offset, boundary, &start, &end);
                    }
                    const QString asked = question(name, offset, boundary);
                    if (hidesText) {
                        QVERIFY2(answer.isEmpty() && start == -1 && end == -1, qPrintable(asked));
                        continue;
                    }
                    if (offset > length) {
                        QVERIFY2(answer.isEmpty() && start == -1, qPrintable(asked));
                        continue;
                    }
                    QVERIFY2(start >= 0 && start <= end && end <= length, qPrintable(asked));
                    QCOMPARE(answer, typed.mid(start, end - start));
                }
            }
        }
        if (hidesText)
            return;
        int start = 0;
        int end = 0;
        // The word and the sentence at the caret, after typing, are the last ones.
        QCOMPARE(text->textAtOffset(length, QAccessible::WordBoundary, &start, &end), u"def"_qs);
        QCOMPARE(text->textAtOffset(-1, QAccessible::SentenceBoundary, &start, &end), typed);
        QCOMPARE(text->textAtOffset(length, QAccessible::CharBoundary, &start, &end), QString());
        QCOMPARE(text->textAfterOffset(length, QAccessible::WordBoundary, &start, &end), QString());
        QCOMPARE(text->textBeforeOffset(length, QAccessible::WordBoundary, &start, &end), u"def"_qs);
    }

    // The due-date calendar's year, a spin box, answers the same questions at once: after the last digit,
    // the word is the year.
    void theCalendarsYear()
    {
        m_session->setIssues(someIssues());
        QWidget window;
        auto *chip = new DueDateChip(*m_session, listed(1, todo), &window);
        chip->resize(chip->sizeHint());
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chip->click();
        QVERIFY(chip->calendar());
        auto *year = chip->calendar()->findChild<QSpinBox *>();
        QVERIFY(year);
        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(year);
        QVERIFY(reading && reading->textInterface());
        QAccessibleTextInterface *text = reading->textInterface();
        const QString shown = year->text();
        const int length = text->characterCount();
        QCOMPARE(length, shown.size());
        for (QAccessible::TextBoundaryType boundary : everyBoundary) {
            for (int offset = -1; offset <= length + 1; ++offset) {
                int start = -2;
                int end = -2;
                const AnswerWatchdog watchdog(question("textAtOffset", offset, boundary));
                text->textAtOffset(offset, boundary, &start, &end);
                text->textBeforeOffset(offset, boundary, &start, &end);
                text->textAfterOffset(offset, boundary, &start, &end);
            }
        }
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(length, QAccessible::WordBoundary, &start, &end), shown);
    }

    void itemViews_data()
    {
        QTest::addColumn<ItemsMaker>("make");
        QTest::newRow("issue list") << ItemsMaker([](AppStore &store, RecordingOpener &opener, Updater &) {
            auto *view = new IssuesView(store, opener);
            return Items{std::unique_ptr<QWidget>(view), &view->list(),
                         typingNothingFound(&view->searchField())};
        });
        QTest::newRow("board column") << ItemsMaker([](AppStore &store, RecordingOpener &, Updater &) {
            auto *board = new BoardView(store);
            board->resize(900, 500);
            // Filtered, each column keeps one card: a column whose cards all go goes with them.
            Items items{std::unique_ptr<QWidget>(board), nullptr,
                        [&store] { store.setFilterText(u"imprimante"_qs); }};
            // The board makes its columns once shown.
            board->show();
            if (QTest::qWaitForWindowExposed(board) &&
                QTest::qWaitFor([board] { return !board->columns().isEmpty(); }))
                items.view = &board->columns().first()->cards();
            return items;
        });
        QTest::newRow("sidebar") << ItemsMaker(
            [](AppStore &store, RecordingOpener &opener, Updater &updater) {
                auto *sidebar = new SidebarView(store, opener, updater);
                return Items{std::unique_ptr<QWidget>(sidebar), sidebar->list(), {}};
            });
        QTest::newRow("palette rows") << ItemsMaker([](AppStore &store, RecordingOpener &opener, Updater &) {
            store.setPalette(PaletteMode::root());
            auto *palette = new CommandPalette(store, opener);
            return Items{std::unique_ptr<QWidget>(palette), palette->results(),
                         typingNothingFound(palette->field())};
        });
        QTest::newRow("picker's options") << ItemsMaker([](AppStore &, RecordingOpener &, Updater &) {
            QList<OptionItem> options;
            for (const QString &title : {u"À faire"_qs, u"En cours"_qs, u"Terminé"_qs})
                options.append(OptionItem{u"id:"_qs + title, title, std::nullopt, OptionIcon{}, false,
                                          std::nullopt, false, [] {}});
            auto *picker = new OptionListView(u"Statut"_qs, options, [] {});
            return Items{std::unique_ptr<QWidget>(picker), picker->findChild<QListView *>(),
                         typingNothingFound(picker->findChild<QLineEdit *>())};
        });
        QTest::newRow("settings' pop-up list")
            << ItemsMaker([](AppStore &store, RecordingOpener &, Updater &) {
                   auto *settings = new AppearanceSettings(store);
                   return Items{std::unique_ptr<QWidget>(settings), settings->layoutPicker().view(), {}};
               });
        QTest::newRow("due-date calendar") << ItemsMaker([](AppStore &store, RecordingOpener &, Updater &) {
            auto *window = new QWidget;
            auto *chip = new DueDateChip(store, listed(1, todo), window);
            chip->resize(chip->sizeHint());
            window->resize(300, 60);
            Items items{std::unique_ptr<QWidget>(window), nullptr, {}};
            window->show();
            if (QTest::qWaitForWindowExposed(window)) {
                chip->click();
                if (chip->calendar())
                    items.view = chip->calendar()->findChild<QTableView *>();
            }
            return items;
        });
    }

    // A reader reads a view's row and column counts, the view may then empty, and the reader asks the table
    // questions about every row and column around what it read: each is answered through a cell, the view's
    // own where it has one, otherwise one that says it is not there.
    void itemViews()
    {
        QFETCH(ItemsMaker, make);
        m_session->setIssues(someIssues());
        Items items = make(*m_session, m_opener, m_updater);
        QVERIFY(items.view);
        items.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(items.window.get()));
        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(items.view);
        QVERIFY(reading && reading->tableInterface());
        QAccessibleTableInterface *table = reading->tableInterface();
        const int rows = table->rowCount();
        const int columns = table->columnCount();
        QVERIFY(rows > 0 && columns > 0);
        askAround(table, rows, columns);
        if (!items.empty)
            return;
        items.empty();
        QTRY_VERIFY(!items.view || table->rowCount() < rows);
        QVERIFY2(items.view, "the view went with its rows");
        askAround(table, rows, columns);
    }
};

int main(int argc, char *argv[])
{
    // The program's own application, which gives its fields and lists their interfaces.
    DesktopApplication app(argc, argv);
    ReaderQuestionsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_readerquestions.moc"
