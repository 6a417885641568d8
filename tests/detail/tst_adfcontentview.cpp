/*
 * Builds small ADF documents, draws them in real widgets and reads back what a user would see or
 * could do with them. A test writes its document as JSON or assembles it node by node, and in most
 * cases gives it to shownView, which sizes and lays out the view so that positions, heights and
 * pixels can be read. Helpers then turn the view's text blocks into plain strings, list markers,
 * character formats or click points. Tests about links first put a recording function in place of
 * the link opener, so that a click adds to a list. The accent colour belongs to the whole process,
 * so the test that changes it puts it back.
 */
#include "support/LargeDocuments.h"
#include "support/NodeFixture.h"
#include "support/TimeBudget.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/ADFPanelStyle.h"
#include "views/detail/ADFTableText.h"
#include "views/detail/ADFTextBlock.h"
#include "views/detail/DetailContext.h"
#include "views/detail/HorizontalScroller.h"
#include "views/detail/LinkOpener.h"
#include "views/theme/Theme.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QVBoxLayout>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// The main thread's own processor time, so that other processes on a busy machine do not count.
qint64 threadMilliseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The seconds are widened to 64 bits before the multiplication, and the nanoseconds are cut
    // down to whole milliseconds: 2 s and 345,678,901 ns give 2345. A difference of two readings
    // can therefore be off by up to a millisecond.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The argument is pasted as the value of "content", so it must be a complete JSON array with its
// brackets, even for one block; "[]" gives a document without blocks.
ADFNode documentOf(const QByteArray &blocks)
{
    return nodeOf(R"({"type": "doc", "content": )" + blocks + "}");
}

// Gives one JSON object without brackets, so callers put it inside an array and add the commas.
// The text is pasted as it stands: a quote or a backslash in it must already be escaped for JSON.
QByteArray paragraphOf(const QByteArray &text)
{
    return R"({"type": "paragraph", "content": [{"type": "text", "text": ")" + text + R"("}]})";
}

// Gives a whole array, ready to be the value of a list's "content": itemsOf(2) is two items that
// both read "item", and itemsOf(0) is "[]".
QByteArray itemsOf(int count)
{
    QByteArrayList items;
    for (int i = 0; i < count; ++i)
        items.append(R"({"type": "listItem", "content": [)" + paragraphOf("item") + "]}");
    return "[" + items.join(",") + "]";
}

// The view laid out at a width, on screen (offscreen), as the detail shows it.
std::unique_ptr<ADFContentView> shownView(const ADFNode &document, DetailContext *context = nullptr,
                                          int width = 600)
{
    // The third argument makes the text selectable, which the dragging and copying tests need;
    // textIsSelectableOnlyWhenAsked passes false instead. The view has no parent, so the returned
    // pointer is its sole owner.
    auto view = std::make_unique<ADFContentView>(document, 8, true, context);
    view->resize(width, 400);
    view->show();
    // The layout is brought up to date first, so that the height asked for next counts the blocks
    // just made. The view then takes the full height of its content at this width, with a floor of
    // 1 because an empty document has no useful height to report.
    view->layout()->activate();
    view->resize(width, std::max(1, view->layout()->totalHeightForWidth(width)));
    // Runs the events that showing and resizing posted, so that the geometry and the text lines
    // are settled before a test measures or clicks.
    QCoreApplication::processEvents();
    return view;
}

// Searches at any depth, and finds a table drawn as one text too, since ADFTableText is itself a
// text block. The pointers belong to the view and go stale when it rebuilds its content.
QList<ADFTextBlock *> textBlocksOf(const QWidget &view)
{
    return view.findChildren<ADFTextBlock *>();
}

// The text of each cell of a table drawn as one text, row by row, the places short rows leave empty
// included.
QStringList cellTextsOf(const ADFTableText &table)
{
    QStringList texts;
    // The table is the first frame inside the root frame. value(0) gives null when there is none,
    // the cast passes the null on, and the result is an empty list.
    auto *grid = qobject_cast<QTextTable *>(table.document()->rootFrame()->childFrames().value(0));
    if (!grid)
        return texts;
    for (int r = 0; r < grid->rows(); ++r) {
        for (int c = 0; c < grid->columns(); ++c) {
            // The selection runs from the first to the last position inside the cell, so it takes
            // the cell's own text without its neighbours'. A cell of two paragraphs comes out as
            // one string with a line break in it.
            QTextCursor cell = grid->cellAt(r, c).firstCursorPosition();
            cell.setPosition(grid->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            texts.append(cell.selection().toPlainText());
        }
    }
    return texts;
}

// The text of every text view of the document, in the order they were made, separated by "|"; a table
// drawn as one text gives its cells' texts.
QString textOf(const QWidget &view)
{
    QStringList texts;
    for (const ADFTextBlock *block : textBlocksOf(view)) {
        // Asked first because a table also passes as an ordinary text block, whose plain text
        // would not separate cells with "|". A table with cells "a" and "b" followed by a
        // paragraph "c" gives "a|b|c".
        if (const auto *table = qobject_cast<const ADFTableText *>(block))
            texts.append(cellTextsOf(*table).join(u'|'));
        else
            texts.append(block->document()->toPlainText());
    }
    return texts.join(u'|');
}

// The texts of the cells a document draws: those of its tables drawn as one text, then those of the cells
// with views of their own.
QStringList shownCellsOf(const QWidget &view)
{
    // Two passes, so when a document mixes both kinds of table the result is not in document
    // order: cells drawn as text come before cells with widgets, wherever they stand.
    QStringList cells;
    for (const ADFTableText *table : view.findChildren<ADFTableText *>()) {
        for (const QString &text : cellTextsOf(*table)) {
            // cellTextsOf also reports the places that short rows leave open; dropping empty texts
            // keeps them out of the count. A cell that really is empty is dropped with them.
            if (!text.isEmpty())
                cells.append(text);
        }
    }
    for (const QWidget *widget : view.findChildren<QWidget *>()) {
        if (widget->objectName() == u"tableCell" || widget->objectName() == u"tableHeader")
            cells.append(textOf(*widget));
    }
    return cells;
}

QStringList markersOf(const ADFTextBlock &block)
{
    // Decorations also hold the boxes of tasks and decisions, so they are filtered by kind. The
    // order of the decorations is kept, which lets a test compare the numbering of nested lists as
    // one sequence.
    QStringList markers;
    for (const TextDecoration &decoration : block.decorations()) {
        if (decoration.kind == TextDecoration::Kind::marker)
            markers.append(decoration.text);
    }
    return markers;
}

// The middle of the first character of the first occurrence of a word, in the text view's coordinates.
QPoint pointOf(const ADFTextBlock &block, const QString &word)
{
    // The word must be in the text, because a failed search gives a cursor with no paragraph or
    // layout to ask. The search ignores case and matches inside words, so a short word can be
    // found earlier than expected.
    const QTextCursor found = block.document()->find(word);
    const QTextBlock paragraph = found.block();
    const QTextLayout *layout = paragraph.layout();
    // The search gives a position in the whole document, while a layout counts from the start of
    // its own paragraph: a word at 15 in a paragraph that starts at 10 is at 5 here.
    const int position = found.selectionStart() - paragraph.position();
    const QTextLine line = layout->lineForTextPosition(position);
    // Halfway between the two edges of the character. A point on the edge itself could be taken
    // for the character before, which matters where a link starts right after plain text.
    const qreal x = (line.cursorToX(position) + line.cursorToX(position + 1)) / 2;
    // The paragraph's place in the whole text: inside a table cell, its layout's own place is the cell's.
    const QPointF origin = block.document()->documentLayout()->blockBoundingRect(paragraph).topLeft();
    return (origin + QPointF(x, line.y() + line.height() / 2)).toPoint();
}

// The text format of the first piece of text that starts with a word.
QTextCharFormat formatOf(const ADFTextBlock &block, const QString &word)
{
    const QTextCursor found = block.document()->find(word);
    QTextCursor at(block.document());
    // A cursor's format is that of the character before it, so the cursor goes one past the start
    // of the word: for a word at 5 it stands at 6 and reads the format of character 5.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// A document nested `depth` levels deep: each level wraps the next in the blocks of one shape, a paragraph
// "fond" at the bottom.
ADFNode nested(const QString &shape, int depth)
{
    // Built from the inside out in a loop, each turn wrapping what the previous one made, so that
    // making a document 10,000 levels deep takes no recursion here.
    ADFNode bottom(QStringLiteral("text"));
    bottom.setText(QStringLiteral("fond"));
    ADFNode inner(QStringLiteral("paragraph"));
    inner.setContent(QList<ADFNode>{bottom});
    static const QStringList mixed{QStringLiteral("blockquote"), QStringLiteral("panel"),
                                   QStringLiteral("bulletList"), QStringLiteral("layoutSection")};
    for (int level = 0; level < depth; ++level) {
        // For "mixed" the type cycles through the four shapes starting from the innermost level:
        // level 0 is a quote, 1 a panel, 2 a list, 3 a layout section, and 4 a quote again. Any
        // other shape is used directly as the node type.
        const QString type = shape == u"mixed" ? mixed.at(level % mixed.size()) : shape;
        // A list holds items rather than blocks, so an item goes in between. A level of list
        // therefore adds two nodes of depth where the other shapes add one.
        if (type == u"bulletList") {
            ADFNode item(QStringLiteral("listItem"));
            item.setContent(QList<ADFNode>{inner});
            inner = item;
        }
        ADFNode outer(type);
        outer.setContent(QList<ADFNode>{inner});
        inner = outer;
    }
    ADFNode document(QStringLiteral("doc"));
    document.setContent(QList<ADFNode>{inner});
    return document;
}

// Four links that differ in scheme, with plain words between them. linksOpenOnlyWhenAllowed finds
// each by its text, so a new word must not contain, or come after something that contains, the
// word a test looks for.
const QByteArray linksParagraph =
    R"([{"type": "paragraph", "content": [)"
    R"({"type": "text", "text": "ouvrir", "marks": [{"type": "link", "attrs": {"href": "https://exemple.fr/a"}}]},)"
    R"({"type": "text", "text": " puis "},)"
    R"({"type": "text", "text": "piège", "marks": [{"type": "link", "attrs": {"href": "javascript:void 0"}}]},)"
    R"({"type": "text", "text": " et "},)"
    R"({"type": "text", "text": "fichier", "marks": [{"type": "link", "attrs": {"href": "file:///etc/passwd"}}]},)"
    R"({"type": "text", "text": " ou "},)"
    R"({"type": "text", "text": "courriel", "marks": [{"type": "link", "attrs": {"href": "mailto:ana@exemple.fr"}}]})"
    R"(]}])";

// In the first link, what stands before the "@" is user information and the host is what follows
// it. The second mixes a subject, which must survive, with attachment fields in two spellings, one
// of them with its value percent-encoded.
const QByteArray disguisedLinkParagraph =
    R"([{"type": "paragraph", "content": [)"
    R"({"type": "text", "text": "banque", "marks": [{"type": "link", "attrs": {"href": "https://www.banque.fr@evil.test/connexion"}}]},)"
    R"({"type": "text", "text": " ou "},)"
    R"({"type": "text", "text": "courriel", "marks": [{"type": "link", "attrs": {"href": "mailto:ana@exemple.fr?subject=Bonjour&attach=/home/ana/.ssh/id_rsa&Attachment=%2Fetc%2Fpasswd"}}]})"
    R"(]}])";

// Every block kind of a document: its JSON, the view it makes (by name; none for text blocks) and the text
// the document's text views show. Kept out of the test class, whose reader does not take addresses inside
// raw strings.
void addBlockRows()
{
    // The column names must match the QFETCH calls of blocks(), which looks the values up by name.
    // An empty "view" means that no widget is looked for.
    QTest::addColumn<QByteArray>("blocks");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraph") << "[" + paragraphOf("Bonjour") + "]" << QString() << "Bonjour";
    // An empty expected text is met both by a text view with nothing in it and by no text view at
    // all.
    QTest::newRow("empty paragraph") << QByteArray(R"([{"type": "paragraph"}])") << QString() << "";
    QTest::newRow("heading")
        << QByteArray(
               R"([{"type": "heading", "attrs": {"level": 1}, "content": [{"type": "text", "text": "Titre"}]}])")
        << QString() << "Titre";
    // The items are joined by a line break and not by the "|" that textOf puts between text views,
    // so this row also shows that a list of plain text is drawn in a single view.
    QTest::newRow("bullet list") << R"([{"type": "bulletList", "content": )" + itemsOf(2) + "}]" << QString()
                                 << "item\nitem";
    QTest::newRow("ordered list") << R"([{"type": "orderedList", "content": )" + itemsOf(2) + "}]"
                                  << QString() << "item\nitem";
    QTest::newRow("task list")
        << QByteArray(
               R"([{"type": "taskList", "content": [{"type": "taskItem", "attrs": {"state": "TODO"}, "content": [{"type": "text", "text": "faire"}]}]}])")
        << QString() << "faire";
    QTest::newRow("decision list")
        << QByteArray(
               R"([{"type": "decisionList", "content": [{"type": "decisionItem", "content": [{"type": "text", "text": "choisir"}]}]}])")
        << QString() << "choisir";
    // The rule takes an empty paragraph of its own in the shared text, hence two line breaks
    // between "a" and "b". The paragraphs around it stay in one text view.
    QTest::newRow("rule between paragraphs")
        << "[" + paragraphOf("a") + R"(, {"type": "rule"}, )" + paragraphOf("b") + "]" << QString()
        << "a\n\nb";
    // The ordinary string puts a backslash and an "n" into the JSON, where they are the escape for
    // a line break, so the parsed code has two lines.
    QTest::newRow("code block")
        << QByteArray(
               R"([{"type": "codeBlock", "attrs": {"language": "c"}, "content": [{"type": "text", "text": "x = 1;)"
               "\\n"
               R"(y = 2;", "marks": [{"type": "strong"}]}]}])")
        << "codeBlock"
        << "x = 1;\ny = 2;";
    QTest::newRow("quote") << R"([{"type": "blockquote", "content": [)" + paragraphOf("cité") + "]}]"
                           << "blockquote"
                           << "cité";
    QTest::newRow("panel") << R"([{"type": "panel", "attrs": {"panelType": "warning"}, "content": [)" +
                                  paragraphOf("attention") + "]}]"
                           << "panel"
                           << "attention";
    QTest::newRow("media draws nothing")
        << QByteArray(
               R"([{"type": "mediaSingle", "content": [{"type": "media", "attrs": {"id": "a-1", "type": "file"}}]}])")
        << QString() << "";
    QTest::newRow("table")
        << R"([{"type": "table", "content": [{"type": "tableRow", "content": [{"type": "tableCell", "content": [)" +
               paragraphOf("case") + "]}]}]}]"
        << "table"
        << "case";
    // A closed block has not made its content, so "caché" is absent from the text views. The title
    // does not show up either, as it is the text of a button and not of a text block.
    QTest::newRow("expand, closed") << R"([{"type": "expand", "attrs": {"title": "Plus"}, "content": [)" +
                                           paragraphOf("caché") + "]}]"
                                    << "expand"
                                    << "";
    QTest::newRow("nested expand, closed")
        << R"([{"type": "nestedExpand", "content": [)" + paragraphOf("caché") + "]}]"
        << "nestedExpand"
        << "";
    // Code needs a view of its own and cannot be part of a running text, so the list around it
    // becomes a widget too, unlike the lists of plain paragraphs above.
    QTest::newRow("list holding code")
        << QByteArray(
               R"([{"type": "bulletList", "content": [{"type": "listItem", "content": [{"type": "codeBlock", "content": [{"type": "text", "text": "x"}]}]}]}])")
        << "bulletList"
        << "x";
    // A container of unknown type leaves no trace of itself: its children are drawn as if they
    // stood in its place, and two paragraphs still share one text view.
    QTest::newRow("unknown container") << R"([{"type": "layoutSection", "content": [)" +
                                              paragraphOf("dedans") + "," + paragraphOf("aussi") + "]}]"
                                       << QString() << "dedans\naussi";
    QTest::newRow("unknown container holding code")
        << QByteArray(
               R"([{"type": "layoutSection", "content": [{"type": "codeBlock", "content": [{"type": "text", "text": "x"}]}]}])")
        << "codeBlock"
        << "x";
    QTest::newRow("unknown empty container")
        << QByteArray(R"([{"type": "layoutSection", "content": []}])") << QString() << "";
    QTest::newRow("text at block level")
        << QByteArray(R"([{"type": "text", "text": "seul"}])") << QString() << "seul";
    // A node of unknown type without content falls back to its "text" attribute.
    QTest::newRow("unknown leaf") << QByteArray(R"([{"type": "emoji", "attrs": {"text": "☺"}}])") << QString()
                                  << "☺";
    QTest::newRow("list item outside a list")
        << R"([{"type": "listItem", "content": [)" + paragraphOf("item") + "]}]" << QString() << "item";
}

} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data prepares.
// There are no fields: each slot makes its own view, so slots can be run alone or in another
// order.
class ADFContentViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDocumentDrawsNothing()
    {
        const auto view = shownView(documentOf("[]"));
        // No descendant of any kind: an empty document gets neither an empty text block nor a
        // label.
        QVERIFY(view->findChildren<QWidget *>().isEmpty());
    }

    void blocks_data() { addBlockRows(); }

    void blocks()
    {
        QFETCH(QByteArray, blocks);
        QFETCH(QString, view);
        QFETCH(QString, text);

        const auto shown = shownView(documentOf(blocks));
        // Rows with an empty name make no statement about widgets; their text alone is checked.
        if (!view.isEmpty())
            QVERIFY2(shown->findChild<QWidget *>(view), qPrintable(view));
        QCOMPARE(textOf(*shown), text);
        // Correct text could still be laid out with no height and stay invisible, so a block with
        // text must have some height. Zero is accepted for an empty one.
        for (const ADFTextBlock *block : textBlocksOf(*shown))
            QVERIFY(block->height() > 0 || block->document()->isEmpty());
    }

    // Levels of 1 or less give 20 pixels, level 2 gives 17, and levels 3 and 6 give 15. A level
    // that is missing or cannot be read as a number counts as 2, while "3" written as text is read
    // as 3.
    void headingSizes_data()
    {
        QTest::addColumn<QByteArray>("attrs");
        QTest::addColumn<int>("size");
        QTest::newRow("1") << QByteArray(R"({"level": 1})") << 20;
        QTest::newRow("2") << QByteArray(R"({"level": 2})") << 17;
        QTest::newRow("absent") << QByteArray("{}") << 17;
        QTest::newRow("3 as text") << QByteArray(R"({"level": "3"})") << 15;
        QTest::newRow("6") << QByteArray(R"({"level": 6})") << 15;
        QTest::newRow("0") << QByteArray(R"({"level": 0})") << 20;
        QTest::newRow("negative") << QByteArray(R"({"level": -1})") << 20;
        QTest::newRow("not a number") << QByteArray(R"({"level": "grand"})") << 17;
    }

    void headingSizes()
    {
        QFETCH(QByteArray, attrs);
        QFETCH(int, size);
        const auto view = shownView(documentOf(R"([{"type": "heading", "attrs": )" + attrs +
                                               R"(, "content": [{"type": "text", "text": "Titre"}]}])"));
        const QTextCharFormat format = formatOf(*textBlocksOf(*view).first(), QStringLiteral("Titre"));
        // Reads the pixel size set on the text itself. The property reads as 0 where it is not
        // set, so a size given in points, or inherited from the widget's font, would not pass.
        QCOMPARE(format.intProperty(QTextFormat::FontPixelSize), size);
        QCOMPARE(format.fontWeight(), int(QFont::DemiBold));
    }

    // A start written as text is read as a number, a missing one counts as 1, and zero is kept as
    // it is. The start of a bullet list has no effect.
    void markers_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("markers");
        QTest::newRow("from 3") << QByteArray(R"("type": "orderedList", "attrs": {"order": 3})") << 3
                                << QStringList{"3.", "4.", "5."};
        QTest::newRow("from 0") << QByteArray(R"("type": "orderedList", "attrs": {"order": 0})") << 2
                                << QStringList{"0.", "1."};
        QTest::newRow("no start") << QByteArray(R"("type": "orderedList")") << 2 << QStringList{"1.", "2."};
        QTest::newRow("start as text")
            << QByteArray(R"("type": "orderedList", "attrs": {"order": "7"})") << 1 << QStringList{"7."};
        QTest::newRow("bullets with a start")
            << QByteArray(R"("type": "bulletList", "attrs": {"order": 5})") << 2 << QStringList{"•", "•"};
        // Starts one below the largest signed 64-bit integer, so the second item reaches that
        // limit and the third goes past it. The expected markers end in 806, 807 and 808:
        // numbering in plain 64-bit arithmetic could not give the last one.
        QTest::newRow("past the integer limit")
            << QByteArray(R"("type": "orderedList", "attrs": {"order": "9223372036854775806"})") << 3
            << QStringList{"9223372036854775806.", "9223372036854775807.", "9223372036854775808."};
        QTest::newRow("from the lowest integer")
            << QByteArray(R"("type": "orderedList", "attrs": {"order": "-9223372036854775808"})") << 2
            << QStringList{"-9223372036854775808.", "-9223372036854775807."};
    }

    void markers()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, items);
        QFETCH(QStringList, markers);
        // The row holds the list's fields without the braces, so that the content can be added
        // here as one more field of the same object.
        const auto view = shownView(documentOf("[{" + list + R"(, "content": )" + itemsOf(items) + "}]"));
        QCOMPARE(markersOf(*textBlocksOf(*view).first()), markers);
    }

    void nestedListsNumberFromTheirOwnStart()
    {
        const auto view = shownView(documentOf(
            R"([{"type": "orderedList", "attrs": {"order": 4}, "content": [{"type": "listItem", "content": [)" +
            paragraphOf("a") + R"(, {"type": "orderedList", "content": )" + itemsOf(2) + "}]}]}]"));
        // Both lists are drawn in one text, so their markers come as one sequence in reading
        // order: the outer "4." and then the inner "1." and "2.". The inner list neither goes on
        // from 4 nor takes over its start.
        QCOMPARE(markersOf(*textBlocksOf(*view).first()), (QStringList{"4.", "1.", "2."}));
        const QList<TextDecoration> &decorations = textBlocksOf(*view).first()->decorations();
        // The inner list is indented past the outer marker column.
        QVERIFY(decorations.at(1).x > decorations.at(0).x);
    }

    // Either "DONE" or "DECIDED" ticks the box, whichever list the item is in, and the comparison
    // respects case. The states carry their own JSON quotes, because they are pasted in as values.
    void tasks_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("done");
        QTest::newRow("task done") << QByteArray("taskList") << QByteArray(R"("DONE")") << true;
        QTest::newRow("decision decided") << QByteArray("decisionList") << QByteArray(R"("DECIDED")") << true;
        QTest::newRow("task decided") << QByteArray("taskList") << QByteArray(R"("DECIDED")") << true;
        QTest::newRow("lower case") << QByteArray("taskList") << QByteArray(R"("done")") << false;
        QTest::newRow("to do") << QByteArray("taskList") << QByteArray(R"("TODO")") << false;
        QTest::newRow("undecided") << QByteArray("decisionList") << QByteArray(R"("UNDECIDED")") << false;
        QTest::newRow("no state") << QByteArray("taskList") << QByteArray() << false;
    }

    void tasks()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, state);
        QFETCH(bool, done);
        // Without a state the whole "attrs" field is left out together with its trailing comma,
        // which keeps the JSON valid and tests an item that has no attributes at all.
        const QByteArray attrs = state.isEmpty() ? QByteArray() : R"("attrs": {"state": )" + state + "},";
        // The children have the type "item", neither a task item nor a decision item, so the box
        // has to come from the list they are in.
        const auto view =
            shownView(documentOf(R"([{"type": ")" + list + R"(", "content": [{"type": "item", )" + attrs +
                                 R"( "content": [{"type": "text", "text": "tâche"}]}]}])"));
        const ADFTextBlock &block = *textBlocksOf(*view).first();
        QCOMPARE(block.decorations().size(), 1);
        QCOMPARE(block.decorations().first().kind, TextDecoration::Kind::box);
        QCOMPARE(block.decorations().first().done, done);
        const QTextCharFormat format = formatOf(block, QStringLiteral("tâche"));
        QCOMPARE(format.fontStrikeOut(), done);
        // An unfinished item must set no text colour of its own; a finished one is struck through
        // and given one.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), done);
    }

    // "Warning" with a capital gets the same symbol and colour as a missing type, those of "info":
    // the names are compared with their case.
    void panelStyles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("info") << "info"
                              << "info.circle.fill" << Theme::accent();
        QTest::newRow("unknown") << "Warning"
                                 << "info.circle.fill" << Theme::accent();
        QTest::newRow("absent") << QString() << "info.circle.fill" << Theme::accent();
        QTest::newRow("warning") << "warning"
                                 << "exclamationmark.triangle.fill" << QColor(255, 149, 0);
        QTest::newRow("error") << "error"
                               << "xmark.octagon.fill" << QColor(255, 59, 48);
        QTest::newRow("success") << "success"
                                 << "checkmark.circle.fill" << Theme::review();
        QTest::newRow("note") << "note"
                              << "note.text" << QColor(175, 82, 222);
    }

    void panelStyles()
    {
        QFETCH(QString, type);
        QFETCH(QString, symbol);
        QFETCH(QColor, colour);
        // A null string in the row stands for a panel without a type: it becomes nullopt here and
        // an attribute object without "panelType" below. The style is thus checked alone first,
        // then through the view that uses it.
        const ADFPanelStyle style =
            ADFPanelStyle::of(type.isNull() ? std::nullopt : std::optional<QString>(type));
        QCOMPARE(style.symbol(), symbol);
        QCOMPARE(style.color(), colour);
        const QByteArray attrs = type.isNull() ? "{}" : "{\"panelType\": \"" + type.toUtf8() + "\"}";
        const auto view = shownView(documentOf(R"([{"type": "panel", "attrs": )" + attrs +
                                               R"(, "content": [)" + paragraphOf("x") + "]}]"));
        // The panel's icon is found by its object name, which is the name of the symbol.
        QVERIFY(view->findChild<QWidget *>(symbol));
    }

    // The table has three uneven rows: two ordinary cells, then a header beside a wide cell, then
    // a single cell. This gives one case each for the shaded first row, a shaded header further
    // down, a column widened by one cell, and a place left empty.
    void tableShading()
    {
        const QByteArray cell = R"({"type": "tableCell", "content": [)" + paragraphOf("c") + "]}";
        const QByteArray wide =
            R"({"type": "tableCell", "content": [)" + paragraphOf("une cellule bien plus large") + "]}";
        const QByteArray header = R"({"type": "tableHeader", "content": [)" + paragraphOf("h") + "]}";
        const auto view =
            shownView(documentOf(R"([{"type": "table", "content": [{"type": "tableRow", "content": [)" +
                                 cell + "," + cell + R"(]}, {"type": "tableRow", "content": [)" + header +
                                 "," + wide + R"(]}, {"type": "tableRow", "content": [)" + cell + "]}]}]"));
        auto *table = view->findChild<ADFTableText *>();
        QVERIFY(table);
        QVERIFY(view->findChildren<ADFTableText *>().size() == 1);
        const QImage image = table->grab().toImage();
        // Samples the middle of a cell 3 pixels below its top, so as to read the background colour
        // rather than the ink of a letter.
        const auto shade = [&](int row, int column) {
            const QRectF cell = table->cellRect(row, column);
            return image.pixelColor(QPointF(cell.center().x(), cell.top() + 3).toPoint());
        };
        // The first row is shaded whatever its cells' type, but only header cells are semibold.
        QCOMPARE(formatOf(*table, QStringLiteral("c")).fontWeight(), int(QFont::Normal));
        QCOMPARE(formatOf(*table, QStringLiteral("h")).fontWeight(), int(QFont::DemiBold));
        QCOMPARE(shade(0, 0), shade(1, 0));
        QCOMPARE(shade(0, 1), shade(1, 0));
        QVERIFY(shade(1, 0) != shade(1, 1));
        QCOMPARE(shade(1, 1), shade(2, 0));
        // Columns are at least the minimum wide, and as wide as their widest cell; they line up.
        QCOMPARE(table->cellRect(0, 0).width(), 90.0);
        const QRectF wideCell = table->cellRect(1, 1);
        const qreal wideText =
            QFontMetricsF(table->font()).horizontalAdvance(QStringLiteral("une cellule bien plus large"));
        // The column must leave at least 16 pixels beyond the width of its longest text, measured
        // with the table's own font.
        QVERIFY2(wideCell.width() >= wideText + 16, qPrintable(QString::number(wideCell.width())));
        QCOMPARE(table->cellRect(0, 1).left(), wideCell.left());
        QCOMPARE(table->cellRect(0, 1).width(), wideCell.width());
        // A row with fewer cells than the widest leaves its last place empty: no shading, no border.
        QVERIFY(table->cellRect(2, 1).isNull());
        // The missing cell has no rectangle to ask, so its place is worked out from the middle of
        // the second column and the middle of the third row.
        const QPoint empty = QPointF(wideCell.center().x(), table->cellRect(2, 0).center().y()).toPoint();
        // A point 2 pixels from the right edge of the widget gives the colour where there is no
        // table. The check that follows makes sure that the last column ends before it; otherwise
        // the comparison would prove nothing.
        const QPoint outside(table->width() - 2, empty.y());
        QVERIFY(table->width() > wideCell.right() + 4);
        QCOMPARE(image.pixelColor(empty), image.pixelColor(outside));
        QCOMPARE(image.pixelColor(QPoint(empty.x(), qRound(table->cellRect(2, 0).bottom()) - 1)),
                 image.pixelColor(outside));
    }

    // Lists in cells side by side: each cell's markers beside its own items, wherever the painting begins.
    void tableCells_drawTheirOwnListMarkers()
    {
        const auto listOf = [](const QByteArray &first, const QByteArray &second) {
            return R"({"type": "tableCell", "content": [{"type": "bulletList", "content": [{"type": "listItem", "content": [)" +
                   paragraphOf(first) + R"(]}, {"type": "listItem", "content": [)" + paragraphOf(second) +
                   "]}]}]}";
        };
        const auto view =
            shownView(documentOf(R"([{"type": "table", "content": [{"type": "tableRow", "content": [)" +
                                 listOf("alpha", "beta") + "," + listOf("gamma", "delta") + "]}]}]"));
        auto *table = view->findChild<ADFTableText *>();
        QVERIFY(table);
        // Painted from the second items down, as when the page above was scrolled away.
        const QTextBlock secondLeft = table->document()->find(QStringLiteral("beta")).block();
        // Rounded down, so that the painted region starts at or just above the second item and
        // does not cut off its marker.
        const int from = qFloor(table->document()->documentLayout()->blockBoundingRect(secondLeft).top());
        QImage image(table->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The top of the region lands at the top of the image, so a point at height y in the table
        // is at y minus "from" in the image. The pixel test below makes the same subtraction.
        table->render(&image, QPoint(), QRegion(0, from, table->width(), table->height() - from));
        // "beta" is in the left cell and "delta" in the right one. With both checked, markers
        // drawn twice in the first column would leave the second word without ink beside it.
        for (const QString &word : {QStringLiteral("beta"), QStringLiteral("delta")}) {
            const QTextBlock block = table->document()->find(word).block();
            const QRectF line = table->document()->documentLayout()->blockBoundingRect(block);
            const QTextLine first = block.layout()->lineAt(0);
            const qreal textLeft = line.left() + first.x();
            // The marker sits in the item's indent, left of its text.
            bool inked = false;
            // The strip searched runs from 16 to 2 pixels left of the text. Stopping 2 pixels
            // short keeps the soft edge of the first letter from being taken for a marker.
            for (int x = qFloor(textLeft - 16); x < qFloor(textLeft - 2); ++x) {
                for (int y = qFloor(line.top()); y < qCeil(line.top() + first.height()); ++y)
                    inked = inked || qGray(image.pixel(x, y - from)) < 200;
            }
            QVERIFY2(inked, qPrintable(word));
        }
    }

    // The default title replaces one that is missing or is not text. An empty title is still a
    // title and stays empty.
    void expandTitles_data()
    {
        QTest::addColumn<QByteArray>("attrs");
        QTest::addColumn<QString>("title");
        QTest::newRow("title") << QByteArray(R"({"title": "Journal"})") << "Journal";
        QTest::newRow("absent") << QByteArray("{}") << "Détails";
        QTest::newRow("empty") << QByteArray(R"({"title": ""})") << "";
        QTest::newRow("not text") << QByteArray(R"({"title": [1]})") << "Détails";
    }

    void expandTitles()
    {
        QFETCH(QByteArray, attrs);
        QFETCH(QString, title);
        const auto view = shownView(documentOf(R"([{"type": "expand", "attrs": )" + attrs +
                                               R"(, "content": [)" + paragraphOf("caché") + "]}]"));
        QCOMPARE(view->findChild<QAbstractButton *>()->text(), title);
    }

    void expandBuildsItsContentOnFirstOpening()
    {
        const auto view =
            shownView(documentOf(R"([{"type": "expand", "content": [)" + paragraphOf("caché") + "]}]"));
        auto *button = view->findChild<QAbstractButton *>();
        QVERIFY(!button->isChecked());
        // The content is looked for by name before the first click, because building it ahead of
        // time would look the same on screen while costing the work for each closed block.
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("expandContent")));
        QTest::mouseClick(button, Qt::LeftButton);
        auto *content = view->findChild<QWidget *>(QStringLiteral("expandContent"));
        QVERIFY(content);
        QVERIFY(content->isVisible());
        QCOMPARE(textOf(*view), QStringLiteral("caché"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!content->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click hid the content and the third showed it again. A count of one rules out
        // a second copy being built when the block is reopened.
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("expandContent")).size(), 1);
    }

    void codeScrollsSideways()
    {
        const QByteArray line = QByteArray("x").repeated(400);
        // The width of 300 is far too narrow for 400 letters on one line, so there must be
        // something to scroll, while the scroller itself stays within the view.
        const auto view =
            shownView(documentOf(R"([{"type": "codeBlock", "content": [{"type": "text", "text": ")" + line +
                                 "\\n" + R"(fin"}]}])"),
                      nullptr, 300);
        auto *scroller = view->findChild<HorizontalScroller *>();
        QVERIFY(scroller);
        QVERIFY(scroller->maximumOffset() > 0);
        QVERIFY(scroller->width() <= 300);
        QVERIFY(view->findChildren<QScrollBar *>().isEmpty());
        // Far past the end on purpose: the offset must stop at its maximum.
        scroller->setOffset(100000);
        QCOMPARE(scroller->offset(), scroller->maximumOffset());
        // The stored line break stays, and the long line is not wrapped.
        QCOMPARE(textBlocksOf(*view).first()->document()->firstBlock().layout()->lineCount(), 2);
    }

    void deepDocuments_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("quotes") << "blockquote";
        QTest::newRow("panels") << "panel";
        QTest::newRow("lists") << "bulletList";
        QTest::newRow("unknown containers") << "layoutSection";
        // "mixed" is not a node type; nested() takes it as the request to cycle through its four
        // shapes.
        QTest::newRow("mixed") << "mixed";
    }

    // A document far deeper than any the tracker sends is drawn down to a limit, below which its text
    // is shown plain: nothing recurses as deep as the document.
    void deepDocuments()
    {
        QFETCH(QString, shape);
        const ADFNode document = nested(shape, 10'000);
        const auto view = shownView(document);
        // "fond" lies at the very bottom, below the limit where blocks stop being drawn as such,
        // so finding it shows that the deep part is flattened into text and not dropped.
        QVERIFY(textOf(*view).contains(QStringLiteral("fond")));
        // Painting is a separate pass through the nested widgets, so it is run as well; laying the
        // view out would not show that drawing copes with the depth.
        QVERIFY(!view->grab().isNull());
    }

    void largeDocuments_drawTheirBeginningAndSaySo_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("cut");
        QTest::newRow("the longest text field a tracker keeps") << QStringLiteral("field") << false;
        QTest::newRow("one text node of 300,000 characters") << QStringLiteral("node") << true;
        QTest::newRow("25,000 paragraphs") << QStringLiteral("paragraphs") << true;
        QTest::newRow("30,000 mentions") << QStringLiteral("mentions") << true;
    }

    void largeDocuments_drawTheirBeginningAndSaySo()
    {
        QFETCH(QString, shape);
        QFETCH(bool, cut);
        const ADFNode document = largeDocument(shape);

        const auto view = shownView(document);

        auto *note = view->findChild<QLabel *>(QStringLiteral("documentCut"));
        // The note must be there when the document is cut and absent when it is not, so a note
        // shown on a complete document fails too.
        QCOMPARE(note != nullptr, cut);
        const QString shown = textOf(*view);
        if (cut) {
            QVERIFY(note->isVisible());
            QVERIFY(note->text().contains(QStringLiteral("navigateur")));
            // Guards both ends: more than 1,000 characters, so that a view drawing next to nothing
            // does not pass, and at most 110,000, so that a node of 300,000 has clearly been cut.
            QVERIFY(shown.size() > 1000);
            QVERIFY(shown.size() <= 100'000 + 10'000);
            if (shape == u"node")
                QVERIFY(shown.startsWith(QStringLiteral("début x")));
        } else {
            QVERIFY(shown.size() >= 32'760);
        }
        // What the view holds is the whole document all the same.
        QCOMPARE(view->node(), document);
    }

    // A size is read as columns by rows, width first: {12, 150} is 150 rows of 12 cells, 1,800 in
    // all, and the last one reads "149.11" because both numbers count from 0.
    void largeTables_drawTheirFirstRowsAndColumnsAndSaySo_data()
    {
        // Each table as rows × columns, its cells reading "row.column" in a paragraph (or a code block,
        // which makes a view per cell), the first row of headers.
        QTest::addColumn<QList<QSize>>("tables");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("inPanel");
        QTest::addColumn<int>("cellsDrawn");
        QTest::addColumn<int>("viewCells");
        QTest::addColumn<QString>("lastCell");
        QTest::addColumn<bool>("cut");
        QTest::newRow("as large as a real table")
            << QList<QSize>{{12, 150}} << false << false << 1800 << 0 << "149.11" << false;
        QTest::newRow("300 rows of 8 columns")
            << QList<QSize>{{8, 300}} << false << false << 2400 << 0 << "299.7" << false;
        // Ten nodes a row (the row, and a cell, a paragraph and a text in each column): 999 rows after the
        // table's own node.
        QTest::newRow("10,000 rows, whole rows kept")
            << QList<QSize>{{3, 10'000}} << false << false << 2997 << 0 << "998.2" << true;
        // The cut is in width here: 200 cells are 100 columns in each of the two rows, ending at
        // "1.99". If the first row kept all its columns, the second would have no share left.
        QTest::newRow("10,000 columns, first columns kept")
            << QList<QSize>{{10'000, 2}} << false << false << 200 << 0 << "1.99" << true;
        // Four nodes a row: 2,499 rows and the table's own node make 9,997, and one more row would
        // pass 10,000. The last row kept is therefore number 2498.
        QTest::newRow("4,000 rows of one cell")
            << QList<QSize>{{1, 4'000}} << false << false << 2499 << 0 << "2498.0" << true;
        // Seven nodes a row. The first table is drawn whole and takes 7,001 nodes; of the 2,999
        // left to reach 10,000, the second takes 1 for itself and 428 rows of 7, or 2,997 in all.
        // That makes 1,428 rows of 2 cells, or 2,856.
        QTest::newRow("two tables share the bound")
            << QList<QSize>{{2, 1'000}, {2, 1'000}} << false << false << 2856 << 0 << "427.1" << true;
        // Inside a panel the rows become plain text without cells, so both counts are zero and the
        // last cell is empty; the start of the text is checked on its own further down.
        QTest::newRow("a table inside a panel, drawn as text")
            << QList<QSize>{{1, 3'000}} << false << true << 0 << 0 << "" << true;
        // These rows come to 2,400 times 4 nodes and one for the table, 9,601 in all, which stays
        // below the 10,000 that the other rows point to. The cut at 2,000 thus comes from a
        // separate, lower bound on cells that need a view each.
        QTest::newRow("cells of code, a view each, as far as their bound")
            << QList<QSize>{{1, 2'400}} << true << false << 2000 << 2000 << "1999.0" << true;
        QTest::newRow("a few cells of code")
            << QList<QSize>{{2, 3}} << true << false << 6 << 6 << "2.1" << false;
    }

    void largeTables_drawTheirFirstRowsAndColumnsAndSaySo()
    {
        QFETCH(QList<QSize>, tables);
        QFETCH(bool, code);
        QFETCH(bool, inPanel);
        QFETCH(int, cellsDrawn);
        QFETCH(int, viewCells);
        QFETCH(QString, lastCell);
        QFETCH(bool, cut);
        QList<ADFNode> blocks;
        for (const QSize &size : tables) {
            QList<ADFNode> rows;
            for (int r = 0; r < size.height(); ++r) {
                QList<ADFNode> cells;
                for (int c = 0; c < size.width(); ++c) {
                    ADFNode text(QStringLiteral("text"));
                    text.setText(QString::number(r) + u'.' + QString::number(c));
                    // The kind of block decides how the table is drawn: paragraphs let it be one
                    // text, while code forces a widget for each cell.
                    ADFNode block(code ? QStringLiteral("codeBlock") : QStringLiteral("paragraph"));
                    block.setContent(QList<ADFNode>{text});
                    ADFNode cell(r == 0 ? QStringLiteral("tableHeader") : QStringLiteral("tableCell"));
                    cell.setContent(QList<ADFNode>{block});
                    cells.append(cell);
                }
                ADFNode row(QStringLiteral("tableRow"));
                row.setContent(cells);
                rows.append(row);
            }
            ADFNode table(QStringLiteral("table"));
            table.setContent(rows);
            blocks.append(table);
        }
        // The tables are wrapped once they are complete, so the same cells are used with and
        // without the panel around them.
        if (inPanel) {
            ADFNode panel(QStringLiteral("panel"));
            panel.setContent(blocks);
            blocks = QList<ADFNode>{panel};
        }
        ADFNode document(QStringLiteral("doc"));
        document.setContent(blocks);

        const auto view = shownView(document);

        const QStringList cells = shownCellsOf(*view);
        QCOMPARE(cells.size(), cellsDrawn);
        if (!cells.isEmpty()) {
            // From the top left: the first rows, each from its first column.
            QCOMPARE(cells.constFirst(), QStringLiteral("0.0"));
            QCOMPARE(cells.constLast(), lastCell);
        }
        // Only cells holding more than text have views of their own.
        const QList<QWidget *> widgets = view->findChildren<QWidget *>();
        // Counts the cell widgets apart from the cells drawn. For a table drawn as text
        // shownCellsOf still finds its cells while this must be 0, so a return to one widget a
        // cell would show here.
        QCOMPARE(std::count_if(widgets.cbegin(), widgets.cend(),
                               [](const QWidget *widget) {
                                   return widget->objectName() == u"tableCell" ||
                                          widget->objectName() == u"tableHeader";
                               }),
                 viewCells);
        auto *note = view->findChild<QLabel *>(QStringLiteral("documentCut"));
        QCOMPARE(note != nullptr, cut);
        if (cut) {
            QVERIFY(note->isVisible());
            // Nothing is drawn after the note.
            QCOMPARE(view->layout()->itemAt(view->layout()->count() - 1)->widget(), note);
        }
        // With no cells to list, the beginning of the text tells whether the table was drawn from
        // its first cell.
        if (inPanel)
            QVERIFY(textOf(*view).startsWith(QStringLiteral("0.0")));
        // What the view holds is the whole document all the same.
        QCOMPARE(view->node(), document);
    }

    // A layout asks a wrapping text for its height at several widths in turn: each width is laid out once,
    // and again only once the font has changed.
    void heights_areMeasuredOncePerWidth()
    {
        const QString words = QStringLiteral("mot ").repeated(400);
        const auto view =
            shownView(documentOf(R"([{"type": "paragraph", "content": [{"type": "text", "text": ")" +
                                 words.toUtf8() + R"("}]}])"));
        ADFTextBlock *block = textBlocksOf(*view).first();
        QVERIFY(block->hasHeightForWidth());

        // The order of the questions matters: 300 first, then 500, so that the document is left
        // laid out at 500. Its text width tells which width was really laid out last, and serves
        // as the probe below.
        const int narrow = block->heightForWidth(300);
        const int wide = block->heightForWidth(500);
        QVERIFY(narrow > wide);
        QCOMPARE(block->document()->textWidth(), 500.0);
        // Asked again, the narrow width is answered without laying the text out at it.
        QCOMPARE(block->heightForWidth(300), narrow);
        QCOMPARE(block->document()->textWidth(), 500.0);
        QCOMPARE(block->heightForWidth(500), wide);

        // A new font makes the remembered heights wrong. At twice the size the text must be taller
        // at 300, and the document's width going back to 300 shows that it was measured anew.
        QFont larger = block->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        block->setFont(larger);
        QVERIFY(block->heightForWidth(300) > narrow);
        QCOMPARE(block->document()->textWidth(), 300.0);
    }

    // A run with no chance to break a line is laid out again for each line it wraps onto: at each width the
    // detail takes, a word of 100,000 letters took seconds. It wraps in a few milliseconds a width, and what
    // is copied of it is the document's own text.
    void unbreakableRuns_wrapWithoutFreezingAndCopyAsWritten_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("one word of 100,000 letters") << QStringLiteral("word");
        QTest::newRow("20,000 mentions written end to end") << QStringLiteral("mentions");
    }

    void unbreakableRuns_wrapWithoutFreezingAndCopyAsWritten()
    {
        QFETCH(QString, shape);
        QList<ADFNode> content;
        QString written;
        if (shape == u"word") {
            ADFNode text(QStringLiteral("text"));
            // 33,333 times three letters, 99,999 in one run without a space.
            written = QStringLiteral("mot").repeated(33'333);
            text.setText(written);
            content.append(text);
        } else {
            for (int i = 0; i < 20'000; ++i) {
                ADFNode mention(QStringLiteral("mention"));
                // The identifiers repeat from u-0 to u-49 while the shown text stays the same, so
                // what is copied does not depend on who is mentioned.
                mention.setAttribute(QStringLiteral("id"), JSONValue(u"u-%1"_qs.arg(i % 50)));
                mention.setAttribute(QStringLiteral("text"), JSONValue(QStringLiteral("@Anne")));
                content.append(mention);
            }
        }
        ADFNode paragraph(QStringLiteral("paragraph"));
        paragraph.setContent(content);
        ADFNode document(QStringLiteral("doc"));
        document.setContent(QList<ADFNode>{paragraph});
        const auto view = shownView(document);
        ADFTextBlock *block = textBlocksOf(*view).first();
        const qreal lineHeight = QFontMetricsF(block->font()).height();

        qint64 longest = 0;
        // The first three widths are new to this view, which shownView laid out at 600; the last
        // one returns to that width. The slowest of the four is kept, so that one slow width is
        // not hidden by an average.
        for (const int width : {420, 300, 560, 600}) {
            const qint64 start = threadMilliseconds();
            // Measuring the height, resizing and laying out are timed together, as a change of
            // width in the detail needs them all. The checks come after the clock is read and do
            // not count.
            view->resize(width, view->layout()->totalHeightForWidth(width));
            view->layout()->activate();
            longest = std::max(longest, threadMilliseconds() - start);
            // It wraps: it is drawn as many lines, each within the width.
            QVERIFY(block->height() > 20 * lineHeight);
            // No line may be wider than the view. Together with the 20 lines asked for above, this
            // tells real wrapping from a text that merely runs off the side.
            QVERIFY(block->document()->idealWidth() <= width);
        }
        // A frame's 50 ms in a release build.
        const qint64 budget = TimeBudget::ms(100);
        QVERIFY2(longest < budget, qPrintable(QString::number(longest) + u" ms"_qs));

        // Selecting by key goes to the text that has the focus. The copy is compared with what was
        // written, so anything put into the text to let it wrap must not come out with it.
        block->setFocus();
        QTest::keySequence(block, QKeySequence::SelectAll);
        const QString copied = block->selectedText();
        if (shape == u"word") {
            QCOMPARE(copied, written);
        } else {
            // As many mentions as the document's bound lets it draw, each whole.
            QVERIFY(copied.size() > 10'000);
            // "@Anne" has five characters, and the division drops any remainder: a copy of 10,003
            // characters would be compared with 2,000 names, or 10,000 characters, and fail. The
            // copy must thus be made of whole names, without anything between them.
            QCOMPARE(copied, QStringLiteral("@Anne").repeated(copied.size() / 5));
        }
    }

    // The answers are the labels of the two buttons, as the test presses the one whose text
    // matches.
    void linkWithUserInformation_opensOnlyAfterShowingTheHost_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancelled") << QStringLiteral("Annuler") << false;
        QTest::newRow("opened") << QStringLiteral("Ouvrir") << true;
    }

    void linkWithUserInformation_opensOnlyAfterShowingTheHost()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        const auto view = shownView(documentOf(disguisedLinkParagraph));
        QList<QUrl> opened;
        view->setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        ADFTextBlock *block = textBlocksOf(*view).first();

        // The click must return while the question is still open. A box that waited for its answer
        // inside the click would block the test before it could press a button.
        QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("banque")));
        QVERIFY(opened.isEmpty());
        // The box is looked for below the view's window, so it has to be made as a descendant of
        // it.
        QMessageBox *box = view->window()->findChild<QMessageBox *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral(u"Ce lien mène à « evil.test »"));
        QVERIFY(box->informativeText().contains(QStringLiteral("www.banque.fr@")));
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
        // After "Ouvrir" the address opens exactly as the document gives it, user information
        // included: the question informs the reader and does not rewrite the link.
        const QList<QUrl> expected{QUrl(QStringLiteral("https://www.banque.fr@evil.test/connexion"))};
        QCOMPARE(opened, opens ? expected : QList<QUrl>());
    }

    void questionTitle_showsTheHostsAsciiForm_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain ASCII host") << QStringLiteral("https://www.banque.fr@evil.test/")
                                          << QStringLiteral(u"Ce lien mène à « evil.test »");
        // The host starts with a Cyrillic letter that looks like a Latin "a". Only the ASCII form
        // in brackets makes the difference visible, so the title gives both.
        QTest::newRow("a Cyrillic letter in a familiar name")
            << QStringLiteral(u"https://paypal.com@\u0430pple.com/")
            << QStringLiteral(u"Ce lien mène à « \u0430pple.com » (xn--pple-43d.com)");
        // The same host written in ASCII gives the same title as the row above, whichever way the
        // document spells it.
        QTest::newRow("already in its ASCII form")
            << QStringLiteral("https://paypal.com@xn--pple-43d.com/")
            << QStringLiteral(u"Ce lien mène à « \u0430pple.com » (xn--pple-43d.com)");
        // Qt writes a host under a domain of no known policy in its ASCII form already: it is not repeated.
        QTest::newRow("shown in ASCII already")
            << QStringLiteral(u"https://a@b\u00fccher.example/")
            << QStringLiteral(u"Ce lien mène à « xn--bcher-kva.example »");
    }

    void questionTitle_showsTheHostsAsciiForm()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        QCOMPARE(LinkOpener::userInfoTitle(QUrl(address)), title);
    }

    // The link opens at the click, without a question: the "@" of a mail address is part of the
    // address and not user information before a host. Both attachment fields go, in spite of their
    // different spelling and case, and the subject stays.
    void mailLink_losesItsAttachments()
    {
        const auto view = shownView(documentOf(disguisedLinkParagraph));
        QList<QUrl> opened;
        view->setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        ADFTextBlock *block = textBlocksOf(*view).first();

        QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("courriel")));

        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:ana@exemple.fr?subject=Bonjour"))});
    }

    void linksOpenOnlyWhenAllowed()
    {
        const auto view = shownView(documentOf(linksParagraph));
        QList<QUrl> opened;
        view->setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        ADFTextBlock *block = textBlocksOf(*view).first();

        // Two links with schemes that are refused and one word that is not a link, clicked before
        // any allowed link so that the list must still be empty afterwards. The words go through
        // fromUtf8 because of the accent.
        for (const char *word : {"piège", "fichier", "puis"})
            QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QString::fromUtf8(word)));
        QVERIFY(opened.isEmpty());
        // A refused link is not reported as a link at all, so code that asks what lies under the
        // mouse treats it as ordinary text.
        QVERIFY(block->linkAt(pointOf(*block, QStringLiteral("piège"))).isEmpty());

        // The two allowed schemes, web and mail. The list is compared in the order of the clicks.
        QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("ouvrir")));
        QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("courriel")));
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://exemple.fr/a")),
                                      QUrl(QStringLiteral("mailto:ana@exemple.fr"))}));

        // A press that starts on a link and ends elsewhere selects text instead of opening it.
        QTest::mousePress(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("ouvrir")));
        QTest::mouseMove(block, pointOf(*block, QStringLiteral("courriel")));
        QTest::mouseRelease(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("courriel")));
        QCOMPARE(opened.size(), 2);
        QVERIFY(!block->selectedText().isEmpty());
    }

    // A table drawn as one text: its links open on a click, and its text is selected across cells.
    void tableCells_openLinksAndSelectAcrossCells()
    {
        const QByteArray linked =
            R"({"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "voir "},
               {"type": "text", "text": "ticket", "marks": [{"type": "link", "attrs": {"href": "https://exemple.fr/t"}}]}]}]})";
        const QByteArray plain =
            R"({"type": "tableCell", "content": [)" + paragraphOf("autre cellule") + "]}";
        const auto view =
            shownView(documentOf(R"([{"type": "table", "content": [{"type": "tableRow", "content": [)" +
                                 plain + "," + linked + "]}]}]"));
        QList<QUrl> opened;
        view->setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        auto *table = view->findChild<ADFTableText *>();
        QVERIFY(table);

        // "voir" and the link are in the same cell and the same paragraph, so this shows that the
        // link covers its own text and not the whole cell.
        QVERIFY(table->linkAt(pointOf(*table, QStringLiteral("voir"))).isEmpty());
        QTest::mouseClick(table, Qt::LeftButton, {}, pointOf(*table, QStringLiteral("ticket")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://exemple.fr/t"))});

        // The drag goes from the first cell of the row to the second. Finding a word from each in
        // the selection shows that it crosses the border between them, which separate widgets
        // would not allow.
        QTest::mousePress(table, Qt::LeftButton, {}, pointOf(*table, QStringLiteral("cellule")));
        QTest::mouseMove(table, pointOf(*table, QStringLiteral("voir")));
        QTest::mouseRelease(table, Qt::LeftButton, {}, pointOf(*table, QStringLiteral("voir")));
        QVERIFY2(table->selectedText().contains(QStringLiteral("cellule")),
                 qPrintable(table->selectedText()));
        QVERIFY2(table->selectedText().contains(QStringLiteral("voir")), qPrintable(table->selectedText()));
        // Still the one link from the click before: the drag opened nothing.
        QCOMPARE(opened.size(), 1);
    }

    // As in a browser, Tab goes from link to link, then on; backwards the same way. The link the keyboard is
    // on wears the ring, and Return or Space opens it as a click does. A link in bold parts is one stop.
    void linksAreReachedByTabAndOpenedFromTheKeyboard()
    {
        // With "strong" set, the text carries a second mark, listed before the link. This makes a
        // neighbouring piece with the same address but another format.
        const auto linked = [](const char *text, const char *href, bool strong = false) {
            return QByteArray("{\"type\": \"text\", \"text\": \"") + text + "\", \"marks\": [" +
                   (strong ? "{\"type\": \"strong\"}, " : "") +
                   "{\"type\": \"link\", \"attrs\": {\"href\": \"" + href + "\"}}]}";
        };
        const auto plain = [](const char *text) {
            return QByteArray("{\"type\": \"text\", \"text\": \"") + text + "\"}";
        };
        // The first two linked pieces share an address and touch, so they count as one link; the
        // one with the refused scheme counts as none. That leaves two stops, 0 and 1.
        const ADFNode document = documentOf(
            "[{\"type\": \"paragraph\", \"content\": [" + plain("voir ") + "," +
            linked("premier", "https://exemple.fr/1") + "," + linked(" lien", "https://exemple.fr/1", true) +
            "," + plain(" puis ") + "," + linked("second", "https://exemple.fr/2") + "," + plain(" et ") +
            "," + linked("refusé", "javascript:alert") + "]}]");
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *view = new ADFContentView(document, 8, true, nullptr);
        auto *after = new QLineEdit;
        // Adding the widgets to the layout makes them children of the window, which deletes them
        // when it goes out of scope. Their order in the column is also the order in which they
        // were made, which Tab follows.
        column->addWidget(before);
        column->addWidget(view);
        column->addWidget(after);
        QList<QUrl> opened;
        view->setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        window.resize(600, 300);
        window.show();
        // Keyboard focus takes effect only in an active window, so the test waits for that before
        // it sets any.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ADFTextBlock *block = textBlocksOf(*view).first();
        QTRY_COMPARE(block->links().size(), 2);
        before->setFocus(Qt::TabFocusReason);
        // Taken while the focus is on the field above, as the picture without a ring that the
        // focused block is compared with.
        const QImage atRest = block->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(block->hasFocus());
        QCOMPARE(block->focusedLink(), 0);
        QVERIFY(block->grab().toImage() != atRest);
        QTest::keyClick(block, Qt::Key_Return);
        QCOMPARE(opened, QList<QUrl>{QUrl(u"https://exemple.fr/1"_qs)});

        QTest::keyClick(block, Qt::Key_Tab);
        QCOMPARE(block->focusedLink(), 1);
        QTest::keyClick(block, Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QUrl(u"https://exemple.fr/2"_qs));

        // From the last link Tab leaves the block instead of going round to the first, and the
        // block forgets which link was current.
        QTest::keyClick(block, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(block->focusedLink(), -1);
        // Coming in backwards lands on the last link, not on the first, so the way back passes the
        // same stops in reverse order.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(block->hasFocus());
        QCOMPARE(block->focusedLink(), 1);
        QTest::keyClick(block, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(block->focusedLink(), 0);
        QTest::keyClick(block, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
        // Still two: moving the focus through the links opens none of them.
        QCOMPARE(opened.size(), 2);
    }

    void themeAndUserRestyleWithoutRebuilding()
    {
        // Declared before the view, so that it is destroyed after it: the view is given its
        // address and reacts to its changes.
        DetailContext context;
        context.setCurrentUserId(QStringLiteral("me-1"));
        const ADFNode document = documentOf(R"([{"type": "paragraph", "content": [
            {"type": "mention", "attrs": {"id": "me-1", "text": "@moi"}}, {"type": "text", "text": " et "},
            {"type": "mention", "attrs": {"id": "u-2", "text": "@autre"}}]}])");
        const auto view = shownView(document, &context);
        ADFTextBlock *block = textBlocksOf(*view).first();
        // Asks for the property as well as the colour, so a background that was never set does not
        // count as a highlight, and neither does a fully transparent one.
        const auto highlighted = [&](const QString &word) {
            return formatOf(*block, word).background().color().alpha() > 0 &&
                   formatOf(*block, word).hasProperty(QTextFormat::BackgroundBrush);
        };
        QVERIFY(highlighted(QStringLiteral("@moi")));
        QVERIFY(!highlighted(QStringLiteral("@autre")));

        context.setCurrentUserId(QStringLiteral("u-2"));
        // Grabbing makes the view paint, by which time the new user must show. The block is then
        // still the same object: the formats were changed in place and the text was not built
        // again.
        view->grab();
        QCOMPARE(textBlocksOf(*view).first(), block);
        QVERIFY(!highlighted(QStringLiteral("@moi")));
        QVERIFY(highlighted(QStringLiteral("@autre")));

        const AccentChoice before = Theme::accentChoice();
        // Picks an accent that differs from the current one, as publishing the same one could
        // leave nothing to see.
        const AccentChoice other = before == AccentChoice::green ? AccentChoice::pink : AccentChoice::green;
        Theme::publishAccent(other);
        view->grab();
        // Put back before the checks, because a failed check returns from the slot at once and
        // would leave the changed accent to the tests that follow. The view is not painted after
        // this, so its text still has the colour of the last painting, which is the one compared
        // below.
        Theme::publishAccent(before);
        QCOMPARE(textBlocksOf(*view).first(), block);
        QCOMPARE(formatOf(*block, QStringLiteral("@moi")).foreground().color(), Theme::color(other));

        // An equal document leaves the existing blocks alone. The different one after it replaces
        // the content, so "block" must not be used from there on.
        view->setNode(document);
        QCOMPARE(textBlocksOf(*view).first(), block);
        view->setNode(documentOf("[" + paragraphOf("autre") + "]"));
        QCOMPARE(textOf(*view), QStringLiteral("autre"));
    }

    void textIsSelectableOnlyWhenAsked()
    {
        const ADFNode document = documentOf("[" + paragraphOf("du texte") + "]");
        // Made by hand because shownView asks for selectable text. The drag below is of the kind
        // that selects text elsewhere in these tests.
        ADFContentView fixed(document, 8, false, nullptr);
        fixed.resize(400, 100);
        fixed.show();
        ADFTextBlock *block = textBlocksOf(fixed).first();
        QTest::mousePress(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("du")));
        QTest::mouseMove(block, pointOf(*block, QStringLiteral("texte")));
        QTest::mouseRelease(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("texte")));
        QVERIFY(block->selectedText().isEmpty());
        // Text that cannot be selected does not take the focus either, so Tab does not stop on it.
        QCOMPARE(block->focusPolicy(), Qt::NoFocus);
    }
};

// Makes the QApplication that widgets need and runs the slots. The include after it is required
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ADFContentViewTest)
#include "tst_adfcontentview.moc"
