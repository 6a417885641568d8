/*
 * Pins down, character by character, the Markdown that ADFMarkdown writes for ADF trees. Small
 * helpers assemble JSON fragments, nodeOf turns them into nodes, and the tables pair each fragment
 * with the expected text: whole documents go through markdown, runs of inline nodes through
 * inlineMarkdown. Later tests call the block and list helpers directly with an indent, then build
 * very deep trees in code to check where nesting gives way to flat text.
 */
#include "services/adf/ADFMarkdown.h"
#include "support/NodeFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Small builders so each table row shows only the shape it is about.
QByteArray text(const QByteArray &value)
{
    // The value goes into the JSON string as it is, so it must already be escaped for JSON:
    // "a\\nb" in C++ source becomes a newline in the node, and a bare quote would break the
    // fixture.
    return R"({"type":"text","text":")" + value + R"("})";
}

QByteArray paragraph(const QByteArray &value)
{
    return R"({"type":"paragraph","content":[)" + text(value) + "]}";
}

// A text run with the given marks, as a JSON array of mark objects.
QByteArray marked(const QByteArray &value, const QByteArray &marks)
{
    return R"({"type":"text","text":")" + value + R"(","marks":)" + marks + '}';
}

// Takes ready-made nodes separated by commas, so that runs with different marks can share one
// paragraph.
QByteArray inlines(const QByteArray &nodes)
{
    return R"({"type":"paragraph","content":[)" + nodes + "]}";
}

const QByteArray strong = R"([{"type":"strong"}])";
const QByteArray em = R"([{"type":"em"}])";
const QByteArray strike = R"([{"type":"strike"}])";
const QByteArray strongEm = R"([{"type":"strong"},{"type":"em"}])";

QByteArray item(const QByteArray &children)
{
    return R"({"type":"listItem","content":[)" + children + "]}";
}

QByteArray doc(const QByteArray &blocks)
{
    return R"({"type":"doc","version":1,"content":[)" + blocks + "]}";
}

// A fixed zone keeps expectations from depending on the machine that runs the tests.
ADFMarkdown::DateFormat paris()
{
    return {QTimeZone("Europe/Paris")};
}

// Wraps from the inside out: depth 2 gives type(type(innermost)), and depth 0 gives innermost back
// unchanged. A loop does it, so a depth of 100000 costs no call stack while building.
ADFNode nested(int depth, const QString &type, const ADFNode &innermost)
{
    ADFNode node = innermost;
    for (int i = 0; i < depth; ++i) {
        ADFNode outer;
        outer.setType(type);
        outer.setContent(QList<ADFNode>{std::move(node)});
        node = std::move(outer);
    }
    return node;
}

} // namespace

class ADFMarkdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data();
    void blocks();
    void marks_data();
    void marks();
    void inlineNodes_data();
    void inlineNodes();
    void datesFollowLocaleAndTimeZone_data();
    void datesFollowLocaleAndTimeZone();
    void noDocumentGivesNothing();
    void helpersWriteWithTheGivenIndent();
    void listNestingStopsAtTheDepthLimit();
    void hundredThousandLevelsAreWrittenFlat();
};

// Top-level blocks are joined by an empty line, while the children of a list item and the items of
// a list are joined by a single line break. Blocks that write nothing must not leave a stray
// separator behind.
void ADFMarkdownTest::blocks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    QTest::newRow("heading then bold paragraph")
        << doc(R"({"type":"heading","attrs":{"level":2},"content":[)" + text("Titre") + "]}," +
               R"({"type":"paragraph","content":[{"type":"text","text":"a","marks":[{"type":"strong"}]}]})")
        << u"## Titre\n\n**a**"_qs;
    QTest::newRow("heading level clamped to six")
        << doc(R"({"type":"heading","attrs":{"level":9},"content":[)" + text("H") + "]}") << u"###### H"_qs;
    QTest::newRow("heading without level")
        << doc(R"({"type":"heading","content":[)" + text("H") + "]}") << u"# H"_qs;
    // The level may arrive as a numeric string. Together with the rows around it: missing or below
    // 1 gives 1, above 6 gives 6, and 2.9 is cut to 2.
    QTest::newRow("heading level as text")
        << doc(R"({"type":"heading","attrs":{"level":"3"},"content":[)" + text("H") + "]}") << u"### H"_qs;
    QTest::newRow("heading level below one")
        << doc(R"({"type":"heading","attrs":{"level":-4},"content":[)" + text("H") + "]}") << u"# H"_qs;
    QTest::newRow("heading level with a fraction")
        << doc(R"({"type":"heading","attrs":{"level":2.9},"content":[)" + text("H") + "]}") << u"## H"_qs;
    // The inner list starts at its "order" and counts up from there. Its lines are indented by two
    // spaces under the parent item.
    QTest::newRow("nested ordered list starting at three")
        << doc(R"({"type":"bulletList","content":[)" + item(paragraph("a")) + "," +
               item(paragraph("b") + R"(,{"type":"orderedList","attrs":{"order":3},"content":[)" +
                    item(paragraph("x")) + "," + item(paragraph("y")) + "]}") +
               "]}")
        << u"- a\n- b\n  3. x\n  4. y"_qs;
    QTest::newRow("ordered list from one") << doc(R"({"type":"orderedList","content":[)" +
                                                  item(paragraph("a")) + "," + item(paragraph("b")) + "]}")
                                           << u"1. a\n2. b"_qs;
    // The first number is the largest signed 64-bit value, so the second, 9223372036854775808,
    // cannot be reached by adding one in a qint64.
    QTest::newRow("ordered list numbers past 64 bits")
        << doc(R"({"type":"orderedList","attrs":{"order":"9223372036854775807"},"content":[)" +
               item(paragraph("a")) + "," + item(paragraph("b")) + "]}")
        << u"9223372036854775807. a\n9223372036854775808. b"_qs;
    // Only the exact state "DONE" ticks the box; a missing state and a lower-case "done" both
    // leave it empty.
    QTest::newRow("task states") << doc(R"({"type":"taskList","content":[)"
                                        R"({"type":"taskItem","attrs":{"state":"DONE"},"content":[)" +
                                        text("a") + "]}," +
                                        R"({"type":"taskItem","attrs":{"state":"TODO"},"content":[)" +
                                        text("b") + "]}," + R"({"type":"taskItem","content":[)" + text("c") +
                                        "]}," + R"({"type":"taskItem","attrs":{"state":"done"},"content":[)" +
                                        text("d") + "]}]}")
                                 << u"- [x] a\n- [ ] b\n- [ ] c\n- [ ] d"_qs;
    // The fences follow the item's indent but the code lines start at column zero, so the code's
    // own characters are written without additions.
    QTest::newRow("code block inside a list item keeps code lines unindented")
        << doc(R"({"type":"bulletList","content":[)" +
               item(paragraph("a") + R"(,{"type":"codeBlock","attrs":{"language":"diff"},"content":[)" +
                    text("a\\nb") + "]}") +
               "]}")
        << u"- a\n  ```diff\na\nb\n  ```"_qs;
    QTest::newRow("code block without language")
        << doc(R"({"type":"codeBlock","content":[)" + text("x = 1") + "]}") << u"```\nx = 1\n```"_qs;
    // Without any content there is still an empty line between the fences.
    QTest::newRow("empty code block") << doc(R"({"type":"codeBlock"})") << u"```\n\n```"_qs;
    // The separating line between the paragraphs carries the marker too, trailing space included;
    // a bare empty line would split the quotation in two.
    QTest::newRow("quotation of two paragraphs")
        << doc(R"({"type":"blockquote","content":[)" + paragraph("a") + "," + paragraph("b") + "]}")
        << u"> a\n> \n> b"_qs;
    QTest::newRow("quotation holding a list")
        << doc(R"({"type":"blockquote","content":[{"type":"bulletList","content":[)" + item(paragraph("a")) +
               "," + item(paragraph("b")) + "]}]}")
        << u"> - a\n> - b"_qs;
    QTest::newRow("quotation inside a list item")
        << doc(R"({"type":"bulletList","content":[)" +
               item(paragraph("a") + R"(,{"type":"blockquote","content":[)" + paragraph("q") + "]}") + "]}")
        << u"- a\n  > q"_qs;
    QTest::newRow("rule between paragraphs")
        << doc(paragraph("a") + R"(,{"type":"rule"},)" + paragraph("b")) << u"a\n\n---\n\nb"_qs;
    // A mediaSingle gives one placeholder for itself and its child together, and an empty
    // mediaGroup still gives one: three blocks, three placeholders.
    QTest::newRow("block-level media gives the placeholder")
        << doc(R"({"type":"mediaSingle","content":[{"type":"media"}]},{"type":"mediaGroup"},{"type":"media"})")
        << u"[pièce jointe]\n\n[pièce jointe]\n\n[pièce jointe]"_qs;
    // Inline media writes nothing, which leaves the paragraph empty, and an empty paragraph is
    // dropped at the top level along with its separator.
    QTest::newRow("paragraph holding only media disappears")
        << doc(R"({"type":"paragraph","content":[{"type":"mediaInline"}]},)" + paragraph("a")) << u"a"_qs;
    QTest::newRow("empty paragraph at the top disappears")
        << doc(paragraph("a") + R"(,{"type":"paragraph"},{"type":"paragraph","content":[]},)" +
               paragraph("b"))
        << u"a\n\nb"_qs;
    // Inside an item the empty paragraph is kept, unlike at the top level: it leaves a line
    // holding just the indent of two spaces.
    QTest::newRow("empty paragraph after the first child of an item")
        << doc(R"({"type":"bulletList","content":[)" + item(paragraph("a") + R"(,{"type":"paragraph"})") +
               "]}")
        << u"- a\n  "_qs;
    // The item without children writes no marker, but its place in the list remains as an empty
    // line between its neighbours.
    QTest::newRow("item without children leaves an empty line")
        << doc(R"({"type":"bulletList","content":[)" + item(paragraph("a")) + R"(,{"type":"listItem"},)" +
               item(paragraph("c")) + "]}")
        << u"- a\n\n- c"_qs;
    // The marker belongs to a leading paragraph. Here a rule comes first, so both children are
    // written at the item's indent and no "- " appears.
    QTest::newRow("item starting with another block has no marker")
        << doc(R"({"type":"bulletList","content":[)" + item(R"({"type":"rule"},)" + paragraph("a")) + "]}")
        << u"  ---\n  a"_qs;
    // The first row is followed by the separator line that a Markdown table needs. The next row
    // shows that this holds even when the first row is made of plain cells.
    QTest::newRow("table") << doc(R"({"type":"table","content":[{"type":"tableRow","content":[)"
                                  R"({"type":"tableHeader","content":[)" +
                                  paragraph("a") + "]}," + R"({"type":"tableHeader","content":[)" +
                                  paragraph("b") + "]}]}," +
                                  R"({"type":"tableRow","content":[{"type":"tableCell","content":[)" +
                                  paragraph("1") + "]}," + R"({"type":"tableCell","content":[)" +
                                  paragraph("2") + "]}]}]}")
                           << u"| a | b |\n| --- | --- |\n| 1 | 2 |"_qs;
    // A table cell has to fit on one line, so its paragraphs are joined with nothing between them.
    QTest::newRow("table cell paragraphs run together")
        << doc(R"({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","content":[)" +
               paragraph("x") + "," + paragraph("y") + "]}]}]}")
        << u"| xy |\n| --- |"_qs;
    QTest::newRow("table without rows disappears")
        << doc(R"({"type":"table","content":[]},)" + paragraph("z")) << u"z"_qs;
    // A first row without cells still counts as one empty column, so the header and separator stay
    // valid and the later row keeps its cell.
    QTest::newRow("table whose first row is bare")
        << doc(R"({"type":"table","content":[{"type":"tableRow"},{"type":"tableRow","content":[{"type":"tableCell","content":[)" +
               paragraph("1") + "]}]}]}")
        << u"|  |\n| --- |\n| 1 |"_qs;
    QTest::newRow("table inside a list item is indented")
        << doc(R"({"type":"bulletList","content":[)" +
               item(
                   paragraph("a") +
                   R"(,{"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","content":[)" +
                   paragraph("1") + "]}]}]}") +
               "]}")
        << u"- a\n  | 1 |\n  | --- |"_qs;
    // The containers add no text of their own: "a" from the panel and "b" from the expand inside
    // it end up as sibling blocks.
    QTest::newRow("unknown containers are flattened into their blocks")
        << doc(R"({"type":"panel","attrs":{"panelType":"info"},"content":[)" + paragraph("a") + "," +
               R"({"type":"expand","content":[)" + paragraph("b") + "]}]}")
        << u"a\n\nb"_qs;
    QTest::newRow("decision item outside its list")
        << doc(R"({"type":"decisionItem","content":[)" + text("d") + "]}") << u"d"_qs;
    QTest::newRow("decision list")
        << doc(R"({"type":"decisionList","content":[{"type":"decisionItem","content":[)" + text("d") + "]}," +
               R"({"type":"decisionItem","content":[)" + text("e") + "]}]}")
        << u"d\n\ne"_qs;
    QTest::newRow("stray inline node at block level") << doc(text("t")) << u"t"_qs;
    QTest::newRow("unknown leaves and block cards give nothing")
        << doc(R"({"type":"extension","attrs":{"k":1}},{"type":"blockCard","attrs":{"url":"https://e.x"}},)" +
               paragraph("a"))
        << u"a"_qs;
    // The text after the break starts at column zero. Markdown still takes such a line as a
    // continuation of the item's paragraph.
    QTest::newRow("hard break inside a list item is not indented")
        << doc(R"({"type":"bulletList","content":[)" +
               item(R"({"type":"paragraph","content":[)" + text("a") + R"(,{"type":"hardBreak"},)" +
                    text("b") + "]}") +
               "]}")
        << u"- a\nb"_qs;
    // The C++ and JSON layers reduce the four backslashes of the input to one, which is then
    // written as two. "#" in mid-line, "(" and a lone ">" need no escape, while both tildes of a
    // pair get one.
    QTest::newRow("characters with Markdown meaning are escaped")
        << doc(paragraph("*a* # [b](c) \\\\ `d` _e_ <f> &amp; &#233; ~~g~~"))
        << u"\\*a\\* # \\[b\\](c) \\\\ \\`d\\` \\_e\\_ \\<f> \\&amp; \\&#233; \\~\\~g\\~\\~"_qs;
    // The counterpart of the row above: an underscore inside a word, a "<" followed by a space, a
    // lone tilde, a run of three tildes and a dash between letters are left as they are, so
    // ordinary prose stays readable.
    QTest::newRow("characters that mean nothing where they stand stay bare")
        << doc(paragraph("snake_case, a < b, AT&T, Bravo!, ~/x, ~~~, 1.5, a-b, C# et #1 > 0"))
        << u"snake_case, a < b, AT&T, Bravo!, ~/x, ~~~, 1.5, a-b, C# et #1 > 0"_qs;
    // For numbered items the delimiter is escaped, not the digits: "1\." and "12\)". One backslash
    // is enough for "---", leading spaces are kept, and "#g" stays bare because a heading needs a
    // space after its "#".
    QTest::newRow("block markers are escaped at the start of a line only")
        << doc(paragraph("# a") + "," + paragraph("  > b") + "," + paragraph("1. c") + "," +
               paragraph("12) d") + "," + paragraph("- e") + "," + paragraph("+ f") + "," + paragraph("---") +
               "," + paragraph("#g"))
        << u"\\# a\n\n  \\> b\n\n1\\. c\n\n12\\) d\n\n\\- e\n\n\\+ f\n\n\\---\n\n#g"_qs;
    QTest::newRow("a line break starts a line") << doc(R"({"type":"paragraph","content":[)" + text("a") +
                                                       R"(,{"type":"hardBreak"},)" + text("# b") + "]}")
                                                << u"a\n\\# b"_qs;
    // The fence is longer than the longest run inside: "a`b" holds a run of one and gets two. A
    // lone backquote also gets a space on each side, or it would merge with its fence.
    QTest::newRow("code holding backquotes is fenced by more of them")
        << doc(R"({"type":"paragraph","content":[{"type":"text","text":"a`b","marks":[{"type":"code"}]},)" +
               text(" ") + R"(,{"type":"text","text":"`","marks":[{"type":"code"}]}]})")
        << u"``a`b`` `` ` ``"_qs;
    // The longest run in the code is four backquotes, so the fence has five. With only three, the
    // second line of the code would close the block early.
    QTest::newRow("code block holding a fence is fenced by more backquotes")
        << doc(R"({"type":"codeBlock","attrs":{"language":"md"},"content":[)" + text("a\\n```\\n  ````b") +
               "]}," + paragraph("suite"))
        << u"`````md\na\n```\n  ````b\n`````\n\nsuite"_qs;

    // As the tracker's web editor cuts text: white space at the edges of bold and italic goes outside their
    // markers, which the reader does not take next to a space.
    QTest::newRow("bold label followed by its space")
        << doc(inlines(marked("Étapes : ", strong) + "," + text("ouvrir l'app")))
        << u"**Étapes :** ouvrir l'app"_qs;
    // The space moves in front of the opening marker, since "** gras**" would show its asterisks
    // instead of bold text.
    QTest::newRow("bold starting with a space")
        << doc(inlines(text("du") + "," + marked(" gras", strong))) << u"du **gras**"_qs;
    // No-break spaces count as white space here and move outside the markers too, each staying the
    // character it was.
    QTest::newRow("italic between no-break spaces")
        << doc(inlines(text("dit") + "," + marked("\u00A0« oui »\u202F", em) + "," + text("!")))
        << u"dit\u00A0*« oui »*\u202F!"_qs;
    // Once the space has moved out nothing is left to mark, so the markers disappear instead of
    // enclosing an empty run.
    QTest::newRow("bold space alone is a space")
        << doc(inlines(text("a") + "," + marked(" ", strong) + "," + text("b"))) << u"a b"_qs;
    // The three runs share the bold mark, so it opens once before "voir" and closes once after
    // "ici", with the link nested inside. The spaces between the runs are not at the edge of the
    // bold and stay within it.
    QTest::newRow("bold over its runs, a link among them")
        << doc(inlines(
               marked("voir ", strong) + "," +
               marked("doc", R"([{"type":"strong"},{"type":"link","attrs":{"href":"https://e.x/d"}}])") +
               "," + marked(" ici", strong)))
        << u"**voir [doc](https://e.x/d) ici**"_qs;
    // The strike-through stays open across both runs, while the italic opens and closes inside it.
    QTest::newRow("strike-through over its runs, italic among them")
        << doc(inlines(marked("barré ", strike) + "," +
                       marked("et italique", R"([{"type":"strike"},{"type":"em"}])")))
        << u"~~barré *et italique*~~"_qs;
    // Struck-through spaces show their line: they stay inside, written so that "~~" still opens and closes.
    QTest::newRow("strike-through with spaces at its edges")
        << doc(inlines(text("a") + "," + marked(" b ", strike) + "," + text("c"))) << u"a~~&#32;b&#32;~~c"_qs;
    // A mark whose edge meets punctuation on the inside and a letter on the outside would not be read as one:
    // the letter is written as a character reference.
    QTest::newRow("bold ending on punctuation before a letter")
        << doc(inlines(marked("Note :", strong) + "," + text("voir"))) << u"**Note :**&#118;oir"_qs;
    // The letter "l" becomes its character code, 108. The marker then stands after the reference's
    // ";", which is punctuation, and can open in front of "(".
    QTest::newRow("italic starting on punctuation after a letter")
        << doc(inlines(text("l") + "," + marked("(app)", em))) << u"&#108;*(app)*"_qs;
    // The italic uses underscores here: with asterisks, the closing "**" and the opening "*" would
    // run together into three.
    QTest::newRow("italic opening where bold closes")
        << doc(inlines(marked("a", strong) + "," + marked("b", em))) << u"**a**_b_"_qs;
    // The bold spans both runs. The italic ends right where the bold does, so it takes
    // underscores, and the "a" before it becomes a reference so that "_" can open in front of the
    // parenthesis.
    QTest::newRow("italic opening on punctuation inside bold")
        << doc(inlines(marked("a", strong) + "," + marked("(b)", strongEm))) << u"**&#97;_(b)_**"_qs;
    QTest::newRow("bold and italic together") << doc(inlines(marked("x", strongEm))) << u"***x***"_qs;
    // What the reader trims off a heading's text and a quotation's lines stays as a reference.
    QTest::newRow("heading ending on a bold label and its space")
        << doc(R"({"type":"heading","attrs":{"level":2},"content":[)" + marked("Étapes : ", strong) + "]}")
        << u"## **Étapes :**&#32;"_qs;
    // The space goes outside the bold as usual, but at the end of a line it would be trimmed, so
    // it is written as a reference.
    QTest::newRow("quotation line ending on a space")
        << doc(R"({"type":"blockquote","content":[)" + inlines(marked("Note : ", strong)) + "]}")
        << u"> **Note :**&#32;"_qs;

    // A no-break space in front does not hide a marker: "#", ">" and "---" after it are still
    // escaped. A dash that would begin a bullet is not, as the last paragraph shows.
    QTest::newRow("block markers after no-break spaces")
        << doc(paragraph("\u00A0# titre") + "," + paragraph("\u202F> cité") + "," + paragraph("\u00A0---") +
               "," + paragraph("\u00A0- pas une puce"))
        << u"\u00A0\\# titre\n\n\u202F\\> cité\n\n\u00A0\\---\n\n\u00A0- pas une puce"_qs;
    // The start of a line is judged on the joined runs, not on each run alone: "2" and "1. x" read
    // as "21. x", so the dot after 21 is escaped.
    QTest::newRow("two runs that together start a numbered item")
        << doc(inlines(text("2") + "," + text("1. x"))) << u"21\\. x"_qs;
    // The line begins with the bold marker and not with a digit, so no numbered item can start and
    // the dot stays bare.
    QTest::newRow("a run after a bold one starts no block")
        << doc(inlines(marked("1", strong) + "," + text(". x"))) << u"**1**. x"_qs;
    QTest::newRow("an ampersand that starts no entity before the end of the line")
        << doc(paragraph("a < b et AT&T")) << u"a < b et AT&T"_qs;
    // "&T;" has the shape of an entity, so its ampersand is escaped; in the row before, no
    // semicolon follows and it stays bare.
    QTest::newRow("an ampersand before a semicolon") << doc(paragraph("AT&T; ok")) << u"AT\\&T; ok"_qs;
    // The first "<" is followed by a colon and then a ">", as in an address between angle
    // brackets, and is escaped. The last one has no ">" after it and stays bare.
    QTest::newRow("a word the reader would take for an address")
        << doc(paragraph("a < b:c> et a < b")) << u"a \\< b:c> et a < b"_qs;
}

void ADFMarkdownTest::blocks()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    QCOMPARE(ADFMarkdown::markdown(nodeOf(document), paris()), expected);
}

// Each row holds the marks of a single text run, "x". Strong and em give the same result in either
// order.
void ADFMarkdownTest::marks_data()
{
    QTest::addColumn<QByteArray>("marks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("strong then em") << QByteArray(R"([{"type":"strong"},{"type":"em"}])") << u"***x***"_qs;
    QTest::newRow("em then strong") << QByteArray(R"([{"type":"em"},{"type":"strong"}])") << u"***x***"_qs;
    QTest::newRow("code inside link")
        << QByteArray(R"([{"type":"link","attrs":{"href":"https://e.x"}},{"type":"code"}])")
        << u"[`x`](https://e.x)"_qs;
    QTest::newRow("link without address") << QByteArray(R"([{"type":"link"}])") << u"x"_qs;
    // The first link decides even when it carries no address: the later one is not used as a
    // replacement, and the text is written plain.
    QTest::newRow("link with an empty attribute set")
        << QByteArray(R"([{"type":"link","attrs":{}},{"type":"link","attrs":{"href":"https://later"}}])")
        << u"x"_qs;
    QTest::newRow("first link wins")
        << QByteArray(
               R"([{"type":"link","attrs":{"href":"https://a"}},{"type":"link","attrs":{"href":"https://b"}}])")
        << u"[x](https://a)"_qs;
    QTest::newRow("strike") << QByteArray(R"([{"type":"strike"}])") << u"~~x~~"_qs;
    // The nesting does not follow the order of the marks in the JSON. From the outside in it is
    // link, strike-through, bold with italic, then code next to the text.
    QTest::newRow("every mark in fixed order")
        << QByteArray(
               R"([{"type":"link","attrs":{"href":"u"}},{"type":"strike"},{"type":"em"},{"type":"strong"},{"type":"code"}])")
        << u"[~~***`x`***~~](u)"_qs;
    QTest::newRow("unknown marks ignored")
        << QByteArray(R"([{"type":"underline"},{"type":"textColor","attrs":{"color":"#f00"}}])") << u"x"_qs;
    QTest::newRow("no marks") << QByteArray("[]") << u"x"_qs;
}

void ADFMarkdownTest::marks()
{
    QFETCH(QByteArray, marks);
    QFETCH(QString, expected);
    const ADFNode node = nodeOf(R"({"type":"text","text":"x","marks":)" + marks + '}');
    QCOMPARE(ADFMarkdown::inlineMarkdown(QList<ADFNode>{node}, paris()), expected);
}

void ADFMarkdownTest::inlineNodes_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mention") << QByteArray(R"({"type":"mention","attrs":{"id":"u","text":"@Ana"}})")
                             << u"@Ana"_qs;
    QTest::newRow("mention without text")
        << QByteArray(R"({"type":"mention","attrs":{"id":"u"}})") << u"@"_qs;
    // The "text" attribute wins over "shortName", which the next row shows as the fallback; with
    // neither, nothing is written.
    QTest::newRow("emoji text") << QByteArray(R"({"type":"emoji","attrs":{"text":"🎉","shortName":":tada:"}})")
                                << u"🎉"_qs;
    QTest::newRow("emoji short name")
        << QByteArray(R"({"type":"emoji","attrs":{"shortName":":tada:"}})") << u":tada:"_qs;
    QTest::newRow("bare emoji") << QByteArray(R"({"type":"emoji"})") << QString();
    QTest::newRow("inline card") << QByteArray(R"({"type":"inlineCard","attrs":{"url":"https://e.x"}})")
                                 << u"https://e.x"_qs;
    QTest::newRow("inline card without address") << QByteArray(R"({"type":"inlineCard"})") << QString();
    // Its brackets are text, which a following "(…)" must not make a link.
    QTest::newRow("status") << QByteArray(R"({"type":"status","attrs":{"text":"EN COURS"}})")
                            << u"\\[EN COURS\\]"_qs;
    QTest::newRow("status without text") << QByteArray(R"({"type":"status"})") << u"\\[\\]"_qs;
    // Text taken from attributes is escaped like any other, so the underscore and the asterisk
    // cannot start an emphasis.
    QTest::newRow("mention text with Markdown characters")
        << QByteArray(R"({"type":"mention","attrs":{"id":"u","text":"@Ana_*"}})") << u"@Ana\\_\\*"_qs;
    QTest::newRow("hard break") << QByteArray(R"({"type":"hardBreak"})") << u"\n"_qs;
    QTest::newRow("text without text") << QByteArray(R"({"type":"text"})") << QString();
    QTest::newRow("unknown wrapper shows its text")
        << QByteArray(R"({"type":"span","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})")
        << u"ab"_qs;
    // An unknown node shows the text of its children, as in the row before, but its attributes are
    // not searched for text.
    QTest::newRow("unknown leaf shows nothing")
        << QByteArray(R"({"type":"placeholder","attrs":{"text":"t"}})") << QString();
    // Inline media gives nothing at all, in contrast to media at block level, which leaves a
    // placeholder.
    QTest::newRow("inline media shows nothing") << QByteArray(R"({"type":"mediaInline"})") << QString();
}

void ADFMarkdownTest::inlineNodes()
{
    QFETCH(QByteArray, node);
    QFETCH(QString, expected);
    QCOMPARE(ADFMarkdown::inlineMarkdown(QList<ADFNode>{nodeOf(node)}, paris()), expected);
}

// Timestamps are milliseconds since 1970 in UTC, and the zone decides the day. 1742511600000 is
// 23:00 UTC on 20 March 2025: midnight on the 21st in Paris, but 19:00 on the 20th in New York.
void ADFMarkdownTest::datesFollowLocaleAndTimeZone_data()
{
    QTest::addColumn<QByteArray>("timestamp");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("French day") << QByteArray(R"("1742475600000")") << french << u"Europe/Paris"_qs
                                << u"20 mars 2025"_qs;
    QTest::newRow("abbreviated month")
        << QByteArray(R"("1737936000000")") << french << u"Europe/Paris"_qs << u"27 janv. 2025"_qs;
    QTest::newRow("numeric timestamp")
        << QByteArray("1742475600000") << french << u"Europe/Paris"_qs << u"20 mars 2025"_qs;
    QTest::newRow("late evening in UTC is the next day in Paris")
        << QByteArray(R"("1742511600000")") << french << u"Europe/Paris"_qs << u"21 mars 2025"_qs;
    QTest::newRow("same moment in New York")
        << QByteArray(R"("1742511600000")") << french << u"America/New_York"_qs << u"20 mars 2025"_qs;
    QTest::newRow("an American desktop still reads French")
        << QByteArray(R"("1742475600000")") << american << u"Europe/Paris"_qs << u"20 mars 2025"_qs;
    QTest::newRow("before 1970") << QByteArray(R"("-86400000")") << french << u"UTC"_qs << u"31 déc. 1969"_qs;
    // The fraction is dropped before the conversion. A decimal point is accepted, whereas the rows
    // below show that a leading space or an exponent makes the timestamp unusable.
    QTest::newRow("fractional milliseconds")
        << QByteArray(R"("1742475600000.9")") << french << u"Europe/Paris"_qs << u"20 mars 2025"_qs;
    // The largest qint64 still reads as an integer but lies beyond the dates that can be shown, so
    // the result is empty instead of a wrong day.
    QTest::newRow("moment beyond the calendar shows nothing")
        << QByteArray(R"("9223372036854775807")") << french << u"Europe/Paris"_qs << QString();
    QTest::newRow("not a number") << QByteArray(R"("abc")") << french << u"Europe/Paris"_qs << QString();
    QTest::newRow("surrounding spaces")
        << QByteArray(R"(" 1742475600000")") << french << u"Europe/Paris"_qs << QString();
    QTest::newRow("exponent") << QByteArray(R"("1.7e12")") << french << u"Europe/Paris"_qs << QString();
    QTest::newRow("not a text") << QByteArray("true") << french << u"Europe/Paris"_qs << QString();
}

void ADFMarkdownTest::datesFollowLocaleAndTimeZone()
{
    QFETCH(QByteArray, timestamp);
    QFETCH(QLocale, locale);
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    // The timestamp is inserted as raw JSON, which is why the string rows carry their own quotes
    // and the numeric and boolean ones do not.
    const ADFNode date = nodeOf(R"({"type":"date","attrs":{"timestamp":)" + timestamp + "}}");
    // The desktop's language, which the words of a date never follow.
    const QLocale before;
    // Changes the default locale of the whole process, so that a writer leaning on it would give
    // American dates in that row and fail.
    QLocale::setDefault(locale);
    const ADFMarkdown::DateFormat format{QTimeZone(zone.toUtf8())};
    QVERIFY(format.timeZone.isValid());
    const QString written = ADFMarkdown::inlineMarkdown(QList<ADFNode>{date}, format);
    const QString none = ADFMarkdown::inlineMarkdown(QList<ADFNode>{nodeOf(R"({"type":"date"})")}, format);
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the changed locale to the following rows.
    QLocale::setDefault(before);
    QCOMPARE(written, expected);
    QCOMPARE(none, QString());
}

// Covers the empty inputs: no document, a document without content, an empty list of nodes, and an
// item without children, which does not even write its marker.
void ADFMarkdownTest::noDocumentGivesNothing()
{
    QCOMPARE(ADFMarkdown::markdown(std::nullopt), QString());
    QCOMPARE(ADFMarkdown::markdown(nodeOf(R"({"type":"doc","version":1})")), QString());
    QCOMPARE(ADFMarkdown::inlineMarkdown({}), QString());
    QCOMPARE(ADFMarkdown::listItem(nodeOf(R"({"type":"listItem"})"), u"- "_qs, QString()), QString());
}

void ADFMarkdownTest::helpersWriteWithTheGivenIndent()
{
    const ADFNode list = nodeOf(R"({"type":"bulletList","content":[)" + item(paragraph("a")) + "]}");
    // The indent is an arbitrary prefix, not just spaces, so a quotation marker can be passed as
    // one.
    QCOMPARE(ADFMarkdown::block(list, u"> "_qs), u"> - a"_qs);
    QCOMPARE(
        ADFMarkdown::block(nodeOf(R"({"type":"codeBlock","content":[)" + text("a\\nb") + "]}"), u"    "_qs),
        u"    ```\na\nb\n    ```"_qs);
    // The first paragraph gets the indent and the marker. The second is set two spaces further in
    // than the indent, four in all, whatever the width of the marker: "7. " has three characters.
    QCOMPARE(ADFMarkdown::listItem(nodeOf(item(paragraph("a") + "," + paragraph("b"))), u"7. "_qs, u"  "_qs),
             u"  7. a\n    b"_qs);
    const QList<ADFNode> nodes{nodeOf(paragraph("a")), nodeOf(R"({"type":"paragraph"})"),
                               nodeOf(R"({"type":"rule"})")};
    // One string comes back per node, and the empty paragraph is kept as a bare indent; leaving
    // such blocks out is done for the document's top level. The extra parentheses keep the macro
    // from splitting the list at its commas.
    QCOMPARE(ADFMarkdown::blocks(nodes, u"  "_qs), (QStringList{u"  a"_qs, u"  "_qs, u"  ---"_qs}));
}

void ADFMarkdownTest::listNestingStopsAtTheDepthLimit()
{
    // A hundred lists, each item holding its number and the next list: the innermost paragraph says "fond".
    ADFNode leaf;
    leaf.setType(u"text"_qs);
    leaf.setText(u"fond"_qs);
    ADFNode list;
    list.setType(u"paragraph"_qs);
    list.setContent(QList<ADFNode>{leaf});
    // Works outwards: the list numbered 0 is the innermost and the one numbered 99 ends up on the
    // outside, so the numbers fall as the text goes deeper.
    for (int level = 0; level < 100; ++level) {
        ADFNode label;
        label.setType(u"paragraph"_qs);
        label.setContent(QList<ADFNode>{leaf});
        // Changes the label's own copy of the run; "leaf" keeps saying "fond" for the next turn of
        // the loop.
        label.editContent()[0].setText(QString::number(level));
        ADFNode itemNode;
        itemNode.setType(u"listItem"_qs);
        // The label comes before the inner list because the item's marker goes to a leading
        // paragraph.
        itemNode.setContent(QList<ADFNode>{label, list});
        ADFNode outer;
        outer.setType(u"bulletList"_qs);
        outer.setContent(QList<ADFNode>{itemNode});
        list = std::move(outer);
    }
    ADFNode document;
    document.setType(u"doc"_qs);
    document.setContent(QList<ADFNode>{list});

    // Each nesting takes two levels (list, item) and two spaces. The item of list k lies at level
    // 3 + 2 × (99 − k): items up to the limit keep their markers; the first one beyond it (list 68) writes
    // its whole text flat, a line per paragraph under its marker.
    QStringList expected;
    // The first line has no indent and the last, for list 69, has 2 × 30 = 60 spaces. Its item
    // lies at level 63, the one of list 68 at level 65.
    for (int level = 99; level >= 69; --level)
        expected.append(QString(2 * (99 - level), u' ') + u"- "_qs + QString::number(level));
    expected.append(QString(62, u' ') + u"- 68"_qs);
    // The flat lines all share one indent: the 62 spaces of item 68 plus two to stand under its
    // text. With the 31 lines above, the line of 68 and the final "fond", the result has 101
    // lines.
    for (int level = 67; level >= 0; --level)
        expected.append(QString(64, u' ') + QString::number(level));
    expected.append(QString(64, u' ') + u"fond"_qs);
    QCOMPARE(ADFMarkdown::markdown(document), expected.join(u'\n'));
}

// A writer that went one call deeper for each level could exhaust the stack on trees like these,
// so finishing at all is part of what is tested.
void ADFMarkdownTest::hundredThousandLevelsAreWrittenFlat()
{
    ADFNode innermost;
    innermost.setType(u"text"_qs);
    innermost.setText(u"x"_qs);
    // The bold mark tells the two ways of writing apart: it is lost where the text is flattened
    // below the limit and kept where it is written as inline content.
    innermost.setMarks(QList<ADFMark>{ADFMark{u"strong"_qs, std::nullopt}});
    ADFNode document;
    document.setType(u"doc"_qs);
    document.setContent(QList<ADFNode>{nested(100000, u"blockquote"_qs, innermost)});
    const QString markdown = ADFMarkdown::markdown(document);
    // Quotations up to the limit keep their markers; below it only the text remains.
    QCOMPARE(markdown, u"> "_qs.repeated(ADFNode::maxDepth - 1) + u"x"_qs);

    ADFNode inlineDeep;
    inlineDeep.setType(u"paragraph"_qs);
    inlineDeep.setContent(QList<ADFNode>{nested(100000, u"span"_qs, innermost)});
    // The unknown wrappers write nothing of their own, and the run at the bottom keeps its bold
    // although it lies far below the limit for blocks.
    QCOMPARE(ADFMarkdown::block(inlineDeep, QString()), u"**x**"_qs);

    ADFNode deepList;
    deepList.setType(u"doc"_qs);
    deepList.setContent(QList<ADFNode>{nested(100000, u"bulletList"_qs, innermost)});
    // Lists directly inside lists write no marker line until the first item beyond the limit (level 65,
    // indented by 31 nestings of two spaces), which holds the rest as plain text.
    QCOMPARE(ADFMarkdown::markdown(deepList), QString(62, u' ') + u"- x"_qs);
}

// Generates a main without an application object, which is enough as long as the tests need
// neither an event loop nor windows. The moc file is included afterwards because the Q_OBJECT
// class is declared in a source file.
QTEST_APPLESS_MAIN(ADFMarkdownTest)
#include "tst_markdown.moc"
