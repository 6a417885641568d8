/*
 * Exercises ADFMarkdown in both directions: Markdown text read into ADFNode trees, and trees
 * written as Markdown and read again. The helpers in the unnamed namespace serve the two ends of a
 * check: small builders make the trees to write, and describe() turns a tree into one line of
 * text, so expected results are string literals and random task identifiers compare equal. The
 * tests start with the whole reader, go down to its parts (list lines, inline runs, headings),
 * then try very deep input and several threads, and end with round trips and sameDocument().
 * Unlike sameDocument(), describe() sees mark order and how text is cut into nodes, so the two
 * kinds of check are not interchangeable.
 */
#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFMarkdownDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A compact, complete picture of a tree: type, " v" version, "text" in quotes, {marks}, (attributes)
// and [children]; an absent field shows nothing, an empty one shows its brackets. Task identifiers
// are random, so a well-formed one shows as "#".
QString describe(const ADFNode &node);

// Strings are quoted and other values are not, so the text '1' and the number 1 stay apart in a
// comparison. Expected results such as level=1 rely on string() also giving a text for a number.
QString describeValue(const JSONValue &value)
{
    if (value.kind() == JSONValue::Kind::String)
        return u'\'' + *value.string() + u'\'';
    // A value that has no text form shows as a question mark instead of failing, so the difference
    // still appears in the compared strings.
    return value.string().value_or(QStringLiteral("?"));
}

// The pairs come out in the container's own iteration order, and the expected strings depend on
// it: localId stands before state in each task item.
QString describeAttributes(const JSONValue::Object &attrs)
{
    // Matches only a whole value of 8, three times 4 and 12 upper-case hexadecimal digits. A
    // lower-case or braced identifier does not match, is printed in full and so fails the
    // comparison with "#". Being static, the expression is built once for all calls.
    static const QRegularExpression upperUuid(
        QStringLiteral("\\A[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\z"));
    QStringList parts;
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it) {
        // The kind is tested before string() is dereferenced. A localId that is no string, or such
        // as 'a', goes through describeValue() like any other attribute.
        const bool localId = it.key() == u"localId" && it.value().kind() == JSONValue::Kind::String &&
                             upperUuid.match(*it.value().string()).hasMatch();
        parts.append(it.key() + u'=' + (localId ? QStringLiteral("#") : describeValue(it.value())));
    }
    return u'(' + parts.join(u';') + u')';
}

// Also used on its own for inline results, which have no parent node. An empty list gives an empty
// string, which is what the row for an empty line expects.
QString describeAll(const QList<ADFNode> &nodes)
{
    QStringList parts;
    for (const ADFNode &node : nodes)
        parts.append(describe(node));
    return parts.join(u',');
}

// Calls describeAll() for the children, which calls back here, hence the declaration further up.
// The parts come in a fixed order, so a level-2 heading holding bold text reads
// heading(level=2)[text"Gras"{strong}].
QString describe(const ADFNode &node)
{
    QString out = node.type();
    // Tests whether a version is present; the number itself is behind the dereference. In the
    // expected strings only the root shows one, as doc v1.
    if (node.version())
        out += QStringLiteral(" v%1").arg(*node.version());
    if (node.hasText())
        out += u'"' + *node.text() + u'"';
    if (node.marks()) {
        QStringList marks;
        // Marks are listed in the order the node holds them, so {strong,em} and {em,strong} are
        // different results here. Expected trees must therefore use the order the reader gives.
        for (const ADFMark &mark : *node.marks())
            marks.append(mark.attrs ? mark.type + describeAttributes(*mark.attrs) : mark.type);
        out += u'{' + marks.join(u',') + u'}';
    }
    if (node.attrs())
        out += describeAttributes(*node.attrs());
    if (node.hasContent())
        out += u'[' + describeAll(node.content()) + u']';
    return out;
}

// Builders for the documents the round-trip tests write.
ADFNode node(const QString &type, const QList<ADFNode> &content, const JSONValue::Object &attrs = {})
{
    ADFNode result;
    result.setType(type);
    // Content is set even when the list is empty, so paragraph({}) shows as paragraph[]. A node
    // that must have no content field at all is made with leaf().
    result.setContent(content);
    // An empty set of attributes is not stored, because describe() would show it as "()" and the
    // comparison with a node that has none would fail.
    if (!attrs.isEmpty())
        result.setAttrs(attrs);
    return result;
}

// Never sets the content, so describe() shows no brackets. Serves for hard breaks, rules, media
// and the other childless nodes, and as the base of text().
ADFNode leaf(const QString &type, const JSONValue::Object &attrs = {})
{
    ADFNode result;
    result.setType(type);
    if (!attrs.isEmpty())
        result.setAttrs(attrs);
    return result;
}

// Leaves the attributes unset, so the mark prints as its bare type. Only link() adds any.
ADFMark mark(const QString &type)
{
    ADFMark result;
    result.type = type;
    return result;
}

// The address is stored as given, with no encoding. In a round trip it must already be in the form
// the reader gives back, or the two trees will differ.
ADFMark link(const QString &href)
{
    ADFMark result = mark(QStringLiteral("link"));
    result.attrs = JSONValue::Object{{QStringLiteral("href"), JSONValue(href)}};
    return result;
}

// Without marks the field stays unset, as in the plain text that the reader gives; an empty list
// would print as "{}" and never match.
ADFNode text(const QString &content, const QList<ADFMark> &marks = {})
{
    ADFNode result = leaf(QStringLiteral("text"));
    result.setText(content);
    if (!marks.isEmpty())
        result.setMarks(marks);
    return result;
}

// Sets version 1, which the reader also puts on the root. Without it a built tree could not equal
// a read one in describe().
ADFNode doc(const QList<ADFNode> &blocks)
{
    ADFNode result = node(QStringLiteral("doc"), blocks);
    result.setVersion(1);
    return result;
}

ADFNode paragraph(const QList<ADFNode> &content)
{
    return node(QStringLiteral("paragraph"), content);
}

// Does not add a paragraph by itself: item({}) is an item without any block, which one of the
// round-trip rows needs.
ADFNode item(const QList<ADFNode> &content)
{
    return node(QStringLiteral("listItem"), content);
}

ADFNode bullets(const QList<ADFNode> &items)
{
    return node(QStringLiteral("bulletList"), items);
}

// Leaves the order out when the list starts at 1, as the reader does: "1. x" gives a plain
// orderedList and "3. x" gives order=3. A list that states order 1 has to be built with node().
ADFNode numbered(const QList<ADFNode> &items, int order = 1)
{
    return node(QStringLiteral("orderedList"), items,
                order == 1 ? JSONValue::Object{}
                           : JSONValue::Object{{QStringLiteral("order"), JSONValue(order)}});
}

// Each call draws a new identifier in the upper-case form without braces that describe() shows as
// "#". Two trees built or read apart thus compare equal as strings although their identifiers
// differ.
ADFNode task(const QString &state, const QList<ADFNode> &content)
{
    return node(
        QStringLiteral("taskItem"), content,
        {{QStringLiteral("localId"), JSONValue(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())},
         {QStringLiteral("state"), JSONValue(state)}});
}

// The list carries an identifier of its own, apart from those of its items.
ADFNode tasks(const QList<ADFNode> &items)
{
    return node(QStringLiteral("taskList"), items,
                {{QStringLiteral("localId"),
                  JSONValue(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())}});
}

// The whole code is one text child with its line feeds inside, not a sequence of hard breaks. A
// text child is added in any case, so an empty code block has to be built with node() and no
// children.
ADFNode code(const QString &language, const QString &lines)
{
    return node(QStringLiteral("codeBlock"), {text(lines)},
                language.isEmpty() ? JSONValue::Object{}
                                   : JSONValue::Object{{QStringLiteral("language"), JSONValue(language)}});
}

// The level is stored as a JSON number, so it prints without quotes, as in level=2.
ADFNode heading(int level, const QList<ADFNode> &content)
{
    return node(QStringLiteral("heading"), content, {{QStringLiteral("level"), JSONValue(level)}});
}

ADFNode quote(const QList<ADFNode> &blocks)
{
    return node(QStringLiteral("blockquote"), blocks);
}

// Depth of nested lists, counting the outermost.
int listDepth(const ADFNode &list)
{
    int depth = 1;
    // Goes down in a loop and follows a single path: at each level, the last bullet list found in
    // the items. That suits a chain where one item per level holds the next list; for trees with
    // several branches deepestList() takes the maximum.
    const ADFNode *current = &list;
    for (;;) {
        // Has to start from null at each level, since a null value after the search is what ends
        // the walk.
        const ADFNode *nested = nullptr;
        for (const ADFNode &listItem : current->content()) {
            for (const ADFNode &child : listItem.content()) {
                if (child.type() == u"bulletList")
                    nested = &child;
            }
        }
        if (!nested)
            return depth;
        ++depth;
        current = nested;
    }
}

// Recurses once per nested bullet list. The test that uses it first compares listDepth() with the
// limit and stops there on a difference, so the recursion stays shallow. Ordered lists and their
// items are not counted.
int itemCount(const ADFNode &list)
{
    int count = 0;
    for (const ADFNode &listItem : list.content()) {
        ++count;
        for (const ADFNode &child : listItem.content()) {
            if (child.type() == u"bulletList")
                count += itemCount(child);
        }
    }
    return count;
}

// The deepest nesting of lists that a document can hold: 64 nodes from the root down to the text of
// an item's paragraph, two nodes per level (the list and its item).
constexpr int deepestListLevel = 30;

// Knows only the inline types that Markdown is read into. A mention or an emoji inside an inline
// container would be reported by collectFaults() as misplaced.
bool isInlineType(const QString &type)
{
    return type == u"text" || type == u"hardBreak";
}

// A taskList is not one of these: its children are task items, with a check of their own, and
// deepestList() must pass over it for the level count of the "task first" shape to hold.
bool isListType(const QString &type)
{
    return type == u"bulletList" || type == u"orderedList";
}

// The faults that would make the tracker refuse a written document, as "path: problem"; none for a
// valid one. Also counts the items of every list. The recursion is bounded by the JSON depth, which
// the caller checks first.
void collectFaults(const QJsonObject &node, const QString &path, int depth, QStringList &faults, int &items)
{
    // Works on parsed JSON instead of ADFNode, so a fault that arises while writing shows up too.
    // An absent type reads as an empty string and absent content as an empty array, so a leaf
    // simply has no children to visit.
    const QString type = node.value(u"type"_qs).toString();
    const QJsonArray children = node.value(u"content"_qs).toArray();
    const bool inlineContainer = ADFNode::inlineContainers().contains(type);
    // List items and task items share one count, because the caller compares it with the number of
    // input lines, and each of those lines makes exactly one item of either kind.
    if (type == u"listItem" || type == u"taskItem")
        ++items;
    if (type == u"listItem" && children.isEmpty())
        faults.append(path + u": item without a block"_qs);
    // The root counts as 1, so the list at level n stands at 2n and the text of its item at 2n +
    // 3: 63 for level 30, but 65 for level 31. A quotation around the list adds one, which makes
    // 64 at level 30. The same deepest level therefore holds with and without a quotation.
    if (depth > ADFNode::maxDepth)
        faults.append(path + u": deeper than the limit"_qs);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QJsonObject child = children.at(i).toObject();
        const QString childType = child.value(u"type"_qs).toString();
        const QString childPath = path + u'/' + childType;
        // Works both ways: text directly in a list is a fault, and so is a paragraph inside a
        // paragraph. One child can give several faults, for instance a text in a bulletList, which
        // is both misplaced and not an item.
        if (isInlineType(childType) != inlineContainer)
            faults.append(childPath + u": misplaced in "_qs + type);
        if (isListType(type) && childType != u"listItem")
            faults.append(childPath + u": not an item of "_qs + type);
        if (type == u"taskList" && childType != u"taskItem")
            faults.append(childPath + u": not a task"_qs);
        // Only the first child is bound to be a paragraph; nested lists may follow it. This is why
        // the loop runs over an index.
        if (type == u"listItem" && i == 0 && childType != u"paragraph")
            faults.append(childPath + u": item not opened by a paragraph"_qs);
        // The fault list and the item count are shared by the whole recursion, while path and
        // depth belong to each branch. A fault thus reads like "doc/bulletList/text: misplaced in
        // bulletList".
        collectFaults(child, childPath, depth + 1, faults, items);
    }
}

// The deepest nesting of lists under a node.
int deepestList(const ADFNode &node)
{
    // Takes the maximum over the children, not their sum, so two lists side by side count as one
    // level.
    int deepest = 0;
    for (const ADFNode &child : node.content())
        deepest = std::max(deepest, deepestList(child));
    // Only a list adds a level; the item, quotation or root in between hands on the value of its
    // children. A list whose item holds another list gives 2.
    return isListType(node.type()) ? deepest + 1 : deepest;
}

} // namespace

// Qt Test calls each private slot in turn. A slot whose name ends in _data fills a table for the
// slot of the same name, which then runs once per row and fetches the columns by name, so the
// names in addColumn() and QFETCH must agree in name and type.
class MarkdownDocumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a Markdown text with the describe() form of the whole document. The rows go
    // by kind of block: paragraphs, headings, rules, lists, tasks, code, quotations and a few
    // marks.
    void document_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty text gives an empty doc") << QString() << u"doc v1[]"_qs;
        // A line holding just spaces and tabs counts as blank, so it gives no paragraph of white
        // space.
        QTest::newRow("blank lines only give an empty doc") << u"\n \t\n"_qs << u"doc v1[]"_qs;
        QTest::newRow("consecutive lines make one paragraph with a hard break")
            << u"Ligne 1\nLigne 2"_qs << u"doc v1[paragraph[text\"Ligne 1\",hardBreak,text\"Ligne 2\"]]"_qs;
        QTest::newRow("a blank line separates paragraphs")
            << u"Ligne 1\n\nLigne 2"_qs
            << u"doc v1[paragraph[text\"Ligne 1\"],paragraph[text\"Ligne 2\"]]"_qs;
        // Leading spaces are part of a paragraph's text, whereas a heading drops those around its
        // title.
        QTest::newRow("paragraph lines keep their leading spaces")
            << u"a\n   b"_qs << u"doc v1[paragraph[text\"a\",hardBreak,text\"   b\"]]"_qs;

        QTest::newRow("level-1 heading") << u"# Titre"_qs << u"doc v1[heading(level=1)[text\"Titre\"]]"_qs;
        QTest::newRow("level-6 heading trimmed")
            << u"  ######   Titre  "_qs << u"doc v1[heading(level=6)[text\"Titre\"]]"_qs;
        QTest::newRow("seven hashes are a paragraph")
            << u"####### x"_qs << u"doc v1[paragraph[text\"####### x\"]]"_qs;
        QTest::newRow("a hash glued to the title is a paragraph")
            << u"##Titre"_qs << u"doc v1[paragraph[text\"##Titre\"]]"_qs;
        // The heading has its content field, but nothing in it, hence the empty brackets.
        QTest::newRow("a lone hash is an empty heading") << u"#"_qs << u"doc v1[heading(level=1)[]]"_qs;
        QTest::newRow("a heading ends the paragraph above")
            << u"texte\n## Suite"_qs
            << u"doc v1[paragraph[text\"texte\"],heading(level=2)[text\"Suite\"]]"_qs;

        // Spaces before the marker and a tab after it are allowed, and rules on consecutive lines
        // need no blank line between them.
        QTest::newRow("three kinds of rule") << u"---\n ***\t\n___"_qs << u"doc v1[rule,rule,rule]"_qs;
        // A rule takes exactly three characters here, where CommonMark would take three or more.
        QTest::newRow("four dashes are text") << u"----"_qs << u"doc v1[paragraph[text\"----\"]]"_qs;

        QTest::newRow("nested bullet list")
            << u"- a\n  - b\n- c"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]]]],"
               "listItem[paragraph[text\"c\"]]]]"_qs;
        // The second line is nine columns deeper, yet opens a single level: what counts is being
        // deeper than the list above, not by how much.
        QTest::newRow("deeper by any amount nests one level")
            << u"- a\n         - b"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]]]]]]"_qs;
        // The indents are 0, 4 and 2. At 2 the line is left of the nested list, which ends, but
        // still right of the outer one, so it stays in the item of "a" and opens a second list
        // there.
        QTest::newRow("less indented than the nested list reopens one in the parent's item")
            << u"- a\n    - b\n  - c"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]]],"
               "bulletList[listItem[paragraph[text\"c\"]]]]]]"_qs;
        // One line is indented by a tab and the next by four spaces; they are items of the same
        // nested list only if both count as 4.
        QTest::newRow("a tab indents by four")
            << u"- a\n\t- b\n    - c"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]],"
               "listItem[paragraph[text\"c\"]]]]]]"_qs;
        QTest::newRow("ordered list keeps its start number")
            << u"3. x\n4. y"_qs
            << u"doc v1[orderedList(order=3)[listItem[paragraph[text\"x\"]],listItem[paragraph[text\"y\"]]]]"_qs;
        // The second item would be number 7 but counts on from the first. As the list starts at 1,
        // no order attribute is written.
        QTest::newRow("only the first number counts")
            << u"1. x\n7. y"_qs
            << u"doc v1[orderedList[listItem[paragraph[text\"x\"]],listItem[paragraph[text\"y\"]]]]"_qs;
        // Zero differs from the default of 1, so it must be stated; treating 0 as "no number"
        // would lose it.
        QTest::newRow("start at zero is kept")
            << u"0. x"_qs << u"doc v1[orderedList(order=0)[listItem[paragraph[text\"x\"]]]]"_qs;
        QTest::newRow("leading zeros read as the number")
            << u"007) x"_qs << u"doc v1[orderedList(order=7)[listItem[paragraph[text\"x\"]]]]"_qs;
        QTest::newRow("a parenthesis marks an ordered item")
            << u"1) x"_qs << u"doc v1[orderedList[listItem[paragraph[text\"x\"]]]]"_qs;
        // The character is a digit, so the line is an item, but its value is not read: the number
        // becomes 1 and no order appears.
        QTest::newRow("numerals of another script count as one")
            << u"\u0663. x"_qs << u"doc v1[orderedList[listItem[paragraph[text\"x\"]]]]"_qs;
        // The kind of list is set by its first line. A line of the other kind at the same indent
        // ends it and opens a sibling list.
        QTest::newRow("ordered then bullet at the same indent are two lists")
            << u"1. x\n- y"_qs
            << u"doc v1[orderedList[listItem[paragraph[text\"x\"]]],bulletList[listItem[paragraph[text\"y\"]]]]"_qs;
        QTest::newRow("bullet list nested in an ordered one")
            << u"1. a\n   - b\n2. c"_qs
            << u"doc "
               u"v1[orderedList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]]]],"
               "listItem[paragraph[text\"c\"]]]]"_qs;
        // The first list lies at indent 2. The next line, at 0, is left of it and has no outer
        // list to return to, so a new top-level list begins.
        QTest::newRow("a first line deeper than the next one starts its own list")
            << u"  - a\n- b"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"]]],bulletList[listItem[paragraph[text\"b\"]]]]"_qs;
        // The three markers are interchangeable within a list; in CommonMark a change of marker
        // would start a new one.
        QTest::newRow("three bullet markers")
            << u"- a\n* b\n+ c"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"]],listItem[paragraph[text\"b\"]],"
               "listItem[paragraph[text\"c\"]]]]"_qs;
        // Exactly one space belongs to the marker, and the second one becomes part of the text.
        QTest::newRow("extra spaces after the marker stay in the text")
            << u"-  a"_qs << u"doc v1[bulletList[listItem[paragraph[text\" a\"]]]]"_qs;
        // The item still gets a paragraph, though an empty one, because an item has to open with a
        // paragraph; collectFaults() checks the same rule.
        QTest::newRow("an empty ordered item has an empty paragraph")
            << u"1. "_qs << u"doc v1[orderedList[listItem[paragraph[]]]]"_qs;
        QTest::newRow("a list ends the paragraph above and a line of text ends the list")
            << u"texte\n- a\nsuite"_qs
            << u"doc v1[paragraph[text\"texte\"],bulletList[listItem[paragraph[text\"a\"]]],paragraph[text\"suite\"]]"_qs;
        // A blank line always ends the run of list lines, where CommonMark would keep one list
        // with loose items.
        QTest::newRow("a blank line splits a list")
            << u"- a\n\n- b"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"]]],bulletList[listItem[paragraph[text\"b\"]]]]"_qs;
        QTest::newRow("1.5 is not a list item")
            << u"1.5 million"_qs << u"doc v1[paragraph[text\"1.5 million\"]]"_qs;
        // A marker has at most three digits, which keeps a sentence opening with a year from
        // turning into a list.
        QTest::newRow("a year with a dot is not a list item")
            << u"2024. Bilan"_qs << u"doc v1[paragraph[text\"2024. Bilan\"]]"_qs;

        QTest::newRow("task list")
            << u"- [ ] a\n- [x] b\n* [X] c"_qs
            << u"doc v1[taskList(localId=#)[taskItem(localId=#;state='TODO')[text\"a\"],"
               "taskItem(localId=#;state='DONE')[text\"b\"],taskItem(localId=#;state='DONE')[text\"c\"]]]"_qs;
        // The first line makes this a bullet list, and a bullet list cannot hold a task item. The
        // box survives as a character at the start of the text: a ticked one here, an empty one
        // for an open task.
        QTest::newRow("a task after a bullet reads as a ticked bullet")
            << u"- a\n- [x] b"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"]],listItem[paragraph[text\"\u2611 b\"]]]]"_qs;
        // The other way round the task list ends at the plain bullet, and the remaining lines make
        // a list of their own.
        QTest::newRow("a bullet after a task starts a bullet list")
            << u"- [ ] a\n- b"_qs
            << u"doc v1[taskList(localId=#)[taskItem(localId=#;state='TODO')[text\"a\"]],"
               "bulletList[listItem[paragraph[text\"b\"]]]]"_qs;
        // Task lists exist only at the top level, so a nested task line falls back to the box
        // character even where all its siblings are tasks.
        QTest::newRow("an indented task reads as an unticked bullet")
            << u"- a\n  - [ ] b"_qs
            << u"doc v1[bulletList[listItem[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"\u2610 b\"]]]]]]"_qs;

        // The blank line in the middle does not end the block; up to a closing fence, or the end
        // of the text, each line is code.
        QTest::newRow("fence without closing line takes the rest as code")
            << u"```diff\n- a\n\n+ b"_qs << u"doc v1[codeBlock(language='diff')[text\"- a\n\n+ b\"]]"_qs;
        // The language is trimmed, but the code is not: its line keeps both leading spaces
        // although the fence is indented by two as well. The closing fence may have another indent
        // than the opening one.
        QTest::newRow("closed fence, indented, keeps code lines as written")
            << u"texte\n  ```  js  \n  x = 1\n# pas un titre\n   ```\napr\u00E8s"_qs
            << u"doc v1[paragraph[text\"texte\"],codeBlock(language='js')[text\"  x = 1\n# pas un titre\"],"
               "paragraph[text\"apr\u00E8s\"]]"_qs;
        QTest::newRow("empty code block has empty content and no language")
            << u"```\n```"_qs << u"doc v1[codeBlock[]]"_qs;
        // Four backquotes open the block, so the line of three is code. The line of four closes it
        // even though text follows, and that text is dropped.
        QTest::newRow("a longer fence is closed only by as many backquotes or more")
            << u"````sh\n```\n  ```` x\napr\u00E8s"_qs
            << u"doc v1[codeBlock(language='sh')[text\"```\"],paragraph[text\"apr\u00E8s\"]]"_qs;
        QTest::newRow("a longer fence without its closing line takes the rest as code")
            << u"`````\n````\n```"_qs << u"doc v1[codeBlock[text\"````\n```\"]]"_qs;

        // A quotation holds no headings. Once the heading is dropped nothing is left, and a
        // quotation without content is not kept either.
        QTest::newRow("a quoted heading is dropped with its quotation") << u"> # Titre"_qs << u"doc v1[]"_qs;
        QTest::newRow("quotation with a paragraph and a list")
            << u"> a\n> - b"_qs
            << u"doc v1[blockquote[paragraph[text\"a\"],bulletList[listItem[paragraph[text\"b\"]]]]]"_qs;
        // The rule, the task list and the inner quotation each vanish with their text. The quoted
        // blank line separates blocks, and the marker needs no space after it, as in ">texte".
        QTest::newRow("quotation keeps paragraphs, lists and code only")
            << u"> ---\n> - [x] t\n>> imbriqu\u00E9\n>\n>texte\n> ```sh\n> ls\n> ```"_qs
            << u"doc v1[blockquote[paragraph[text\"texte\"],codeBlock(language='sh')[text\"ls\"]]]"_qs;
        // Each quoted line must have its own marker; a bare line does not continue the paragraph
        // above, as it would in CommonMark.
        QTest::newRow("quotation ends at the first line without a marker")
            << u"> a\nb"_qs << u"doc v1[blockquote[paragraph[text\"a\"]],paragraph[text\"b\"]]"_qs;

        // The code mark excludes strong, so the outer bold is dropped and the result has a single
        // mark.
        QTest::newRow("bold code keeps only the code mark")
            << u"**`x`**"_qs << u"doc v1[paragraph[text\"x\"{code}]]"_qs;
        QTest::newRow("bold and italic runs")
            << u"**gras** et *italique*"_qs
            << u"doc v1[paragraph[text\"gras\"{strong},text\" et \",text\"italique\"{em}]]"_qs;
        QTest::newRow("link")
            << u"[lien](https://exemple.fr/page?a=1)"_qs
            << u"doc v1[paragraph[text\"lien\"{link(href='https://exemple.fr/page?a=1')}]]"_qs;
    }
    void document()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        // Compares descriptions instead of trees: task identifiers are random, and a failure then
        // shows both structures in readable form.
        QCOMPARE(describe(ADFMarkdown::document(markdown)), expected);
    }

    void document_crlfReadsLikeLf()
    {
        // Goes through a heading, a nested list, a paragraph, a code block and a quotation, so
        // that a carriage return left at the end of a line by any of them would show in its text.
        const QString lf = u"# Titre\n\n- a\n  - b\nligne\nsuite\n\n```\ncode\n```\n> q"_qs;
        QString crlf = lf;
        crlf.replace(u"\n"_qs, u"\r\n"_qs);
        QCOMPARE(describe(ADFMarkdown::document(crlf)), describe(ADFMarkdown::document(lf)));
        QVERIFY(!describe(ADFMarkdown::document(crlf)).contains(u'\r'));
    }

    // The same text is read twice. Each document has one list with two items, so three
    // identifiers, and the set reaches 6 only if none is repeated within a document or between the
    // two. describe() masks identifiers, so other tests would not notice a repetition.
    void taskIdentifiers_areNewUpperCaseUuids()
    {
        const ADFNode first = ADFMarkdown::document(u"- [ ] a\n- [x] b"_qs);
        const ADFNode second = ADFMarkdown::document(u"- [ ] a\n- [x] b"_qs);
        QSet<QString> ids;
        for (const ADFNode *document : {&first, &second}) {
            const ADFNode &list = document->content().at(0);
            ids.insert(*list.attributeText(u"localId"_qs));
            for (const ADFNode &taskItem : list.content())
                ids.insert(*taskItem.attributeText(u"localId"_qs));
        }
        QCOMPARE(ids.size(), 6);
        for (const QString &id : ids) {
            QVERIFY(!QUuid::fromString(id).isNull());
            QCOMPARE(id, id.toUpper());
            // 32 digits and 4 hyphens. QUuid::fromString() also accepts the form in braces, which
            // has 38 characters, so the length has to be checked separately.
            QCOMPARE(id.size(), 36);
        }
    }

    // In rows where isListLine is false, the columns after it are fillers that the test does not
    // fetch. For a bullet the number is expected to be 1.
    void parseListLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isListLine");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("isTask");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("text");

        QTest::newRow("bullet") << u"- a"_qs << true << 0 << false << 1 << false << false << u"a"_qs;
        // Two spaces, a tab and one more space give 2 + 4 + 1 = 7. A tab adds a fixed four
        // columns; moving to the next tab stop would give 5.
        QTest::newRow("spaces and tabs indent")
            << u"  \t * b"_qs << true << 7 << false << 1 << false << false << u"b"_qs;
        QTest::newRow("unticked task")
            << u"+ [ ] t"_qs << true << 0 << false << 1 << true << false << u"t"_qs;
        QTest::newRow("ticked task, capital X")
            << u"- [X] t"_qs << true << 0 << false << 1 << true << true << u"t"_qs;
        // The box counts only with a space after it. Otherwise the line is still a bullet, with
        // the box as its text.
        QTest::newRow("box without a following space is text")
            << u"- [x]"_qs << true << 0 << false << 1 << false << false << u"[x]"_qs;
        QTest::newRow("further spaces stay")
            << u"-   a"_qs << true << 0 << false << 1 << false << false << u"  a"_qs;
        QTest::newRow("empty bullet text")
            << u"- "_qs << true << 0 << false << 1 << false << false << QString();
        QTest::newRow("numbered with dot")
            << u"  12. x"_qs << true << 2 << true << 12 << false << false << u"x"_qs;
        QTest::newRow("numbered with parenthesis")
            << u"999) x"_qs << true << 0 << true << 999 << false << false << u"x"_qs;
        // A box is looked for after a bullet marker only, so here it stays in the text of the
        // numbered item.
        QTest::newRow("numbered items are never tasks")
            << u"1. [x] x"_qs << true << 0 << true << 1 << false << false << u"[x] x"_qs;
        // Both digits are accepted as a marker, but the number is 1 whatever their value.
        QTest::newRow("other-script numerals read as 1")
            << u"\u0664\u0665. x"_qs << true << 0 << true << 1 << false << false << u"x"_qs;
        QTest::newRow("dash without space")
            << u"-a"_qs << false << 0 << false << 0 << false << false << QString();
        QTest::newRow("task box glued to the dash")
            << u"-[ ] x"_qs << false << 0 << false << 0 << false << false << QString();
        QTest::newRow("four digits") << u"1234. x"_qs << false << 0 << false << 0 << false << false
                                     << QString();
        QTest::newRow("decimal number")
            << u"1.5"_qs << false << 0 << false << 0 << false << false << QString();
        QTest::newRow("number without space")
            << u"1.x"_qs << false << 0 << false << 0 << false << false << QString();
        // Without the space after it the marker is plain text, whereas "- " is an item with empty
        // text.
        QTest::newRow("lone marker") << u"-"_qs << false << 0 << false << 0 << false << false << QString();
        QTest::newRow("white space only")
            << u"   "_qs << false << 0 << false << 0 << false << false << QString();
        // Only spaces and tabs count as indentation. A no-break space is text, and a marker after
        // it no longer stands at the start.
        QTest::newRow("no-break space does not indent")
            << u"\u00A0- a"_qs << false << 0 << false << 0 << false << false << QString();
    }
    void parseListLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, isListLine);
        const std::optional<ADFMarkdown::ListLine> parsed = ADFMarkdown::parseListLine(line);
        QCOMPARE(parsed.has_value(), isListLine);
        // A line that is not a list line has nothing more to compare, and the dereferences below
        // need a value.
        if (!parsed)
            return;
        QFETCH(int, indent);
        QFETCH(bool, ordered);
        QFETCH(int, number);
        QFETCH(bool, isTask);
        QFETCH(bool, checked);
        QFETCH(QString, text);
        QCOMPARE(parsed->indent, indent);
        QCOMPARE(parsed->ordered, ordered);
        QCOMPARE(parsed->number, number);
        QCOMPARE(parsed->isTask, isTask);
        QCOMPARE(parsed->checked, checked);
        QCOMPARE(parsed->text, text);
    }

    // The indent asked for is 0, but the first line stands at 4, so there is no item yet that
    // could hold its list. buildList() makes one with an empty paragraph, which keeps the rule
    // that an item opens with a paragraph.
    void buildList_withoutPreviousItemOpensAnEmptyOne()
    {
        // Dereferencing is valid only because each of these texts is a list line; parseListLine()
        // gives no value for others.
        const QList<ADFMarkdown::ListLine> run{*ADFMarkdown::parseListLine(u"    - b"_qs),
                                               *ADFMarkdown::parseListLine(u"- c"_qs),
                                               *ADFMarkdown::parseListLine(u"1. d"_qs)};
        qsizetype cursor = 0;
        const ADFNode list = ADFMarkdown::buildList(run, cursor, 0);
        QCOMPARE(describe(list),
                 u"bulletList[listItem[paragraph[],bulletList[listItem[paragraph[text\"b\"]]]],"
                 "listItem[paragraph[text\"c\"]]]"_qs);
        // The cursor is passed by reference and left on the first line not used. Index 2 is the
        // numbered line, which cannot belong to a bullet list, so the caller can go on from there.
        QCOMPARE(cursor, 2);
    }

    // The third line is a task but an indented one, so the list ends before it. The fourth would
    // qualify again, yet is not reached: the function takes an unbroken stretch from the cursor
    // and does not skip lines.
    void buildTaskList_stopsAtTheFirstLineThatIsNotATopLevelTask()
    {
        const QList<ADFMarkdown::ListLine> run{
            *ADFMarkdown::parseListLine(u"- [x] a"_qs), *ADFMarkdown::parseListLine(u"- [ ] b"_qs),
            *ADFMarkdown::parseListLine(u"  - [ ] c"_qs), *ADFMarkdown::parseListLine(u"- [ ] d"_qs)};
        qsizetype cursor = 0;
        const ADFNode list = ADFMarkdown::buildTaskList(run, cursor);
        QCOMPARE(describe(list), u"taskList(localId=#)[taskItem(localId=#;state='DONE')[text\"a\"],"
                                 "taskItem(localId=#;state='TODO')[text\"b\"]]"_qs);
        QCOMPARE(cursor, 2);
    }

    // The input is one line without block context, and the expected string is a bare sequence of
    // nodes with no paragraph around it.
    void inlineLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty line gives nothing") << QString() << QString();
        QTest::newRow("leading and trailing spaces kept") << u"  a  b  "_qs << u"text\"  a  b  \""_qs;
        QTest::newRow("spaces only") << u"   "_qs << u"text\"   \""_qs;
        QTest::newRow("tabs and other scripts stay as written")
            << u"\ta\t\u00C9p\u00E9e \u65E5\u672C \U0001F680\t"_qs
            << u"text\"\ta\t\u00C9p\u00E9e \u65E5\u672C \U0001F680\t\""_qs;
        // This row and the similar ones below cover text that would be a block in Markdown. By the
        // time a line is read for inline content its block kind is settled, so markers,
        // indentation, rules and reference definitions must all come through as written.
        QTest::newRow("ordered marker stays text") << u"1. x"_qs << u"text\"1. x\""_qs;
        // Only a double tilde strikes. Some Markdown dialects also accept a single one, so the
        // rows with tildes pin down where they must stay text.
        QTest::newRow("single tildes stay text") << u"~x~"_qs << u"text\"~x~\""_qs;
        QTest::newRow("double tildes strike") << u"a ~~x~~"_qs << u"text\"a \",text\"x\"{strike}"_qs;
        QTest::newRow("block syntax stays text") << u"# x"_qs << u"text\"# x\""_qs;
        QTest::newRow("four-digit marker stays text") << u"1234. x"_qs << u"text\"1234. x\""_qs;
        QTest::newRow("indented code stays text") << u"    x"_qs << u"text\"    x\""_qs;
        QTest::newRow("reference definition stays text") << u"[a]: /u"_qs << u"text\"[a]: /u\""_qs;
        QTest::newRow("thematic break stays text") << u"* * *"_qs << u"text\"* * *\""_qs;
        QTest::newRow("quotation marker stays text") << u"> q"_qs << u"text\"> q\""_qs;
        // Resolving the escapes must not leave the text in pieces: the result is one node, not
        // five.
        QTest::newRow("escaped star is one text") << u"a\\*b\\_c"_qs << u"text\"a*b_c\""_qs;
        QTest::newRow("escaped hash") << u"\\# pas un titre"_qs << u"text\"# pas un titre\""_qs;
        QTest::newRow("backslash at the end stays") << u"x\\"_qs << u"text\"x\\\""_qs;
        QTest::newRow("entities are decoded, unknown ones stay")
            << u"&amp; &eacute; &#233; &#x41; &foo;"_qs << u"text\"& \u00E9 \u00E9 A &foo;\""_qs;
        // Only the no-break spaces stand at the ends, and they must survive like ordinary spaces;
        // a trim that counts them as white space would remove them.
        QTest::newRow("no-break space entity at both ends")
            << u"&nbsp;x&nbsp;"_qs << u"text\"\u00A0x\u00A0\""_qs;
        QTest::newRow("no-break spaces written at both ends")
            << u"\u00A0x\u00A0"_qs << u"text\"\u00A0x\u00A0\""_qs;
        QTest::newRow("bare address is plain text")
            << u"voir https://exemple.fr"_qs << u"text\"voir https://exemple.fr\""_qs;
        QTest::newRow("address in angle brackets is a link")
            << u"<https://exemple.fr/a>"_qs
            << u"text\"https://exemple.fr/a\"{link(href='https://exemple.fr/a')}"_qs;
        QTest::newRow("e-mail in angle brackets links with mailto")
            << u"<ana@exemple.fr>"_qs << u"text\"ana@exemple.fr\"{link(href='mailto:ana@exemple.fr')}"_qs;
        // Marks come in a fixed order, strong before em, however they were nested in the text.
        QTest::newRow("bold and italic together, strong first")
            << u"***x*** _a_ __b__"_qs
            << u"text\"x\"{strong,em},text\" \",text\"a\"{em},text\" \",text\"b\"{strong}"_qs;
        // The strike is the outer mark here and is still listed after strong, which shows again
        // that the order does not follow the nesting.
        QTest::newRow("strike over bold") << u"~~**x**~~"_qs << u"text\"x\"{strong,strike}"_qs;
        QTest::newRow("intraword underscores stay text")
            << u"snake_case_name"_qs << u"text\"snake_case_name\""_qs;
        QTest::newRow("formatting inside a link")
            << u"[**a** b](https://x.fr)"_qs
            << u"text\"a\"{strong,link(href='https://x.fr')},text\" b\"{link(href='https://x.fr')}"_qs;
        // Code drops bold, italic and the like, but a link is kept with it.
        QTest::newRow("code inside a link keeps the link")
            << u"[`c`](https://x.fr)"_qs << u"text\"c\"{code,link(href='https://x.fr')}"_qs;
        QTest::newRow("code in italic keeps only the code mark")
            << u"*a `c`*"_qs << u"text\"a \"{em},text\"c\"{code}"_qs;
        // A code span loses one space on each side when it has both, so " c " becomes "c". Spaces
        // inside it stay, and the stars are not read as emphasis.
        QTest::newRow("code keeps inner spaces and its delimiters' contents")
            << u"`a  *b*` ` c `"_qs << u"text\"a  *b*\"{code},text\" \",text\"c\"{code}"_qs;
        QTest::newRow("entities in the address are decoded")
            << u"[a](https://x.fr/?a=1&amp;b=2)"_qs << u"text\"a\"{link(href='https://x.fr/?a=1&b=2')}"_qs;
        // Encoding works on UTF-8 bytes: the accented letter takes two bytes and gives %C3%A9, and
        // the space gives %20.
        QTest::newRow("what an address cannot hold is percent-encoded")
            << u"[a](<https://x.fr/\u00E9t\u00E9 1>)"_qs
            << u"text\"a\"{link(href='https://x.fr/%C3%A9t%C3%A9%201')}"_qs;
        // Existing escapes are neither decoded nor encoded twice, and the case of their digits
        // stays, as in %c3%a9.
        QTest::newRow("escapes already in the address are kept")
            << u"[a](https://x.fr/%C3%A9t%c3%a9%201?q=a%2Fb)"_qs
            << u"text\"a\"{link(href='https://x.fr/%C3%A9t%c3%a9%201?q=a%2Fb')}"_qs;
        // A percent sign is an escape only with two hexadecimal digits after it. "%zz" becomes
        // "%25zz", and "%4" at the end, one digit short, becomes "%254".
        QTest::newRow("a percent sign that starts no escape is encoded")
            << u"[a](https://x.fr/100%?p=%zz&q=%4)"_qs
            << u"text\"a\"{link(href='https://x.fr/100%25?p=%25zz&q=%254')}"_qs;
        QTest::newRow("a relative address stays relative")
            << u"[a](/chemin#ancre)"_qs << u"text\"a\"{link(href='/chemin#ancre')}"_qs;
        // An empty address gives no link mark at all, rather than a link to nothing.
        QTest::newRow("a link without an address is text") << u"[a]()"_qs << u"text\"a\""_qs;
        QTest::newRow("image leaves its description")
            << u"![alt](https://x.fr/i.png)"_qs << u"text\"alt\""_qs;
        QTest::newRow("inline HTML stays as text") << u"<b>gras</b>"_qs << u"text\"<b>gras</b>\""_qs;
        QTest::newRow("unclosed emphasis stays text") << u"**a"_qs << u"text\"**a\""_qs;
        QTest::newRow("accented bold") << u"**\u00E9t\u00E9**"_qs << u"text\"\u00E9t\u00E9\"{strong}"_qs;
        // Only a line feed separates lines for the reader, so a lone carriage return is an
        // ordinary character, and the hash after it does not start a heading.
        QTest::newRow("a lone carriage return stays in the text") << u"a\r# b"_qs << u"text\"a\r# b\""_qs;
        QTest::newRow("single tildes inside a strike-through") << u"~~a~b~~"_qs << u"text\"a~b\"{strike}"_qs;
        QTest::newRow("triple tildes stay text") << u"~~~x~~~"_qs << u"text\"~~~x~~~\""_qs;
        QTest::newRow("escaped tildes lose their backslash") << u"\\~x\\~"_qs << u"text\"~x~\""_qs;
        QTest::newRow("a tilde in code stays as written") << u"`a~b\\~`"_qs << u"text\"a~b\\~\"{code}"_qs;
        // The tag is kept as text, so the tildes in its attribute must come through unchanged. The
        // rows that follow ask the same of addresses.
        QTest::newRow("inline HTML keeps its tildes")
            << u"<b title=\"~\">x"_qs << u"text\"<b title=\"~\">x\""_qs;
        QTest::newRow("a tilde in an address in angle brackets")
            << u"<https://x.fr/~a>"_qs << u"text\"https://x.fr/~a\"{link(href='https://x.fr/~a')}"_qs;
        QTest::newRow("single tildes around an address in angle brackets stay text")
            << u"~<https://x.fr/~a>~"_qs
            << u"text\"~\",text\"https://x.fr/~a\"{link(href='https://x.fr/~a')},text\"~\""_qs;
        QTest::newRow("a tilde in an e-mail address in angle brackets")
            << u"<a~b@x.fr>"_qs << u"text\"a~b@x.fr\"{link(href='mailto:a~b@x.fr')}"_qs;
        // The backslash makes the bracket plain text, so there is no link, and the backslash
        // itself disappears.
        QTest::newRow("an escaped angle bracket links nothing")
            << u"\\<https://x.fr/~a>"_qs << u"text\"<https://x.fr/~a>\""_qs;
        // An address in angle brackets cannot contain a space, so this is plain text, and its
        // single tildes must stay as they are.
        QTest::newRow("a space ends no address: its tildes stay text")
            << u"<https://x.fr/ ~a~>"_qs << u"text\"<https://x.fr/ ~a~>\""_qs;
        QTest::newRow("a tilde in a link address")
            << u"[a](https://x.fr/~u)"_qs << u"text\"a\"{link(href='https://x.fr/~u')}"_qs;
        // More link addresses than the styles the reader keeps at hand.
        QTest::newRow("each of many links keeps its own address")
            << u"[a](u0) [b](u1) [c](u2) [d](u3) [e](u4) [f](u5) [g](u6) [h](u7) [i](u8) [j](u9) "
               u"[k](u0)"_qs
            << u"text\"a\"{link(href='u0')},text\" \",text\"b\"{link(href='u1')},text\" \","
               u"text\"c\"{link(href='u2')},text\" \",text\"d\"{link(href='u3')},text\" \","
               u"text\"e\"{link(href='u4')},text\" \",text\"f\"{link(href='u5')},text\" \","
               u"text\"g\"{link(href='u6')},text\" \",text\"h\"{link(href='u7')},text\" \","
               u"text\"i\"{link(href='u8')},text\" \",text\"j\"{link(href='u9')},text\" \","
               u"text\"k\"{link(href='u0')}"_qs;
        // The first and the last run are both italic with three other styles between them, so a
        // style found again must not be mixed up with the one used last.
        QTest::newRow("a style met again after others")
            << u"*a* **b** `c` ~~d~~ *e*"_qs
            << u"text\"a\"{em},text\" \",text\"b\"{strong},text\" \",text\"c\"{code},text\" "
               u"\",text\"d\"{strike},"
               u"text\" \",text\"e\"{em}"_qs;
        // The carriage returns and the letter between them share one formatting and must arrive as
        // a single text node, not as three.
        QTest::newRow("a carriage return joins the plain runs around it")
            << u"a *b*\rc\r*d*"_qs << u"text\"a \",text\"b\"{em},text\"\rc\r\",text\"d\"{em}"_qs;
    }
    void inlineLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(describeAll(ADFMarkdown::inlineLine(line)), expected);
    }

    // Unlike inlineLine(), the input may have several lines. Each is read on its own, and a hard
    // break stands for each line feed.
    void inlineNodes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one line") << u"*a*"_qs << u"text\"a\"{em}"_qs;
        // Two line feeds give two hard breaks. The empty line between them adds no empty text
        // node.
        QTest::newRow("empty lines keep their hard breaks")
            << u"a\n\nb"_qs << u"text\"a\",hardBreak,hardBreak,text\"b\""_qs;
        QTest::newRow("a line break alone") << u"\n"_qs << u"hardBreak"_qs;
        // A star on one line cannot pair with a star on the next, so both stay in the text.
        QTest::newRow("emphasis does not span lines")
            << u"*a\nb*"_qs << u"text\"*a\",hardBreak,text\"b*\""_qs;
    }
    void inlineNodes()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(describeAll(ADFMarkdown::inlineNodes(input)), expected);
    }

    // An empty expected string means that the line is no heading. It cannot be confused with a
    // result, since the description of a node starts with its type.
    void parseHeading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("level 3") << u"### Trois"_qs << u"heading(level=3)[text\"Trois\"]"_qs;
        QTest::newRow("inline content") << u"## **Gras**"_qs << u"heading(level=2)[text\"Gras\"{strong}]"_qs;
        QTest::newRow("inner spaces trimmed") << u"#    x"_qs << u"heading(level=1)[text\"x\"]"_qs;
        QTest::newRow("lone hashes") << u"######"_qs << u"heading(level=6)[]"_qs;
        // The hashes must be followed by a space or by the end of the line; a tab is not accepted.
        QTest::newRow("tab after the hashes is not a heading") << u"#\tx"_qs << QString();
        QTest::newRow("seven") << u"#######"_qs << QString();
        QTest::newRow("no hash") << u"Titre"_qs << QString();
    }
    void parseHeading()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const std::optional<ADFNode> heading = ADFMarkdown::parseHeading(line);
        QCOMPARE(heading ? describe(*heading) : QString(), expected);
    }

    void depth_nestedQuotationsDoNotExhaustTheStack()
    {
        // The document comes out empty because a quotation inside a quotation is dropped, which
        // leaves the outer one without content. A reader that recursed once per marker would go
        // 10000 calls deep here.
        const QString deep = QString(10000, u'>') + u" x"_qs;
        QCOMPARE(describe(ADFMarkdown::document(deep)), u"doc v1[]"_qs);

        // The quoted lines grow one marker deeper each time. Only the first two, "> haut" and ">
        // niveau", belong to the outer quotation directly, so they form its paragraph; the rest
        // are inner quotations and are dropped.
        QStringList lines;
        for (int level = 1; level <= 2000; ++level)
            lines.append(QString(level, u'>') + u" niveau"_qs);
        lines.prepend(u"> haut"_qs);
        QCOMPARE(describe(ADFMarkdown::document(lines.join(u'\n'))),
                 u"doc v1[blockquote[paragraph[text\"haut\",hardBreak,text\"niveau\"]]]"_qs);
    }

    // Each line is one space deeper than the one before, so each asks for a new level. Past the
    // deepest level the items join the lists already open instead of nesting further, which is why
    // their number is still 10000.
    void depth_listNestingStopsAtTheLimitWithoutLosingItems()
    {
        QStringList lines;
        for (int level = 0; level < 10000; ++level)
            lines.append(QString(level, u' ') + u"- x"_qs);
        const ADFNode document = ADFMarkdown::document(lines.join(u'\n'));
        QCOMPARE(document.content().size(), 1);
        const ADFNode &list = document.content().at(0);
        // Comes before itemCount(), whose recursion follows the nesting: a failed comparison
        // leaves the test here.
        QCOMPARE(listDepth(list), deepestListLevel);
        QCOMPARE(itemCount(list), 10000);
        // The writer has to cope with the same tree; its text is not compared here.
        QVERIFY(!ADFMarkdown::markdown(document).isEmpty());
    }

    // The depths are the limit itself, one level beyond it, 64 and a much larger one. With four
    // shapes this makes 16 rows.
    void depth_deepListsAreWrittenAsValidDocuments_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("levels");
        for (const QString &shape : {u"bullets"_qs, u"ordered"_qs, u"quoted"_qs, u"task first"_qs}) {
            for (int levels : {deepestListLevel, deepestListLevel + 1, 64, 3000})
                QTest::addRow("%s, %d levels", qPrintable(shape), levels) << shape << levels;
        }
    }

    void depth_deepListsAreWrittenAsValidDocuments()
    {
        QFETCH(QString, shape);
        QFETCH(int, levels);
        QStringList lines;
        for (int level = 0; level < levels; ++level) {
            QString marker = shape == u"ordered" ? u"1. "_qs : u"- "_qs;
            // Only the outermost line becomes a task. The lines below it cannot nest in the task
            // list, so they build bullet lists of their own.
            if (shape == u"task first" && level == 0)
                marker += u"[ ] "_qs;
            const QString line = QString(level, u' ') + marker + u"niveau "_qs + QString::number(level);
            // The quotation marker goes before the indentation, so the indent of the item is what
            // follows the marker.
            lines.append(shape == u"quoted" ? u"> "_qs + line : line);
        }
        const ADFNode document = ADFMarkdown::document(lines.join(u'\n'));

        // The tree goes through real JSON bytes and back, so a limit in the JSON parser would show
        // as well as a fault in the tree.
        const QJsonObject written = document.toJson().toObject();
        const QByteArray text = QJsonDocument(written).toJson(QJsonDocument::Compact);
        const QJsonObject readBack = QJsonDocument::fromJson(text).object();
        // fromJson() gives a null document for text it cannot parse, including nesting beyond the
        // parser's own limit, and its object is then empty. This has to be checked before
        // collectFaults(), whose recursion is as deep as the JSON.
        QVERIFY(!readBack.isEmpty());
        QStringList faults;
        int items = 0;
        // The root counts as depth 1, in line with a limit given in nodes from the root to the
        // text.
        collectFaults(readBack, u"doc"_qs, 1, faults, items);
        QCOMPARE(faults, QStringList());
        // No line is lost, and nothing is flattened on the way to JSON.
        QCOMPARE(items, levels);
        QCOMPARE(ADFNode::fromJson(readBack), document);
        // Lists nest as deep as a document can hold, and no deeper.
        const int taskLevel = shape == u"task first" ? 1 : 0;
        // With "task first", one line went into the task list, so 31 lines leave 30 levels of
        // lists and 30 lines leave 29. The other shapes have one level per line up to the limit.
        QCOMPARE(deepestList(document), std::min(levels - taskLevel, deepestListLevel));
    }

    // The exact split of so many stars into marks and text is left open. What is asked is that the
    // call returns and the letter between them is not lost.
    void depth_deepInlineNesting()
    {
        const QString stars(20000, u'*');
        const QList<ADFNode> nodes = ADFMarkdown::inlineLine(stars + u"a"_qs + stars);
        QString all;
        for (const ADFNode &textNode : nodes)
            all += *textNode.text();
        // Gathering the text relies on each node being a text node, which holds because a single
        // line has no hard break.
        QVERIFY(all.contains(u'a'));
        QVERIFY(!nodes.isEmpty());
    }

    void inlineLine_sameRunsOnSeveralThreadsAtOnce()
    {
        const QString line = u"~~barr\u00E9~~ et **gras** et `code`"_qs;
        // Computed on one thread before the others start, as the reference for all of them. The
        // check after it makes sure that the strike-through was recognised, or the threads would
        // just repeat a poor result.
        const QString expected = describeAll(ADFMarkdown::inlineLine(line));
        QVERIFY(expected.contains(u"{strike}"_qs));
        std::atomic<int> differing = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            // The threads only count differences and leave the check to the main thread, because a
            // QCOMPARE in here would merely return from the lambda. The captured locals must
            // outlive the threads, so nothing may leave the function before the joins.
            threads.emplace_back([&] {
                for (int i = 0; i < 3000; ++i) {
                    if (describeAll(ADFMarkdown::inlineLine(line)) != expected)
                        ++differing;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(differing.load(), 0);
    }

    // Each row has a tree to write and the tree expected after reading the Markdown back. The
    // start of the row's name tells the case: "kept" for the same content, "changed" for another
    // structure, "not kept" for nodes reduced to text or dropped, and "web editor" for trees in
    // the shape that editor gives.
    void readingBack_data()
    {
        QTest::addColumn<ADFNode>("written");
        QTest::addColumn<ADFNode>("readBack");

        const ADFMark strong = mark(u"strong"_qs);
        const ADFMark em = mark(u"em"_qs);
        const ADFMark strike = mark(u"strike"_qs);
        const ADFMark codeMark = mark(u"code"_qs);

        // Kept.
        const ADFNode paragraphs = doc(
            {paragraph({text(u"a"_qs), leaf(u"hardBreak"_qs), text(u"b"_qs)}), paragraph({text(u"c"_qs)})});
        QTest::newRow("kept: paragraphs and hard breaks") << paragraphs << paragraphs;
        for (int level = 1; level <= 6; ++level) {
            const ADFNode headed = doc({heading(level, {text(u"Titre"_qs)})});
            QTest::addRow("kept: heading level %d", level) << headed << headed;
        }
        // Built from the inside out: a numbered list starting at 5, inside a bullet list, inside a
        // numbered list starting at 3. Both start numbers must come back.
        const ADFNode innermost = numbered({item({paragraph({text(u"z"_qs)})})}, 5);
        const ADFNode middle =
            bullets({item({paragraph({text(u"y"_qs)}), innermost}), item({paragraph({text(u"w"_qs)})})});
        const ADFNode lists = doc(
            {numbered({item({paragraph({text(u"x"_qs)}), middle}), item({paragraph({text(u"v"_qs)})})}, 3)});
        QTest::newRow("kept: nested lists and start numbers") << lists << lists;
        const ADFNode taskList = doc(
            {tasks({task(u"DONE"_qs, {text(u"fait"_qs)}), task(u"TODO"_qs, {text(u"\u00E0 faire"_qs)})})});
        QTest::newRow("kept: top-level task list") << taskList << taskList;
        const ADFNode codeBlocks = doc({code(u"diff"_qs, u"- a\n+ b"_qs), code(QString(), u"x"_qs),
                                        quote({code(u"sh"_qs, u"ls -l"_qs)})});
        QTest::newRow("kept: code blocks, also quoted") << codeBlocks << codeBlocks;
        const ADFNode quotation =
            doc({quote({paragraph({text(u"a"_qs)}), bullets({item({paragraph({text(u"b"_qs)})})}),
                        paragraph({text(u"c"_qs)})})});
        QTest::newRow("kept: quotation of paragraphs and lists") << quotation << quotation;
        const ADFNode rule = doc({paragraph({text(u"a"_qs)}), leaf(u"rule"_qs), paragraph({text(u"b"_qs)})});
        QTest::newRow("kept: rule") << rule << rule;
        // The marks are given in the order the reader uses, because the comparison is by
        // description; {em, strong} would not come back as written.
        const ADFNode marks =
            doc({paragraph({text(u"c"_qs, {codeMark}), text(u" "_qs), text(u"g"_qs, {strong}), text(u" "_qs),
                            text(u"i"_qs, {em}), text(u" "_qs), text(u"s"_qs, {strike}), text(u" "_qs),
                            text(u"bi"_qs, {strong, em, strike}), text(u" "_qs),
                            text(u"lien"_qs, {strong, link(u"https://exemple.fr/a?b=c"_qs)})})});
        QTest::newRow("kept: inline code, bold, italic, strike-through and links") << marks << marks;
        // The reader gives code no bold or italic, so only the code mark is expected.
        QTest::newRow("kept with one change: formatted code is plain code")
            << doc({paragraph({text(u"x"_qs, {strong, codeMark, em})})})
            << doc({paragraph({text(u"x"_qs, {codeMark})})});

        // Changed.
        QTest::newRow("changed: nested task list becomes ticked bullets")
            << doc({bullets(
                   {item({paragraph({text(u"a"_qs)}),
                          tasks({task(u"TODO"_qs, {text(u"t"_qs)}), task(u"DONE"_qs, {text(u"u"_qs)})})})})})
            << doc({bullets({item(
                   {paragraph({text(u"a"_qs)}), bullets({item({paragraph({text(u"\u2610 t"_qs)})}),
                                                         item({paragraph({text(u"\u2611 u"_qs)})})})})})});
        // The second paragraph becomes a line of text below the item. To the reader such a line
        // ends the list, so it returns as a paragraph of the document, with the two spaces of its
        // indent as part of the text.
        QTest::newRow("changed: second paragraph of an item follows the list")
            << doc({bullets({item({paragraph({text(u"a"_qs)}), paragraph({text(u"b"_qs)})})})})
            << doc({bullets({item({paragraph({text(u"a"_qs)})})}), paragraph({text(u"  b"_qs)})});
        QTest::newRow("changed: code block of an item follows the list")
            << doc({bullets({item({paragraph({text(u"a"_qs)}), code(u"diff"_qs, u"x"_qs)})})})
            << doc({bullets({item({paragraph({text(u"a"_qs)})})}), code(u"diff"_qs, u"x"_qs)});
        // The item without a block gives nothing to read, and the list falls into two. The
        // numbering counts it all the same: "a" is 1, the empty item 2, and the second list starts
        // at 3.
        QTest::newRow("changed: an empty item splits the list")
            << doc({numbered(
                   {item({paragraph({text(u"a"_qs)})}), item({}), item({paragraph({text(u"b"_qs)})})})})
            << doc({numbered({item({paragraph({text(u"a"_qs)})})}),
                    numbered({item({paragraph({text(u"b"_qs)})})}, 3)});
        // A marker has at most three digits, so "1000." is not read as one and the two items
        // become two lines of one paragraph.
        QTest::newRow("changed: a list starting above 999 becomes a paragraph")
            << doc({numbered({item({paragraph({text(u"a"_qs)})}), item({paragraph({text(u"b"_qs)})})}, 1000)})
            << doc({paragraph({text(u"1000. a"_qs), leaf(u"hardBreak"_qs), text(u"1001. b"_qs)})});

        // Not kept.
        QTest::newRow("not kept: attachment placeholder is text")
            << doc({node(u"mediaSingle"_qs, {leaf(u"media"_qs, {{u"id"_qs, JSONValue(u"f1"_qs)}})})})
            << doc({paragraph({text(u"[pi\u00E8ce jointe]"_qs)})});
        // Wraps the text in a paragraph, since a table cell holds blocks and not text directly.
        const auto cell = [](const QString &content) {
            return node(u"tableCell"_qs, {paragraph({text(content)})});
        };
        // The writer puts a separator row after the first row. The reader knows no tables, so each
        // row comes back as a line of text with a hard break between them.
        QTest::newRow("not kept: table rows are paragraph text")
            << doc({node(u"table"_qs, {node(u"tableRow"_qs, {cell(u"a"_qs), cell(u"b"_qs)}),
                                       node(u"tableRow"_qs, {cell(u"1"_qs), cell(u"2"_qs)})})})
            << doc({paragraph({text(u"| a | b |"_qs), leaf(u"hardBreak"_qs), text(u"| --- | --- |"_qs),
                               leaf(u"hardBreak"_qs), text(u"| 1 | 2 |"_qs)})});
        // Each node is replaced by one of its attributes: the text for a mention, the short name
        // for an emoji, the text in square brackets for a status, the address for a card. All of
        // it is unmarked, so it comes back as one text node with the spaces between.
        QTest::newRow("not kept: mention, emoji, status and card are their text")
            << doc({paragraph(
                   {leaf(u"mention"_qs,
                         {{u"id"_qs, JSONValue(u"u1"_qs)}, {u"text"_qs, JSONValue(u"@Ana Lima"_qs)}}),
                    text(u" "_qs), leaf(u"emoji"_qs, {{u"shortName"_qs, JSONValue(u":ok:"_qs)}}),
                    text(u" "_qs), leaf(u"status"_qs, {{u"text"_qs, JSONValue(u"EN COURS"_qs)}}),
                    text(u" "_qs),
                    leaf(u"inlineCard"_qs, {{u"url"_qs, JSONValue(u"https://exemple.fr/x"_qs)}})})})
            << doc({paragraph({text(u"@Ana Lima :ok: [EN COURS] https://exemple.fr/x"_qs)})});
        // A quotation is read with paragraphs, lists and code only, so the heading, the rule and
        // the task list disappear together with their text.
        QTest::newRow("not kept: headings, rules and task lists inside a quotation")
            << doc({quote({heading(2, {text(u"T"_qs)}), paragraph({text(u"a"_qs)}), leaf(u"rule"_qs),
                           tasks({task(u"DONE"_qs, {text(u"t"_qs)})})})})
            << doc({quote({paragraph({text(u"a"_qs)})})});
        QTest::newRow("not kept: panels are flattened into their blocks")
            << doc({node(u"panel"_qs, {paragraph({text(u"a"_qs)}), paragraph({text(u"b"_qs)})},
                         {{u"panelType"_qs, JSONValue(u"info"_qs)}})})
            << doc({paragraph({text(u"a"_qs)}), paragraph({text(u"b"_qs)})});
        // Text whose characters have Markdown meaning where they stand comes back as the same text.
        const QStringList literal{u"2*3*4"_qs,
                                  u"__init__.py"_qs,
                                  u"`pas code`"_qs,
                                  u"[pas lien](x)"_qs,
                                  u"![pas image](x)"_qs,
                                  u"# 1 ticket par client"_qs,
                                  u"###### six"_qs,
                                  u"1. pas une liste"_qs,
                                  u"12) pas une liste"_qs,
                                  u"> x"_qs,
                                  u"~~x~~"_qs,
                                  u"- x"_qs,
                                  u"+ x"_qs,
                                  u"-"_qs,
                                  u"---"_qs,
                                  u"***"_qs,
                                  u"___"_qs,
                                  u"  - [ ] x"_qs,
                                  u"```sh"_qs,
                                  u"| a | b |"_qs,
                                  u"C:\\chemin\\*"_qs,
                                  u"fin \\"_qs,
                                  u"<b>gras</b>"_qs,
                                  u"<https://exemple.fr>"_qs,
                                  u"<ana@exemple.fr>"_qs,
                                  u"&amp; &#233; &#x41;"_qs,
                                  u"deux espaces  "_qs,
                                  u"*a* _b_ **c** __d__ ~e~ ~~~f~~~"_qs};
        // Each text stands alone in a paragraph, at the start of the document, where block markers
        // count as much as inline ones. It must return as one text node without a trace of any
        // escape.
        for (const QString &line : literal) {
            const ADFNode kept = doc({paragraph({text(line)})});
            QTest::addRow("kept: text %s", qPrintable(line)) << kept << kept;
        }
        // Code is the hard case, because backslashes do not work inside it. A backquote in the
        // code needs longer delimiters, and since reading strips one space from each side of " x
        // ", the writer has to make up for that.
        QTest::newRow("kept: marked text with Markdown characters")
            << doc({paragraph({text(u"a*b"_qs, {strong}), text(u" "_qs), text(u"~x~"_qs, {strike}),
                               text(u" "_qs), text(u"[l]"_qs, {link(u"https://exemple.fr/a_b"_qs)}),
                               text(u" "_qs), text(u"a`b"_qs, {codeMark}), text(u" "_qs),
                               text(u"`"_qs, {codeMark}), text(u" "_qs), text(u" x "_qs, {codeMark})})})
            << doc({paragraph({text(u"a*b"_qs, {strong}), text(u" "_qs), text(u"~x~"_qs, {strike}),
                               text(u" "_qs), text(u"[l]"_qs, {link(u"https://exemple.fr/a_b"_qs)}),
                               text(u" "_qs), text(u"a`b"_qs, {codeMark}), text(u" "_qs),
                               text(u"`"_qs, {codeMark}), text(u" "_qs), text(u" x "_qs, {codeMark})})});
        // A marker is live at the start of the first line, after a hard break, in a list item and
        // in a quotation. The item "[x] e" would become a task if its box were written unchanged.
        QTest::newRow("kept: block markers at the start of every line, in lists and quotations")
            << doc({paragraph({text(u"a"_qs), leaf(u"hardBreak"_qs), text(u"# b"_qs), leaf(u"hardBreak"_qs),
                               text(u"  > c"_qs), leaf(u"hardBreak"_qs), text(u"3. d"_qs)}),
                    bullets({item({paragraph({text(u"[x] e"_qs)})})}), quote({paragraph({text(u"- f"_qs)})})})
            << doc({paragraph({text(u"a"_qs), leaf(u"hardBreak"_qs), text(u"# b"_qs), leaf(u"hardBreak"_qs),
                               text(u"  > c"_qs), leaf(u"hardBreak"_qs), text(u"3. d"_qs)}),
                    bullets({item({paragraph({text(u"[x] e"_qs)})})}),
                    quote({paragraph({text(u"- f"_qs)})})});
        // Neither neighbour is special alone. "voir!" directly before a link would read as an
        // image, and a tilde next to the strike-through delimiters would make three in a row,
        // which strikes nothing.
        QTest::newRow("kept: characters that meet the marks of their neighbours")
            << doc({paragraph({text(u"voir!"_qs), text(u"lien"_qs, {link(u"https://exemple.fr"_qs)}),
                               text(u"a~"_qs), text(u"b"_qs, {strike}), text(u"~c"_qs)})})
            << doc({paragraph({text(u"voir!"_qs), text(u"lien"_qs, {link(u"https://exemple.fr"_qs)}),
                               text(u"a~"_qs), text(u"b"_qs, {strike}), text(u"~c"_qs)})});
        // As the tracker's web editor writes documents.
        const ADFNode numberedFromOne = node(
            u"orderedList"_qs, {item({paragraph({text(u"un"_qs)})}), item({paragraph({text(u"deux"_qs)})})},
            {{u"order"_qs, JSONValue(1)}});
        // The list comes back without the attribute, because the reader states an order only when
        // it is not 1. sameDocument() treats both forms as equal.
        QTest::newRow("web editor: a numbered list saying it starts at 1")
            << doc({numberedFromOne, paragraph({text(u"fin"_qs)})})
            << doc({numbered({item({paragraph({text(u"un"_qs)})}), item({paragraph({text(u"deux"_qs)})})}),
                    paragraph({text(u"fin"_qs)})});
        // The code contains a fence of three backquotes, so the fence around it has to be longer;
        // otherwise the block would end at its first line.
        QTest::newRow("web editor: a code block holding a fence, with empty attributes")
            << doc({node(u"codeBlock"_qs, {text(u"```sh\nls\n```"_qs)}), paragraph({text(u"fin"_qs)})})
            << doc({code(QString(), u"```sh\nls\n```"_qs), paragraph({text(u"fin"_qs)})});
        // Bold cannot end on a space in Markdown, so the space leaves the bold run and joins the
        // plain text after it.
        QTest::newRow("web editor: a bold label and its space")
            << doc({paragraph({text(u"\u00C9tapes : "_qs, {strong}), text(u"ouvrir l'app"_qs)})})
            << doc({paragraph({text(u"\u00C9tapes :"_qs, {strong}), text(u" ouvrir l'app"_qs)})});
        // The leading space of the italic run joins the text before it, giving "du ". A no-break
        // space at the end of the bold run moves out as well, while those inside the run stay
        // bold.
        QTest::newRow("web editor: italic starting with a space, bold ending on a no-break space")
            << doc({paragraph({text(u"du"_qs), text(u" gras"_qs, {em}), text(u" et "_qs),
                               text(u"\u00AB\u00A0oui\u00A0\u00BB\u00A0"_qs, {strong}), text(u"!"_qs)})})
            << doc({paragraph({text(u"du "_qs), text(u"gras"_qs, {em}), text(u" et "_qs),
                               text(u"\u00AB\u00A0oui\u00A0\u00BB"_qs, {strong}), text(u"\u00A0!"_qs)})});
        // A closing delimiter between punctuation and a letter, as after "Note :" and before
        // "voir", does not close emphasis under the usual rules, so a plain "**Note :**voir" would
        // lose its bold. The space of " a" ends up as a node of its own between two marked runs.
        QTest::newRow("web editor: marks meeting punctuation and letters")
            << doc({paragraph({text(u"Note :"_qs, {strong}), text(u"voir l"_qs), text(u"(app)"_qs, {em}),
                               text(u" a"_qs, {strong}), text(u"(b)"_qs, {strong, em}), text(u" c"_qs)})})
            << doc({paragraph({text(u"Note :"_qs, {strong}), text(u"voir l"_qs), text(u"(app)"_qs, {em}),
                               text(u" "_qs), text(u"a"_qs, {strong}), text(u"(b)"_qs, {strong, em}),
                               text(u" c"_qs)})});
        // Unlike bold and italic, a strike-through keeps the spaces at its edges. Only the order
        // of the marks changes, to the reader's em before strike.
        QTest::newRow("web editor: a struck-through phrase with spaces and italic in it")
            << doc({paragraph({text(u"a"_qs), text(u" barr\u00E9 "_qs, {strike}),
                               text(u"et italique"_qs, {strike, em}), text(u" "_qs, {strike}),
                               text(u"b"_qs)})})
            << doc({paragraph({text(u"a"_qs), text(u" barr\u00E9 "_qs, {strike}),
                               text(u"et italique"_qs, {em, strike}), text(u" "_qs, {strike}),
                               text(u"b"_qs)})});
        // At the end of a block there is no following text to take the space, so it becomes a text
        // node without marks.
        QTest::newRow("web editor: a heading and a quotation ending on a bold label and its space")
            << doc({heading(2, {text(u"\u00C9tapes : "_qs, {strong})}),
                    quote({paragraph({text(u"Note : "_qs, {strong})})})})
            << doc({heading(2, {text(u"\u00C9tapes :"_qs, {strong}), text(u" "_qs)}),
                    quote({paragraph({text(u"Note :"_qs, {strong}), text(u" "_qs)})})});
        // The two runs "2" and "1. pas une liste" are harmless apart from the second one's own
        // marker, but joined they start with "21. ", so markers have to be judged on the joined
        // line. The other two lines show that a marker after a no-break space needs no change in
        // the text.
        QTest::newRow("web editor: block markers after spaces, and runs that together start an item")
            << doc({paragraph({text(u"\u00A0# pas un titre"_qs)}),
                    paragraph({text(u"\u202F> pas cit\u00E9"_qs)}),
                    paragraph({text(u"2"_qs), text(u"1. pas une liste"_qs)})})
            << doc({paragraph({text(u"\u00A0# pas un titre"_qs)}),
                    paragraph({text(u"\u202F> pas cit\u00E9"_qs)}),
                    paragraph({text(u"21. pas une liste"_qs)})});
        // The status turns into "[FAIT]" and the text after it starts with a parenthesis. Together
        // they look like a link and must still come back as text.
        QTest::newRow("kept: a status is its text")
            << doc({paragraph({leaf(u"status"_qs, {{u"text"_qs, JSONValue(u"FAIT"_qs)}}), text(u"(x)"_qs)})})
            << doc({paragraph({text(u"[FAIT](x)"_qs)})});
    }
    void readingBack()
    {
        QFETCH(ADFNode, written);
        QFETCH(ADFNode, readBack);
        const QString markdown = ADFMarkdown::markdown(written);
        // Uses describe() and not sameDocument(), so mark order, the split into text nodes and the
        // place of the spaces are all checked exactly.
        QCOMPARE(describe(ADFMarkdown::document(markdown)), describe(readBack));
    }

    // Every ASCII punctuation character, alone and in pairs, at the start of a line, inside and around words
    // and before a space, in plain text and in each mark, comes back as it was written.
    void readingBack_everyPunctuationCharacter_data()
    {
        QTest::addColumn<QString>("character");
        // Runs over the printable ASCII characters after the space. Characters such as + and ~ are
        // symbols and not punctuation in Unicode, so both tests are needed to get all 32.
        for (char c = '!'; c <= '~'; ++c) {
            if (QChar::isPunct(c) || QChar::isSymbol(c))
                QTest::addRow("%c", c) << QString(QLatin1Char(c));
        }
    }
    void readingBack_everyPunctuationCharacter()
    {
        QFETCH(QString, character);
        const QString c = character;
        // The shapes aim at particular readings: three in a row can be a rule or a fence, one
        // before a space a list or heading marker, "1" plus the character a numbered item, and
        // pairs around a word emphasis.
        const QStringList shapes{c,
                                 c + c,
                                 c + c + c,
                                 c + u" x"_qs,
                                 c + c + u" x"_qs,
                                 u"  "_qs + c + u" x"_qs,
                                 u"1"_qs + c + u" x"_qs,
                                 u"a"_qs + c + u"b"_qs + c + u"c"_qs,
                                 u"a"_qs + c + c + u"b"_qs + c + c + u"c"_qs,
                                 c + u"x"_qs + c,
                                 c + c + u"x"_qs + c + c,
                                 u"x "_qs + c + u" y"_qs,
                                 u"x"_qs + c,
                                 c + u"x"_qs + c + u"(y)"_qs,
                                 c + u"https://exemple.fr"_qs + c};
        // The first entry, without marks, is plain text. The others show whether an escape still
        // works right beside the delimiters of a mark.
        const QList<QList<ADFMark>> markings{
            {}, {mark(u"strong"_qs)}, {mark(u"em"_qs)}, {mark(u"strike"_qs)}, {link(u"https://e.fr/"_qs)}};
        for (const QList<ADFMark> &marks : markings) {
            for (const QString &shape : shapes) {
                // Emphasis cannot start or end on a space, whatever the characters.
                if (!marks.isEmpty() && (shape.startsWith(u' ') || shape.endsWith(u' ')))
                    continue;
                // Alone, after a line break, and between other text.
                const ADFNode written =
                    doc({paragraph({text(shape, marks)}),
                         paragraph({text(u"a"_qs), leaf(u"hardBreak"_qs), text(shape, marks)}),
                         paragraph({text(u"a "_qs), text(shape, marks), text(u" b"_qs)})});
                const QString markdown = ADFMarkdown::markdown(written);
                const ADFNode read = ADFMarkdown::document(markdown);
                // A description would be too strict here: in the third paragraph a plain shape is
                // written as three text nodes and read back as one. sameDocument() ignores that
                // cut. The message gives the shape, the mark, the Markdown and the tree read,
                // since a row covers many combinations.
                QVERIFY2(ADFMarkdown::sameDocument(written, read),
                         qPrintable(u"%1 %2\n%3\n%4"_qs.arg(shape,
                                                            marks.isEmpty() ? QString() : marks.first().type,
                                                            markdown, describe(read))));
            }
        }
    }

    // Sets out which differences count. Those that a trip through Markdown makes without changing
    // the content must compare as the same, and real changes must not.
    void sameDocument_data()
    {
        QTest::addColumn<ADFNode>("first");
        QTest::addColumn<ADFNode>("second");
        QTest::addColumn<bool>("same");
        const ADFMark strong = mark(u"strong"_qs);
        const ADFMark em = mark(u"em"_qs);
        const ADFMark strike = mark(u"strike"_qs);
        QTest::newRow("identifiers are given anew")
            << doc({node(u"taskList"_qs,
                         {node(u"taskItem"_qs, {text(u"t"_qs)},
                               {{u"localId"_qs, JSONValue(u"1"_qs)}, {u"state"_qs, JSONValue(u"TODO"_qs)}})},
                         {{u"localId"_qs, JSONValue(u"a"_qs)}})})
            << doc({node(u"taskList"_qs,
                         {node(u"taskItem"_qs, {text(u"t"_qs)},
                               {{u"localId"_qs, JSONValue(u"2"_qs)}, {u"state"_qs, JSONValue(u"TODO"_qs)}})},
                         {{u"localId"_qs, JSONValue(u"b"_qs)}})})
            << true;
        // The state of a task is content, unlike its identifier, so it is compared.
        QTest::newRow("another state")
            << doc({node(u"taskList"_qs,
                         {node(u"taskItem"_qs, {text(u"t"_qs)}, {{u"state"_qs, JSONValue(u"TODO"_qs)}})})})
            << doc({node(u"taskList"_qs,
                         {node(u"taskItem"_qs, {text(u"t"_qs)}, {{u"state"_qs, JSONValue(u"DONE"_qs)}})})})
            << false;
        QTest::newRow("marks in another order") << doc({paragraph({text(u"x"_qs, {strong, em})})})
                                                << doc({paragraph({text(u"x"_qs, {em, strong})})}) << true;
        QTest::newRow("a mark less") << doc({paragraph({text(u"x"_qs, {strong, em})})})
                                     << doc({paragraph({text(u"x"_qs, {em})})}) << false;
        // Neighbouring texts with the same marks count as one text, so "a" and "b" in bold equal
        // "ab" in bold.
        QTest::newRow("text of one formatting cut in two")
            << doc({paragraph({text(u"a"_qs, {strong}), text(u"b"_qs, {strong}), text(u"c"_qs)})})
            << doc({paragraph({text(u"ab"_qs, {strong}), text(u"c"_qs)})}) << true;
        QTest::newRow("another text")
            << doc({paragraph({text(u"ab"_qs)})}) << doc({paragraph({text(u"a b"_qs)})}) << false;
        // An empty paragraph is still a block; leaving it out makes another document.
        QTest::newRow("a block less")
            << doc({paragraph({text(u"a"_qs)}), paragraph({})}) << doc({paragraph({text(u"a"_qs)})}) << false;
        const auto list = [](const JSONValue::Object &attrs) {
            return doc({node(u"orderedList"_qs, {item({paragraph({text(u"a"_qs)})})}, attrs)});
        };
        // A missing order means 1, so stating it changes nothing. The next rows show that 2 and 0
        // do count.
        QTest::newRow("a numbered list that says it starts at 1")
            << list({{u"order"_qs, JSONValue(1)}}) << list({}) << true;
        QTest::newRow("a numbered list starting elsewhere")
            << list({{u"order"_qs, JSONValue(2)}}) << list({}) << false;
        QTest::newRow("a numbered list starting at 0")
            << list({{u"order"_qs, JSONValue(0)}}) << list({}) << false;
        // The rule for an order of 1 holds for an orderedList only. On another type the attribute
        // is an ordinary difference.
        QTest::newRow("an order of 1 on another node")
            << doc({node(u"bulletList"_qs, {item({paragraph({text(u"a"_qs)})})},
                         {{u"order"_qs, JSONValue(1)}})})
            << doc({bullets({item({paragraph({text(u"a"_qs)})})})}) << false;
        ADFNode emptyAttributes = code(QString(), u"x"_qs);
        // Set directly, because the builders leave an empty set of attributes out.
        emptyAttributes.setAttrs(JSONValue::Object{});
        QTest::newRow("an empty set of attributes")
            << doc({emptyAttributes}) << doc({code(QString(), u"x"_qs)}) << true;
        QTest::newRow("a language given")
            << doc({code(u"sql"_qs, u"x"_qs)}) << doc({code(QString(), u"x"_qs)}) << false;
        // One node has no content field and the other an empty one. describe() would show them
        // differently, but they hold the same.
        QTest::newRow("a code block with no children or none")
            << doc({leaf(u"codeBlock"_qs)}) << doc({node(u"codeBlock"_qs, {})}) << true;
        // Bold or italic on a space at the edge of a run makes no difference, since writing moves
        // such spaces out of the run. The no-break space is treated alike.
        QTest::newRow("bold spaces at the edges of bold text")
            << doc({paragraph({text(u"a"_qs), text(u" b\u00A0"_qs, {strong}), text(u"c"_qs)})})
            << doc({paragraph({text(u"a "_qs), text(u"b"_qs, {strong}), text(u"\u00A0c"_qs)})}) << true;
        QTest::newRow("italic spaces alone")
            << doc({paragraph({text(u"a"_qs), text(u" "_qs, {em}), text(u"c"_qs)})})
            << doc({paragraph({text(u"a c"_qs)})}) << true;
        // The space lies between two bold letters, not at an edge, so whether it is bold does
        // count.
        QTest::newRow("bold spaces inside bold text")
            << doc({paragraph({text(u"a b"_qs, {strong})})})
            << doc({paragraph({text(u"a"_qs, {strong}), text(u" "_qs), text(u"b"_qs, {strong})})}) << false;
        QTest::newRow("a bold letter next to a space")
            << doc({paragraph({text(u" b"_qs, {strong})})}) << doc({paragraph({text(u" b"_qs)})}) << false;
        // A strike-through keeps its edge spaces in a round trip, so losing the mark on them is a
        // real difference. The same goes for a link in the next row.
        QTest::newRow("struck-through spaces at the edges")
            << doc({paragraph({text(u"a"_qs), text(u" b "_qs, {strike}), text(u"c"_qs)})})
            << doc({paragraph({text(u"a "_qs), text(u"b"_qs, {strike}), text(u" c"_qs)})}) << false;
        QTest::newRow("linked spaces at the edges")
            << doc({paragraph({text(u" b"_qs, {link(u"https://e.x"_qs)})})})
            << doc({paragraph({text(u" "_qs), text(u"b"_qs, {link(u"https://e.x"_qs)})})}) << false;
    }
    void sameDocument()
    {
        QFETCH(ADFNode, first);
        QFETCH(ADFNode, second);
        QFETCH(bool, same);
        QCOMPARE(ADFMarkdown::sameDocument(first, second), same);
        // The order of the arguments must not matter, so each pair is also compared the other way
        // round.
        QCOMPARE(ADFMarkdown::sameDocument(second, first), same);
    }
};

// No application object is created, as the tests call plain functions and need no event loop. The
// class is defined in a source file, so its generated meta-object code has to be included after
// the definition.
QTEST_APPLESS_MAIN(MarkdownDocumentTest)
#include "tst_markdowndocument.moc"
