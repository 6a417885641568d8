/*
 * Checks that the program's accessibility interfaces for line edits, spin boxes and item views
 * answer as Qt's own do, and that the text-span functions give the expected offsets. Each widget
 * test prepares two equal widgets, stacks them in one window, lets Qt build the interface of the
 * first and registers the program's for the second before querying it. A shared comparison then
 * reads what the kinds have in common, and each test goes on to the text, value or table questions
 * of its own kind. The span functions are held first to a table of fixed results, then to Qt's
 * generic walk over a plain string. Boundary questions put to Qt run under a watchdog.
 */
#include "support/AnswerWatchdog.h"
#include "views/components/AccessibleItemView.h"
#include "views/components/AccessibleLineEdit.h"
#include "views/components/AccessibleSpinBox.h"
#include "views/components/LineTextSpans.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Every flag of a state, to compare two states whole.
quint64 flagsOf(QAccessible::State state)
{
    // Starts at zero because the copy below fills only as many bytes as a state has; leftover
    // bytes would otherwise make equal states differ.
    quint64 flags = 0;
    // Stops the build if a state ever outgrows 64 bits, since the copy would then write past the
    // end of flags.
    static_assert(sizeof(state) <= sizeof(flags));
    std::memcpy(&flags, &state, sizeof(state));
    return flags;
}

// Shows two copies of a widget one over the other in one window, so that each reads the same place on
// screen and the same window's states: the first is read through Qt's own interface, the second through the
// program's.
void showAtTheSamePlace(QWidget &window, QWidget &first, QWidget &second)
{
    // Neither copy takes the keyboard when the window shows: a field below them does.
    (new QLineEdit(&window))->setGeometry(10, 260, 100, 20);
    // An accessible rectangle is in screen coordinates, so the two can match only if both widgets
    // have the same parent and geometry.
    for (QWidget *widget : {&first, &second}) {
        // The window becomes the parent of widgets that the caller owns. The caller must declare
        // them after the window, so that they are destroyed first and leave its child list;
        // otherwise the window would delete them too.
        widget->setParent(&window);
        // The bottom edge falls at 10 + 240 = 250, which leaves the field at 260 uncovered.
        widget->setGeometry(10, 10, 320, 240);
    }
    window.resize(340, 290);
    window.show();
    // Screen positions and visibility are settled only once the window is exposed, so no interface
    // is compared before that.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Compares what any two interfaces have in common. The first mismatch returns from this function
// only, so a caller that must not go on has to ask QTest::currentTestFailed(). The text in where
// appears in the messages of the first two checks.
void compareReadings(QAccessibleInterface *qts, QAccessibleInterface *ours, const QString &where)
{
    // Kept in a variable because the messages below take a pointer into its bytes.
    const QByteArray at = where.toUtf8();
    QVERIFY2(qts && ours, at.constData());
    // If both were one object, every comparison below would pass by comparing it with itself.
    QVERIFY2(qts != ours, at.constData());
    QCOMPARE(ours->isValid(), qts->isValid());
    QCOMPARE(ours->role(), qts->role());
    QCOMPARE(flagsOf(ours->state()), flagsOf(qts->state()));
    for (QAccessible::Text t :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        QCOMPARE(ours->text(t), qts->text(t));
    QCOMPARE(ours->rect(), qts->rect());
    QCOMPARE(ours->childCount(), qts->childCount());
    // For these three, only presence is compared, in both directions: an interface that Qt does
    // not offer must be missing from the program's as well.
    QCOMPARE(ours->interface_cast(QAccessible::TableCellInterface) != nullptr,
             qts->interface_cast(QAccessible::TableCellInterface) != nullptr);
    QCOMPARE(ours->interface_cast(QAccessible::TableInterface) != nullptr,
             qts->interface_cast(QAccessible::TableInterface) != nullptr);
    QCOMPARE(ours->interface_cast(QAccessible::TextInterface) != nullptr,
             qts->interface_cast(QAccessible::TextInterface) != nullptr);
    // This check goes one way: actions are required where Qt has them, and nothing is asked where
    // it has none.
    if (QAccessibleActionInterface *actions = qts->actionInterface()) {
        QVERIFY(ours->actionInterface());
        QCOMPARE(ours->actionInterface()->actionNames(), actions->actionNames());
    }
    // The program's cell needs no null check here, as the comparison of presence above has already
    // returned if only one side had a cell.
    if (QAccessibleTableCellInterface *cell = qts->tableCellInterface()) {
        QAccessibleTableCellInterface *ourCell = ours->tableCellInterface();
        QCOMPARE(ourCell->rowIndex(), cell->rowIndex());
        QCOMPARE(ourCell->columnIndex(), cell->columnIndex());
        QCOMPARE(ourCell->isSelected(), cell->isSelected());
        QCOMPARE(ourCell->rowExtent(), cell->rowExtent());
        QCOMPARE(ourCell->columnExtent(), cell->columnExtent());
        // Header cells belong to two different tables, so their numbers are compared and not the
        // pointers.
        QCOMPARE(ourCell->columnHeaderCells().size(), cell->columnHeaderCells().size());
        QCOMPARE(ourCell->rowHeaderCells().size(), cell->rowHeaderCells().size());
    }
}

// Where an interface's object lies from a view: its parent, its grandparent, none or elsewhere.
QString which(QAccessibleInterface *reading, const QWidget *view)
{
    // The two views have different parents, so the pointers cannot be compared. A word for the
    // relation can, and it also reads well in a failed comparison.
    if (!reading)
        return u"none"_qs;
    if (reading->object() == view->parent())
        return u"parent"_qs;
    // Goes through the view's parent without a check, so the view must already sit inside another
    // widget.
    if (reading->object() == view->parent()->parent())
        return u"grandparent"_qs;
    return u"elsewhere"_qs;
}

// Asks Qt's generic answer under a watchdog: it loops for ever at some offsets of the end of the text.
LineTextSpans::Span qtsSpan(QAccessibleTextInterface &text,
                            QString (QAccessibleTextInterface::*ask)(int, QAccessible::TextBoundaryType,
                                                                     int *, int *) const,
                            int offset, QAccessible::TextBoundaryType boundary)
{
    LineTextSpans::Span span;
    // Lives until the function returns, so it covers the call below, and its label tells which
    // offset and boundary were being asked.
    const AnswerWatchdog watchdog(
        QStringLiteral("Qt's answer at %1, boundary %2").arg(offset).arg(int(boundary)));
    (text.*ask)(offset, boundary, &span.start, &span.end);
    return span;
}

// A text interface over a plain string that answers the boundary questions with Qt's generic walk.
class PlainText : public QAccessibleTextInterface
{
public:
    // The three boundary methods are not overridden, so a call to them runs the base class's
    // versions. Those work from text() and characterCount(), which is why these two give real
    // answers and the other overrides give fixed ones.
    explicit PlainText(QString text)
        : m_text(std::move(text))
    {
    }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive and mid() takes a length: 4 to 7 in "abc def" becomes mid(4,
        // 3), which is "def".
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *, int *) const override { return {}; }

private:
    QString m_text;
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data added. The spin
// box test has no such slot and runs once.
class AccessibleReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spans_data()
    {
        // Expected results follow two conventions. A question that cannot be answered gives -1 and
        // -1. A valid question with nothing to find gives an empty span, at 0 when looking before
        // and at the text's length when looking at or after.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("method"); // 0 at, 1 before, 2 after
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Seven characters: "abc" is 0 to 3, the space 3 to 4 and "def" 4 to 7. Offset 7 is the
        // end and is still accepted.
        const QString two = u"abc def"_qs;
        QTest::newRow("word at the end is the last") << two << 0 << 7 << QAccessible::WordBoundary << 4 << 7;
        // Offset -1 stands for the end, so this row expects the same span as offset 7.
        QTest::newRow("word at -1 is the last") << two << 0 << -1 << QAccessible::WordBoundary << 4 << 7;
        QTest::newRow("word inside") << two << 0 << 1 << QAccessible::WordBoundary << 0 << 3;
        QTest::newRow("sentence at the end") << two << 0 << 7 << QAccessible::SentenceBoundary << 0 << 7;
        QTest::newRow("sentence at -1") << two << 0 << -1 << QAccessible::SentenceBoundary << 0 << 7;
        // No character starts at 7, so the span is empty there, while words, sentences and lines
        // at the end fall back on the last one.
        QTest::newRow("character at the end: none") << two << 0 << 7 << QAccessible::CharBoundary << 7 << 7;
        QTest::newRow("line at the end: the line") << two << 0 << 7 << QAccessible::LineBoundary << 0 << 7;
        // The length is 7, so 8 is the first offset out of range.
        QTest::newRow("word past the end: none") << two << 0 << 8 << QAccessible::WordBoundary << -1 << -1;
        QTest::newRow("offset below -1: none") << two << 0 << -2 << QAccessible::WordBoundary << -1 << -1;
        QTest::newRow("word before the end") << two << 1 << 7 << QAccessible::WordBoundary << 4 << 7;
        QTest::newRow("word before the start: none") << two << 1 << 0 << QAccessible::WordBoundary << 0 << 0;
        QTest::newRow("word after the end: none") << two << 2 << 7 << QAccessible::WordBoundary << 7 << 7;
        // Offset 5 lies in "def", which runs to the end, so what follows is the empty span at 7.
        QTest::newRow("word after the last: none") << two << 2 << 5 << QAccessible::WordBoundary << 7 << 7;
        // A run of spaces counts as an item: after "abc" comes the space at 3 to 4, not "def".
        QTest::newRow("word after the first") << two << 2 << 1 << QAccessible::WordBoundary << 3 << 4;
        QTest::newRow("sentence after the only: none")
            << u"Une phrase."_qs << 2 << 3 << QAccessible::SentenceBoundary << 11 << 11;
        // "Une. " takes five characters with its space, so the second sentence starts at 5 and
        // ends with the text at 10.
        QTest::newRow("second sentence at the end")
            << u"Une. Deux."_qs << 0 << 10 << QAccessible::SentenceBoundary << 5 << 10;
        QTest::newRow("leading spaces: the spaces")
            << u"  abc"_qs << 0 << 0 << QAccessible::WordBoundary << 0 << 2;
        // Offset 2 is inside "abc", the first item, so nothing precedes it and the span is empty
        // at 0.
        QTest::newRow("word before the first: none") << two << 1 << 2 << QAccessible::WordBoundary << 0 << 0;
        QTest::newRow("nothing in an empty text")
            << QString() << 0 << 0 << QAccessible::WordBoundary << -1 << -1;
        QTest::newRow("no line after the only one") << two << 2 << 0 << QAccessible::LineBoundary << 7 << 7;
    }
    void spans()
    {
        // Values are fetched by column name and type, so these declarations must match the columns
        // added in the data slot.
        QFETCH(QString, text);
        QFETCH(int, method);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(int, start);
        QFETCH(int, end);
        // Any method number other than 0 and 1 goes to after(), so a new kind of question needs
        // its own branch here.
        const LineTextSpans::Span span = method == 0   ? LineTextSpans::at(text, offset, boundary)
                                         : method == 1 ? LineTextSpans::before(text, offset, boundary)
                                                       : LineTextSpans::after(text, offset, boundary);
        QCOMPARE(span.start, start);
        QCOMPARE(span.end, end);
    }

    // Inside a text that begins with a word, where Qt's generic walk answers, the spans are Qt's.
    void spansInsideTheTextAreQts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << u"abc def"_qs;
        QTest::newRow("spaces and punctuation") << u"l'été,  déjà ! Non."_qs;
        QTest::newRow("sentences") << u"Une. Deux ? Trois"_qs;
    }
    void spansInsideTheTextAreQts()
    {
        QFETCH(QString, text);
        PlainText plain(text);
        const int length = int(text.size());
        for (QAccessible::TextBoundaryType boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
            // Stops before the length itself, because the end of the text is where Qt's walk may
            // not return.
            for (int offset = 0; offset < length; ++offset) {
                // All offsets and boundaries of a text share one data row, so the message has to
                // say which of them failed.
                const QByteArray at =
                    QStringLiteral("offset %1, boundary %2").arg(offset).arg(int(boundary)).toUtf8();
                QVERIFY2(LineTextSpans::at(text, offset, boundary) ==
                             qtsSpan(plain, &QAccessibleTextInterface::textAtOffset, offset, boundary),
                         at.constData());
                // Qt's walk leaves the text when the item before ends at its start.
                const LineTextSpans::Span before = LineTextSpans::before(text, offset, boundary);
                // For "abc def", the word before offset 2 is the empty span 0 to 0 and Qt is not
                // asked.
                if (before.end > 0) {
                    QVERIFY2(before == qtsSpan(plain, &QAccessibleTextInterface::textBeforeOffset, offset,
                                               boundary),
                             at.constData());
                }
                const LineTextSpans::Span after = LineTextSpans::after(text, offset, boundary);
                // Qt's walk never ends when the item after is past the end.
                if (after.start < length) {
                    QVERIFY2(after ==
                                 qtsSpan(plain, &QAccessibleTextInterface::textAfterOffset, offset, boundary),
                             at.constData());
                }
            }
        }
    }

    // A field reads as Qt reads it: its role, state, name, value, text, caret, selection, the place of each
    // character and the offset at a point.
    void aFieldReadsAsQtReadsIt_data()
    {
        // The column holds a function so that one preparation can be run on both fields. Each
        // lambda is wrapped because a row's value must have exactly the column's type.
        QTest::addColumn<std::function<void(QLineEdit &)>>("prepare");
        QTest::newRow("typed text, caret at the end") << std::function<void(QLineEdit &)>(
            [](QLineEdit &edit) { edit.setText(u"imprimante réseau"_qs); });
        QTest::newRow("selection") << std::function<void(QLineEdit &)>([](QLineEdit &edit) {
            edit.setText(u"imprimante réseau"_qs);
            // The second argument is a length: the selection runs from 3 to 9, with the caret at
            // 9.
            edit.setSelection(3, 6);
        });
        QTest::newRow("empty, a placeholder") << std::function<void(QLineEdit &)>(
            [](QLineEdit &edit) { edit.setPlaceholderText(u"Filtrer"_qs); });
        QTest::newRow("named, caret inside") << std::function<void(QLineEdit &)>([](QLineEdit &edit) {
            edit.setAccessibleName(u"Adresse du site"_qs);
            edit.setText(u"https://exemple.atlassian.net"_qs);
            // Comes after setText(), which moves the caret to the end and would undo it.
            edit.setCursorPosition(4);
        });
        QTest::newRow("password") << std::function<void(QLineEdit &)>([](QLineEdit &edit) {
            edit.setEchoMode(QLineEdit::Password);
            edit.setText(u"secret"_qs);
        });
        QTest::newRow("read-only") << std::function<void(QLineEdit &)>([](QLineEdit &edit) {
            edit.setReadOnly(true);
            edit.setText(u"lecture"_qs);
        });
    }
    void aFieldReadsAsQtReadsIt()
    {
        QFETCH(std::function<void(QLineEdit &)>, prepare);
        QWidget window;
        QLineEdit qtsEdit;
        QLineEdit ourEdit;
        prepare(qtsEdit);
        prepare(ourEdit);
        showAtTheSamePlace(window, qtsEdit, ourEdit);
        QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(&qtsEdit);
        // Qt keeps a registered interface in its cache, returns it from the query below and
        // deletes it along with the widget, so the test does not delete it.
        QAccessible::registerAccessibleInterface(new AccessibleLineEdit(&ourEdit));
        QAccessibleInterface *ours = QAccessible::queryAccessibleInterface(&ourEdit);
        compareReadings(qts, ours, u"field"_qs);
        QAccessibleTextInterface *qtsText = qts->textInterface();
        QAccessibleTextInterface *ourText = ours->textInterface();
        QVERIFY(qtsText && ourText && ours->editableTextInterface());
        QCOMPARE(ourText->characterCount(), qtsText->characterCount());
        const int length = qtsText->characterCount();
        QCOMPARE(ourText->text(0, length), qtsText->text(0, length));
        // Asks beyond both ends, so that the program's text() must treat bounds out of range as
        // Qt's does. For "imprimante réseau", 17 characters long, that is -1 to 19.
        QCOMPARE(ourText->text(-1, length + 2), qtsText->text(-1, length + 2));
        QCOMPARE(ourText->cursorPosition(), qtsText->cursorPosition());
        QCOMPARE(ourText->selectionCount(), qtsText->selectionCount());
        // Given values here so that the comparisons stay defined even if a call leaves its outputs
        // untouched. The loops below reuse all four.
        int qtsStart = 0, qtsEnd = 0, ourStart = 0, ourEnd = 0;
        qtsText->selection(0, &qtsStart, &qtsEnd);
        ourText->selection(0, &ourStart, &ourEnd);
        QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtsStart, qtsEnd));
        // Includes -1, the length and one more, which are not the offset of any character.
        for (int offset = -1; offset <= length + 1; ++offset) {
            QCOMPARE(ourText->characterRect(offset), qtsText->characterRect(offset));
            // Only the attribute strings are compared; the offsets are written and then
            // overwritten later.
            QCOMPARE(ourText->attributes(offset, &ourStart, &ourEnd),
                     qtsText->attributes(offset, &qtsStart, &qtsEnd));
        }
        for (const QPoint &point : {QPoint(0, 0), QPoint(30, 10), QPoint(200, 10), QPoint(500, 500)}) {
            // Mapping through the first field serves both, as they lie at the same place. The
            // point (500, 500) is outside their 320 by 240 and tests a miss.
            const QPoint global = qtsEdit.mapToGlobal(point);
            QCOMPARE(ourText->offsetAtPoint(global), qtsText->offsetAtPoint(global));
        }
        // Inside the text, the spans are Qt's (a hidden text has none).
        for (int offset = 0; offset < length; ++offset) {
            for (QAccessible::TextBoundaryType boundary :
                 {QAccessible::CharBoundary, QAccessible::WordBoundary}) {
                // The lambda ends the watchdog as soon as Qt has answered, so the program's own
                // call below is not covered by it. The offsets leave through the captured
                // variables.
                const QString qtsWord = [&] {
                    const AnswerWatchdog watchdog(u"Qt's field"_qs);
                    return qtsText->textAtOffset(offset, boundary, &qtsStart, &qtsEnd);
                }();
                QCOMPARE(ourText->textAtOffset(offset, boundary, &ourStart, &ourEnd), qtsWord);
                // Depends on the two calls just made, which fill these four offsets.
                QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtsStart, qtsEnd));
            }
        }
    }

    // A spin box reads as Qt reads it: its role, state, name, value and range, and its text.
    void aSpinBoxReadsAsQtReadsIt()
    {
        QWidget window;
        QSpinBox qtsBox;
        QSpinBox ourBox;
        for (QSpinBox *box : {&qtsBox, &ourBox}) {
            // The range goes first because a value is clamped to it: under the default 0 to 99,
            // 2026 would become 99 and then be raised to 1752.
            box->setRange(1752, 8000);
            box->setValue(2026);
        }
        showAtTheSamePlace(window, qtsBox, ourBox);
        QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(&qtsBox);
        QAccessible::registerAccessibleInterface(new AccessibleSpinBox(&ourBox));
        QAccessibleInterface *ours = QAccessible::queryAccessibleInterface(&ourBox);
        compareReadings(qts, ours, u"spin box"_qs);
        QAccessibleValueInterface *qtsValue = qts->valueInterface();
        QAccessibleValueInterface *ourValue = ours->valueInterface();
        QVERIFY(qtsValue && ourValue && ours->editableTextInterface());
        QCOMPARE(ourValue->currentValue(), qtsValue->currentValue());
        QCOMPARE(ourValue->minimumValue(), qtsValue->minimumValue());
        QCOMPARE(ourValue->maximumValue(), qtsValue->maximumValue());
        QCOMPARE(ourValue->minimumStepSize(), qtsValue->minimumStepSize());
        QAccessibleTextInterface *qtsText = qts->textInterface();
        QAccessibleTextInterface *ourText = ours->textInterface();
        QCOMPARE(ourText->characterCount(), qtsText->characterCount());
        QCOMPARE(ourText->text(0, 4), qtsText->text(0, 4));
        QCOMPARE(ourText->cursorPosition(), qtsText->cursorPosition());
        // The value 2026 shows four characters, so -1, 4 and 5 ask for places where there is no
        // character.
        for (int offset = -1; offset <= 5; ++offset)
            QCOMPARE(ourText->characterRect(offset), qtsText->characterRect(offset));
    }

    // An item view reads as Qt reads it: the view's role, state and name, and each child's role, state, name,
    // place, index, row and column, selection and headers.
    void aViewReadsAsQtReadsIt_data()
    {
        // Each call builds a new widget, so the two copies share neither model nor selection.
        QTest::addColumn<std::function<QWidget *()>>("make");
        QTest::newRow("list") << std::function<QWidget *()>([] {
            auto *list = new QListView;
            list->setAccessibleName(u"Tickets"_qs);
            // The list is the model's parent, so the model is deleted with it and the test has
            // only the widget to own.
            list->setModel(
                new QStringListModel({u"WEB-1 Réparer"_qs, u"WEB-2 Écrire"_qs, u"WEB-3 Lire"_qs}, list));
            // Needs the model to be set. It also selects the second row, which gives the selection
            // comparisons something to find.
            list->setCurrentIndex(list->model()->index(1, 0));
            return list;
        });
        QTest::newRow("list, nothing to choose") << std::function<QWidget *()>([] {
            auto *list = new QListView;
            list->setSelectionMode(QAbstractItemView::NoSelection);
            list->setModel(new QStringListModel({u"Ouvrir"_qs, u"Copier"_qs}, list));
            return list;
        });
        QTest::newRow("calendar") << std::function<QWidget *()>([] {
            auto *calendar = new QCalendarWidget;
            calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            // A fixed date keeps the month shown, and so the cells compared, the same whatever day
            // the test runs.
            calendar->setSelectedDate(QDate(2026, 3, 12));
            return calendar;
        });
    }
    void aViewReadsAsQtReadsIt()
    {
        QFETCH(std::function<QWidget *()>, make);
        QWidget window;
        // Declared after the window so that both widgets are destroyed before it, although it
        // becomes their parent.
        std::unique_ptr<QWidget> qtsWidget(make());
        std::unique_ptr<QWidget> ourWidget(make());
        // A list is itself the view; a calendar only contains one, so the table view inside it is
        // looked up instead.
        auto *qtsView = qobject_cast<QAbstractItemView *>(qtsWidget.get());
        if (!qtsView)
            qtsView = qtsWidget->findChild<QTableView *>();
        auto *ourView = qobject_cast<QAbstractItemView *>(ourWidget.get());
        if (!ourView)
            ourView = ourWidget->findChild<QTableView *>();
        QVERIFY(qtsView && ourView);
        // Registered before the window is shown, so that a query made during showing already finds
        // this interface.
        QAccessible::registerAccessibleInterface(new AccessibleItemView(ourView));
        showAtTheSamePlace(window, *qtsWidget, *ourWidget);
        QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(qtsView);
        QAccessibleInterface *ours = QAccessible::queryAccessibleInterface(ourView);
        // Proves that the query returned the registered interface and not one that Qt made for the
        // view.
        QVERIFY(dynamic_cast<AccessibleItemView *>(ours));
        compareReadings(qts, ours, u"view"_qs);
        QCOMPARE(which(ours->parent(), ourView), which(qts->parent(), qtsView));
        QAccessibleTableInterface *qtsTable = qts->tableInterface();
        QAccessibleTableInterface *ourTable = ours->tableInterface();
        QCOMPARE(ourTable->rowCount(), qtsTable->rowCount());
        QCOMPARE(ourTable->columnCount(), qtsTable->columnCount());
        QCOMPARE(ourTable->selectedCellCount(), qtsTable->selectedCellCount());
        QCOMPARE(ourTable->selectedRows(), qtsTable->selectedRows());
        // Qt's count serves for both, since the comparison of the views has already required equal
        // counts.
        for (int index = 0; index < qts->childCount(); ++index) {
            const QString where = u"child "_qs + QString::number(index);
            compareReadings(qts->child(index), ours->child(index), where);
            // A failure inside compareReadings() does not end this slot. Without this check the
            // lines below could use a null child, and every later child would be compared as well.
            if (QTest::currentTestFailed())
                return;
            // The children are different objects on each side, so their positions are compared.
            QCOMPARE(ours->indexOfChild(ours->child(index)), qts->indexOfChild(qts->child(index)));
            // Here the pointer itself must match: a child has to lead back to the very interface
            // it was reached from.
            QCOMPARE(ours->child(index)->parent(), ours);
        }
        for (int row = 0; row < qtsTable->rowCount(); ++row) {
            for (int column = 0; column < qtsTable->columnCount(); ++column) {
                // Turns each cell into its position among the view's children, which ties the
                // table's rows and columns to the order of the children.
                QCOMPARE(ours->indexOfChild(ourTable->cellAt(row, column)),
                         qts->indexOfChild(qtsTable->cellAt(row, column)));
            }
        }
        const QRect shown = qts->child(qts->childCount() - 1)->rect();
        // A child that is not shown can have an empty rectangle, which has no centre to ask about.
        if (!shown.isEmpty()) {
            const QPoint centre = shown.center();
            // The point is in screen coordinates and lies over both views; each interface is asked
            // directly, so the stacking of the widgets does not matter.
            QCOMPARE(ours->indexOfChild(ours->childAt(centre.x(), centre.y())),
                     qts->indexOfChild(qts->childAt(centre.x(), centre.y())));
        }
    }
};

// Supplies main() with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and no header.
QTEST_MAIN(AccessibleReadingTest)
#include "tst_accessiblereading.moc"
