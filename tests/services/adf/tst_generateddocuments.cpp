/*
 * Builds random documents and sends them through ADFMarkdown and back: markdown() writes one,
 * document() reads the text, and sameDocument() compares the result with the start.
 * DocumentGenerator draws blocks from a seeded random source, down to runs of marked text, and
 * keeps to what the Markdown can carry; about one document in eight also gets a block it cannot
 * carry, with the reason in "uncarried". The comparison must succeed exactly when that reason is
 * empty, so a silent loss and a needless difference both count as errors. Changing the number or
 * order of random draws changes the documents that follow.
 */
#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFMarkdownDocument.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Empty content or attributes are left unset, not set to an empty value.
ADFNode node(const QString &type, const QList<ADFNode> &content = {}, const JSONValue::Object &attrs = {})
{
    ADFNode result(type);
    if (!content.isEmpty())
        result.setContent(content);
    if (!attrs.isEmpty())
        result.setAttrs(attrs);
    return result;
}

// A run without marks leaves them unset, which sharesNewMark() takes as nothing to share.
ADFNode text(const QString &value, const QList<ADFMark> &marks)
{
    ADFNode result(QStringLiteral("text"));
    result.setText(value);
    if (!marks.isEmpty())
        result.setMarks(marks);
    return result;
}

ADFMark mark(const QString &type, const JSONValue::Object &attrs = {})
{
    ADFMark result;
    result.type = type;
    if (!attrs.isEmpty())
        result.attrs = attrs;
    return result;
}

// Looks at the type alone: a link counts whatever its address, so phrase() does not put a link
// inside a link.
bool hasMark(const QList<ADFMark> &marks, const QString &type)
{
    return std::any_of(marks.begin(), marks.end(), [&](const ADFMark &m) { return m.type == type; });
}

// True for an empty text as well. isSpace() also covers the no-break spaces U+00A0 and U+202F that
// words() puts in.
bool isBlank(QStringView value)
{
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c.isSpace(); });
}

// Small documents of what the description editor's Markdown carries, made the way the tracker's web editor
// makes them: paragraphs with line breaks, headings, bullet, numbered and task lists (nested), quotations,
// code blocks holding fences, rules, and text cut into runs of bold, italic, strike-through, links and inline
// code, nested into one another, with Markdown characters, French punctuation and white space at their edges.
// Numbered lists from 1 say so (`"order": 1`), code blocks without a language have empty attributes, blocks
// carry identifiers. Now and then a document gets one thing the Markdown cannot carry, named in `uncarried`.
class DocumentGenerator
{
public:
    struct Generated
    {
        ADFNode document;
        // Why the document cannot come back as it is; empty when it can.
        QString uncarried;
    };

    // The same seed gives the same sequence of documents, so a failure reported by its number can
    // be made again.
    explicit DocumentGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    Generated next()
    {
        // uncarriable() sets this as a side effect; without the reset, a reason would stay on for
        // the carriable documents after it.
        m_uncarried.clear();
        QList<ADFNode> blocks;
        const int count = 1 + chance(3);
        for (int i = 0; i < count; ++i)
            blocks.append(block());
        // With two blocks, chance(3) gives 0, 1 or 2, so the extra block can also come last.
        if (chance(8) == 0)
            blocks.insert(chance(int(blocks.size()) + 1), uncarriable());
        ADFNode document = node(QStringLiteral("doc"), blocks);
        document.setVersion(1);
        return {document, m_uncarried};
    }

private:
    // Gives 0 to below - 1. The bound must be positive, so pick() needs a list that is not empty.
    int chance(int below) { return int(m_random.bounded(below)); }

    template<typename T>
    T pick(const QList<T> &choices)
    {
        return choices.at(chance(int(choices.size())));
    }

    // One call in three adds an identifier, so blocks with and without one are both tried; the
    // attributes passed in are kept.
    JSONValue::Object identified(JSONValue::Object attrs = {})
    {
        if (chance(3) == 0)
            attrs.insert(QStringLiteral("localId"), JSONValue(QString::number(m_random.generate())));
        return attrs;
    }

    QString words()
    {
        // Many of these mean something in Markdown, and more do once joined: "~" followed by "~"
        // gives "~~", and "1." followed by a space at the start of a line looks like a numbered
        // item.
        static const QStringList pieces{u"mot"_qs,
                                        u"Étapes"_qs,
                                        u"l'app"_qs,
                                        u"AT&T"_qs,
                                        u"a < b"_qs,
                                        u"2*3"_qs,
                                        u"snake_case"_qs,
                                        u"__init__"_qs,
                                        u"#"_qs,
                                        u"##"_qs,
                                        u"1."_qs,
                                        u"21"_qs,
                                        u"."_qs,
                                        u")"_qs,
                                        u"("_qs,
                                        u"-"_qs,
                                        u"+"_qs,
                                        u">"_qs,
                                        u"~"_qs,
                                        u"~~"_qs,
                                        u"`"_qs,
                                        u"```"_qs,
                                        u"[x](y)"_qs,
                                        u"!"_qs,
                                        u"\\"_qs,
                                        u"|"_qs,
                                        u"&amp;"_qs,
                                        u"&eacute"_qs,
                                        u"\u00AB\u00A0oui\u00A0\u00BB"_qs,
                                        u":"_qs,
                                        u"\u00A0:"_qs,
                                        u"?"_qs,
                                        u"*"_qs,
                                        u"_"_qs,
                                        u"<"_qs,
                                        u"https://exemple.fr"_qs,
                                        u"é"_qs,
                                        u"42"_qs,
                                        u"€"_qs,
                                        u"<b>"_qs,
                                        u"x"_qs,
                                        u"ça"_qs,
                                        u"[ ]"_qs,
                                        u"---"_qs};
        static const QStringList spaces{u" "_qs, u"\u00A0"_qs, u"  "_qs, u"\u202F"_qs, u"\t"_qs};
        QString value;
        const int count = 1 + chance(3);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && chance(3) != 0)
                value += pick(spaces);
            value += pick(pieces);
        }
        // White space at the edges matters when the run is marked: Markdown does not take "** a**"
        // as bold.
        if (chance(4) == 0)
            value.prepend(pick(spaces));
        if (chance(3) == 0)
            value += pick(spaces);
        return value;
    }

    // Runs of text whose formatting nests as the user applied it: a mark covers a stretch that holds other
    // marked stretches, and two stretches of one mark that come from different choices are kept apart.
    QList<ADFNode> phrase(const QList<ADFMark> &active, int depth)
    {
        static const QStringList hrefs{u"https://exemple.fr/a_b"_qs, u"https://exemple.fr/t?x=1&y=2"_qs,
                                       u"mailto:ana@exemple.fr"_qs};
        QList<ADFNode> nodes;
        const int parts = 1 + chance(3);
        for (int part = 0; part < parts; ++part) {
            QList<ADFNode> piece;
            // At depth 3 the choice is plain text, which ends the recursion. Before that, one draw
            // in five opens a mark, one in five asks for inline code and the rest give plain text.
            const int kind = depth < 3 ? chance(5) : 0;
            const bool linked = hasMark(active, QStringLiteral("link"));
            // A link may hold inline code, while bold, italic or strike-through may not, as
            // uncarriable() lists bold code. With a link alone in "active", 1 > 1 is false; with a
            // link and bold, 2 > 1 is true.
            const bool formatted = active.size() > (linked ? 1 : 0);
            if (kind == 1) {
                QList<ADFMark> marks = active;
                QList<ADFMark> offered;
                for (const QString &type : {u"strong"_qs, u"em"_qs, u"strike"_qs}) {
                    // A type already active is not offered again, so no run carries a mark twice.
                    if (!hasMark(active, type))
                        offered.append(mark(type));
                }
                if (!linked)
                    offered.append(mark(u"link"_qs, {{u"href"_qs, JSONValue(pick(hrefs))}}));
                if (offered.isEmpty()) {
                    piece.append(text(words(), active));
                } else {
                    marks.append(pick(offered));
                    // The stretch inside gets the new mark on top of the active ones, and the
                    // recursive call treats it as given.
                    piece = phrase(marks, depth + 1);
                }
            } else if (kind == 2 && !formatted) {
                static const QStringList code{u"x"_qs,   u"a`b"_qs, u"`"_qs,
                                              u" x "_qs, u"**"_qs,  u"snake_case"_qs};
                QList<ADFMark> marks = active;
                marks.append(mark(u"code"_qs));
                piece.append(text(pick(code), marks));
            } else {
                piece.append(text(words(), active));
            }
            // Two neighbours sharing a mark the phrase did not give them would make one stretch of it.
            if (!nodes.isEmpty() && sharesNewMark(nodes.last(), piece.first(), active))
                nodes.append(text(pick(QStringList{u" "_qs, u"-"_qs, u" et "_qs}), active));
            nodes.append(piece);
        }
        return nodes;
    }

    // For "a" in bold next to "b" in bold with nothing active, the answer is true and phrase()
    // puts an unmarked run in between. With bold already active it is false, since the two belong
    // to one stretch.
    static bool sharesNewMark(const ADFNode &left, const ADFNode &right, const QList<ADFMark> &active)
    {
        if (!left.marks() || !right.marks())
            return false;
        for (const ADFMark &m : *left.marks()) {
            if (!active.contains(m) && right.marks()->contains(m))
                return true;
        }
        return false;
    }

    // One line of inline content, holding something besides white space.
    QList<ADFNode> line()
    {
        QList<ADFNode> nodes = phrase({}, 0);
        QString all;
        for (const ADFNode &n : nodes)
            all += n.textView();
        if (isBlank(all))
            nodes.append(text(u"fin"_qs, {}));
        return nodes;
    }

    // Breaks stand between lines, so three lines take two and the paragraph does not end in one.
    ADFNode paragraph(int lines)
    {
        QList<ADFNode> content;
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                content.append(node(u"hardBreak"_qs));
            content.append(line());
        }
        return node(u"paragraph"_qs, content, identified());
    }

    ADFNode codeBlock()
    {
        // Content that looks like Markdown must stay code. A line of ``` would close a
        // three-backtick fence early, so the writer has to fence such a block in another way.
        static const QStringList lines{u"SELECT * FROM t;"_qs,
                                       u"```"_qs,
                                       u"````sh"_qs,
                                       u"  ```"_qs,
                                       u"a ``` b"_qs,
                                       u"`"_qs,
                                       u"# pas un titre"_qs,
                                       u"> pas une citation"_qs,
                                       u"- pas une puce"_qs,
                                       u"    indenté"_qs,
                                       u"~~~"_qs,
                                       u"<b>x</b>"_qs};
        QStringList code;
        const int count = 1 + chance(3);
        for (int i = 0; i < count; ++i)
            code.append(pick(lines));
        // The web editor writes an empty set of attributes for a block without a language.
        JSONValue::Object attrs;
        if (chance(3) == 0)
            attrs.insert(u"language"_qs, JSONValue(pick(QStringList{u"sql"_qs, u"c++"_qs, u"diff"_qs})));
        ADFNode block = node(u"codeBlock"_qs, {text(code.join(u'\n'), {})});
        // node() would leave an empty set out, so the attributes are set here even when there are
        // none.
        block.setAttrs(attrs);
        return block;
    }

    // Starting at 1, lists go up to three deep; inside a quotation block() starts at 2, so they go
    // up to two deep. An item holds one single-line paragraph, then perhaps a list, because a
    // second paragraph or a task list there cannot be carried.
    ADFNode list(int depth)
    {
        const bool ordered = chance(2) == 0;
        QList<ADFNode> items;
        const int count = 1 + chance(3);
        for (int i = 0; i < count; ++i) {
            QList<ADFNode> content{paragraph(1)};
            if (depth < 3 && chance(4) == 0)
                content.append(list(depth + 1));
            items.append(node(u"listItem"_qs, content, identified()));
        }
        if (!ordered)
            return node(u"bulletList"_qs, items, identified());
        JSONValue::Object attrs;
        // About a quarter of the numbered lists have no order, a quarter start at a drawn number
        // and half at 1. Three items from 9 run through 9, 10 and 11, so the width of the number
        // changes within a list.
        switch (chance(4)) {
        case 0:
            break;
        case 1:
            attrs.insert(u"order"_qs, JSONValue(pick(QList<int>{0, 2, 9, 10, 997})));
            break;
        default:
            // As the web editor writes every numbered list.
            attrs.insert(u"order"_qs, JSONValue(1));
            break;
        }
        return node(u"orderedList"_qs, items, identified(attrs));
    }

    ADFNode taskList()
    {
        QList<ADFNode> items;
        const int count = 1 + chance(3);
        for (int i = 0; i < count; ++i) {
            // Identifiers are always written here, unlike the one in three that identified()
            // gives, and an item holds its inline content directly, with no paragraph around it.
            items.append(node(u"taskItem"_qs, line(),
                              {{u"localId"_qs, JSONValue(QString::number(m_random.generate()))},
                               {u"state"_qs, JSONValue(chance(2) == 0 ? u"DONE"_qs : u"TODO"_qs)}}));
        }
        return node(u"taskList"_qs, items,
                    {{u"localId"_qs, JSONValue(QString::number(m_random.generate()))}});
    }

    // Draws 6 and 7 both give a paragraph, so about a quarter of these blocks are paragraphs. A
    // heading gets a single line() and a quotation no heading, since uncarriable() has those
    // cases.
    ADFNode block()
    {
        switch (chance(8)) {
        case 0:
            return node(u"heading"_qs, line(), identified({{u"level"_qs, JSONValue(1 + chance(6))}}));
        case 1:
            return list(1);
        case 2:
            return taskList();
        case 3:
            return codeBlock();
        case 4: {
            QList<ADFNode> content;
            const int count = 1 + chance(3);
            for (int i = 0; i < count; ++i) {
                switch (chance(3)) {
                case 0:
                    content.append(list(2));
                    break;
                case 1:
                    content.append(codeBlock());
                    break;
                default:
                    content.append(paragraph(1 + chance(2)));
                    break;
                }
            }
            return node(u"blockquote"_qs, content);
        }
        case 5:
            return node(u"rule"_qs);
        default:
            return paragraph(1 + chance(3));
        }
    }

    // A block holding one thing the Markdown cannot carry, which `uncarried` names.
    ADFNode uncarriable()
    {
        const QList<ADFNode> words{text(u"avant "_qs, {})};
        // A new case needs a larger bound in chance(7). A construct the Markdown learns to carry
        // has to leave this list, or the test reports that it reads back despite its reason.
        switch (chance(7)) {
        case 0:
            m_uncarried = u"bold code"_qs;
            return node(u"paragraph"_qs,
                        {text(u"a "_qs, {}), text(u"code"_qs, {mark(u"code"_qs), mark(u"strong"_qs)})});
        case 1:
            m_uncarried = u"a heading over two lines"_qs;
            return node(u"heading"_qs, {text(u"a"_qs, {}), node(u"hardBreak"_qs), text(u"b"_qs, {})},
                        {{u"level"_qs, JSONValue(2)}});
        case 2:
            m_uncarried = u"a task list inside a list"_qs;
            return node(u"bulletList"_qs,
                        {node(u"listItem"_qs,
                              {node(u"paragraph"_qs, {text(u"a"_qs, {})}),
                               node(u"taskList"_qs, {node(u"taskItem"_qs, {text(u"t"_qs, {})},
                                                          {{u"state"_qs, JSONValue(u"TODO"_qs)}})})})});
        case 3:
            m_uncarried = u"an empty paragraph"_qs;
            return node(u"paragraph"_qs);
        case 4:
            m_uncarried = u"a table"_qs;
            return node(u"table"_qs,
                        {node(u"tableRow"_qs, {node(u"tableCell"_qs, {node(u"paragraph"_qs, words)})})});
        case 5:
            m_uncarried = u"a second paragraph in a list item"_qs;
            return node(u"bulletList"_qs,
                        {node(u"listItem"_qs, {node(u"paragraph"_qs, words), node(u"paragraph"_qs, words)})});
        default:
            m_uncarried = u"a heading inside a quotation"_qs;
            return node(u"blockquote"_qs, {node(u"heading"_qs, words, {{u"level"_qs, JSONValue(1)}}),
                                           node(u"paragraph"_qs, words)});
        }
    }

    QRandomGenerator m_random;
    QString m_uncarried;
};

} // namespace

class GeneratedDocumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every generated document written as Markdown reads back as the same document, unless it holds
    // something the Markdown cannot carry, when the two differ (the editor then warns before a save).
    void writtenMarkdownReadsBackOrDiffers()
    {
        constexpr int documents = 3000;
        DocumentGenerator generator(20260517);
        // Guards against a generator that adds uncarriable blocks too often: seven in eight of
        // 3000 is about 2625, above the limit of 2250 checked at the end.
        int carried = 0;
        int wrong = 0;
        QStringList shown;
        for (int i = 0; i < documents; ++i) {
            const DocumentGenerator::Generated generated = generator.next();
            const QString markdown = ADFMarkdown::markdown(generated.document);
            const ADFNode readBack = ADFMarkdown::document(markdown);
            const bool carriable = generated.uncarried.isEmpty();
            carried += carriable ? 1 : 0;
            // Equal answers are the good cases: the same and carriable, or different and
            // uncarriable. A document that comes back the same despite a reason is counted as
            // wrong too.
            if (ADFMarkdown::sameDocument(generated.document, readBack) == carriable)
                continue;
            ++wrong;
            if (shown.size() < 3)
                shown.append(u"#%1 %2\n%3\n%4\n%5"_qs.arg(
                    QString::number(i),
                    carriable ? u"does not read back"_qs : u"reads back despite "_qs + generated.uncarried,
                    markdown, QString::fromUtf8(generated.document.toJsonText()),
                    QString::fromUtf8(readBack.toJsonText())));
        }
        QVERIFY2(wrong == 0,
                 qPrintable(u"%1 of %2 documents\n"_qs.arg(wrong).arg(documents) + shown.join(u"\n\n")));
        // Most documents hold only what the Markdown carries.
        QVERIFY(carried > documents * 3 / 4);
    }
};

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(GeneratedDocumentsTest)
#include "tst_generateddocuments.moc"
