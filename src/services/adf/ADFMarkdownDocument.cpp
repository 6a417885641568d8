#include "services/adf/ADFMarkdownDocument.h"

#include "models/Text.h"

#include <QByteArray>
#include <QUuid>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>
#include <mutex>

namespace ADFMarkdown {

size_t qHash(const ListLine &line, size_t seed)
{
    return qHashMulti(seed, line.indent, line.ordered, line.number, line.isTask, line.checked, line.text);
}

namespace {

// ---- Inline content through cmark-gfm -------------------------------------------------------

// cmark-gfm only parses whole documents. Framing the line with no-break spaces keeps it one
// paragraph whatever it starts with ("# x", "1. x", four spaces, "<div>", "[a]: /u" are block
// syntax only at the start of a line, and a no-break space is not indentation) while the
// emphasis rules still see white space at both ends, exactly as at the edges of a line.
// Leading and trailing spaces survive too, since the paragraph no longer starts or ends with them.
constexpr char16_t frame = u'\u00A0';

struct InlineRun
{
    QString text;
    bool code = false;
    bool strong = false;
    bool em = false;
    bool strike = false;
    std::optional<QString> href;

    bool sameAttributes(const InlineRun &other) const
    {
        return code == other.code && strong == other.strong && em == other.em && strike == other.strike &&
               href == other.href;
    }
};

cmark_syntax_extension *strikethroughExtension()
{
    // The extension registry is process-wide; a function-local static registers it exactly once,
    // even when documents are converted on several threads.
    static cmark_syntax_extension *const extension = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return cmark_find_syntax_extension("strikethrough");
    }();
    return extension;
}

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
struct IteratorDeleter
{
    void operator()(cmark_iter *iterator) const { cmark_iter_free(iterator); }
};

// The address of a link as the tracker expects it: kept as written, except that what a URL
// cannot hold (spaces, non-ASCII letters, quotes…) is percent-encoded. Escapes already written
// ("%20") stay as they are; only a "%" that starts none is encoded. An empty address links nothing.
std::optional<QString> linkAddress(const char *url)
{
    const QByteArray written(url ? url : "");
    if (written.isEmpty())
        return std::nullopt;
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto isEscape = [&](qsizetype at) {
        return written.at(at) == '%' && at + 2 < written.size() && isHexDigit(written.at(at + 1)) &&
               isHexDigit(written.at(at + 2));
    };
    QByteArray address;
    qsizetype plainStart = 0;
    for (qsizetype at = 0; at < written.size(); ++at) {
        if (!isEscape(at))
            continue;
        address += written.mid(plainStart, at - plainStart).toPercentEncoding("!#$&'()*+,/:;=?@[]");
        address += written.mid(at, 3);
        plainStart = at + 3;
        at += 2;
    }
    address += written.mid(plainStart).toPercentEncoding("!#$&'()*+,/:;=?@[]");
    return QString::fromLatin1(address);
}

// The runs of one stretch of text without line ends, or nothing when cmark-gfm gives up.
std::optional<QList<InlineRun>> parseSegment(const QString &segment)
{
    cmark_syntax_extension *strikethrough = strikethroughExtension();
    if (!strikethrough)
        return std::nullopt;
    const QByteArray input = (QString(QChar(frame)) + segment + QChar(frame)).toUtf8();
    std::unique_ptr<cmark_node, NodeDeleter> root;
    {
        // While it parses inlines, cmark-gfm switches the extensions' special characters on and off
        // in process-wide tables: two parses at once would lose each other's strike-through.
        static std::mutex parsing;
        const std::lock_guard lock(parsing);
        // Strike-through needs two tildes, so "~x~" stays text.
        const std::unique_ptr<cmark_parser, ParserDeleter> parser(
            cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE));
        if (!parser || !cmark_parser_attach_syntax_extension(parser.get(), strikethrough))
            return std::nullopt;
        cmark_parser_feed(parser.get(), input.constData(), size_t(input.size()));
        root.reset(cmark_parser_finish(parser.get()));
    }
    if (!root)
        return std::nullopt;
    const std::unique_ptr<cmark_iter, IteratorDeleter> iterator(cmark_iter_new(root.get()));
    if (!iterator)
        return std::nullopt;

    // The iterator walks the tree without recursion, so deeply nested emphasis costs no stack.
    QList<InlineRun> runs;
    int strong = 0;
    int em = 0;
    int strike = 0;
    QList<std::optional<QString>> links;
    for (auto event = cmark_iter_next(iterator.get()); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator.get())) {
        cmark_node *node = cmark_iter_get_node(iterator.get());
        const int step = event == CMARK_EVENT_ENTER ? 1 : -1;
        const cmark_node_type type = cmark_node_get_type(node);
        if (cmark_node_get_syntax_extension(node) == strikethrough) {
            strike += step;
        } else if (type == CMARK_NODE_STRONG) {
            strong += step;
        } else if (type == CMARK_NODE_EMPH) {
            em += step;
        } else if (type == CMARK_NODE_LINK) {
            if (event == CMARK_EVENT_ENTER)
                links.append(linkAddress(cmark_node_get_url(node)));
            else
                links.removeLast();
        } else if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE) {
            // Inline HTML is not interpreted: its text stays, like an image's description.
            InlineRun run;
            run.text = QString::fromUtf8(cmark_node_get_literal(node));
            run.code = type == CMARK_NODE_CODE;
            run.strong = strong > 0;
            run.em = em > 0;
            run.strike = strike > 0;
            if (!links.isEmpty())
                run.href = links.last();
            runs.append(run);
        }
    }
    if (!runs.isEmpty() && runs.first().text.startsWith(QChar(frame)))
        runs.first().text.remove(0, 1);
    if (!runs.isEmpty() && runs.last().text.endsWith(QChar(frame)))
        runs.last().text.chop(1);
    return runs;
}

// Runs are maximal stretches with the same attributes: cmark-gfm cuts text at escapes, entities
// and unmatched delimiters, which must not split a text node ("a\*b" is one text "a*b").
QList<InlineRun> coalesced(const QList<InlineRun> &pieces)
{
    QList<InlineRun> runs;
    for (const InlineRun &piece : pieces) {
        if (!runs.isEmpty() && runs.last().sameAttributes(piece))
            runs.last().text += piece.text;
        else
            runs.append(piece);
    }
    return runs;
}

ADFNode textNode(const QString &text, std::optional<QList<ADFMark>> marks = std::nullopt)
{
    ADFNode node;
    node.type = QStringLiteral("text");
    node.text = text;
    node.marks = std::move(marks);
    return node;
}

ADFMark mark(const QString &type)
{
    ADFMark mark;
    mark.type = type;
    return mark;
}

std::optional<QList<ADFMark>> marksOf(const InlineRun &run)
{
    QList<ADFMark> marks;
    // Code carries no other formatting: the tracker does not combine it with emphasis.
    if (run.code) {
        marks.append(mark(QStringLiteral("code")));
    } else {
        if (run.strong)
            marks.append(mark(QStringLiteral("strong")));
        if (run.em)
            marks.append(mark(QStringLiteral("em")));
        if (run.strike)
            marks.append(mark(QStringLiteral("strike")));
    }
    if (run.href) {
        ADFMark link = mark(QStringLiteral("link"));
        link.attrs = JSONValue::Object{{QStringLiteral("href"), JSONValue(*run.href)}};
        marks.append(link);
    }
    if (marks.isEmpty())
        return std::nullopt;
    return marks;
}

// ---- Blocks ---------------------------------------------------------------------------------

ADFNode blockNode(const QString &type, QList<ADFNode> content)
{
    ADFNode node;
    node.type = type;
    node.content = std::move(content);
    return node;
}

ADFNode paragraph(QList<ADFNode> content)
{
    return blockNode(QStringLiteral("paragraph"), std::move(content));
}

QString newLocalId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool startsWithFence(const QString &trimmed)
{
    return trimmed.startsWith(QStringLiteral("```"));
}

// The lines of a quotation are those whose trimmed form starts with ">"; each loses the ">" and
// one following space.
QString quotedLine(const QString &trimmed)
{
    QString rest = trimmed.mid(1);
    if (rest.startsWith(u' '))
        rest.remove(0, 1);
    return rest;
}

ADFNode buildListAtDepth(const QList<ListLine> &run, qsizetype &cursor, int indent, int depth);

QList<ADFNode> blocksOf(const QStringList &lines, bool insideQuotation)
{
    QList<ADFNode> blocks;
    QStringList pending;
    const auto flushParagraph = [&] {
        if (pending.isEmpty())
            return;
        blocks.append(paragraph(inlineNodes(pending.join(u'\n'))));
        pending.clear();
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        const QString t = Text::trimSpacesAndTabs(line);

        if (startsWithFence(t)) {
            flushParagraph();
            const QString language = Text::trimWhitespace(QStringView(t).mid(3));
            QStringList code;
            ++i;
            while (i < lines.size() && !startsWithFence(Text::trimSpacesAndTabs(lines.at(i))))
                code.append(lines.at(i++));
            ++i; // the closing fence, when there is one
            ADFNode block = blockNode(QStringLiteral("codeBlock"), {});
            const QString text = code.join(u'\n');
            if (!text.isEmpty())
                block.content->append(textNode(text));
            if (!language.isEmpty())
                block.attrs = JSONValue::Object{{QStringLiteral("language"), JSONValue(language)}};
            blocks.append(block);
            continue;
        }
        if (t.isEmpty()) {
            flushParagraph();
            ++i;
            continue;
        }
        if (auto heading = parseHeading(t)) {
            flushParagraph();
            blocks.append(*heading);
            ++i;
            continue;
        }
        if (t == u"---" || t == u"***" || t == u"___") {
            flushParagraph();
            ADFNode rule;
            rule.type = QStringLiteral("rule");
            blocks.append(rule);
            ++i;
            continue;
        }
        if (t.startsWith(u'>')) {
            flushParagraph();
            QStringList quoted;
            while (i < lines.size()) {
                const QString trimmed = Text::trimSpacesAndTabs(lines.at(i));
                if (!trimmed.startsWith(u'>'))
                    break;
                quoted.append(quotedLine(trimmed));
                ++i;
            }
            // A quotation keeps only paragraphs, lists and code, so a quotation inside another one
            // never survives: it is not parsed at all, and no nesting of ">" can go deeper than this.
            if (insideQuotation)
                continue;
            QList<ADFNode> kept;
            for (const ADFNode &inner : blocksOf(quoted, true)) {
                if (inner.type == u"paragraph" || inner.type == u"bulletList" ||
                    inner.type == u"orderedList" || inner.type == u"codeBlock")
                    kept.append(inner);
            }
            if (!kept.isEmpty())
                blocks.append(blockNode(QStringLiteral("blockquote"), kept));
            continue;
        }
        if (parseListLine(line)) {
            flushParagraph();
            QList<ListLine> run;
            while (i < lines.size()) {
                auto listLine = parseListLine(lines.at(i));
                if (!listLine)
                    break;
                run.append(*listLine);
                ++i;
            }
            qsizetype cursor = 0;
            while (cursor < run.size()) {
                const ListLine &first = run.at(cursor);
                if (first.isTask && first.indent == 0)
                    blocks.append(buildTaskList(run, cursor));
                else
                    blocks.append(buildListAtDepth(run, cursor, first.indent, 1));
            }
            continue;
        }
        pending.append(line);
        ++i;
    }
    flushParagraph();
    return blocks;
}

ADFNode buildListAtDepth(const QList<ListLine> &run, qsizetype &cursor, int indent, int depth)
{
    const bool ordered = run.at(cursor).ordered;
    const int start = run.at(cursor).number;
    QList<ADFNode> items;
    while (cursor < run.size()) {
        const ListLine &line = run.at(cursor);
        if (line.indent < indent)
            break;
        // Past the depth limit, deeper lines become items of this list.
        if (line.indent > indent && depth < ADFNode::maxDepth) {
            ADFNode nested = buildListAtDepth(run, cursor, line.indent, depth + 1);
            if (items.isEmpty())
                items.append(blockNode(QStringLiteral("listItem"), {paragraph({}), nested}));
            else
                items.last().content->append(nested);
            continue;
        }
        if (line.indent == indent && line.ordered != ordered)
            break;
        QString text = line.text;
        if (line.isTask)
            text.prepend(line.checked ? u"\u2611 " : u"\u2610 ");
        items.append(blockNode(QStringLiteral("listItem"), {paragraph(inlineNodes(text))}));
        ++cursor;
    }
    ADFNode list = blockNode(ordered ? QStringLiteral("orderedList") : QStringLiteral("bulletList"), items);
    if (ordered && start != 1)
        list.attrs = JSONValue::Object{{QStringLiteral("order"), JSONValue(start)}};
    return list;
}

} // namespace

// ---- Public entry points --------------------------------------------------------------------

ADFNode document(const QString &from)
{
    QString text = from;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ADFNode doc = blockNode(QStringLiteral("doc"), parseBlocks(text.split(u'\n')));
    doc.version = 1;
    return doc;
}

QList<ADFNode> parseBlocks(const QStringList &lines)
{
    return blocksOf(lines, false);
}

std::optional<ADFNode> parseHeading(const QString &line)
{
    qsizetype level = 0;
    while (level < line.size() && line.at(level) == u'#')
        ++level;
    if (level == 0 || level > 6)
        return std::nullopt;
    const QString rest = line.mid(level);
    if (!rest.isEmpty() && !rest.startsWith(u' '))
        return std::nullopt;
    ADFNode heading = blockNode(QStringLiteral("heading"), inlineNodes(Text::trimWhitespace(rest)));
    heading.attrs = JSONValue::Object{{QStringLiteral("level"), JSONValue(int(level))}};
    return heading;
}

std::optional<ListLine> parseListLine(const QString &line)
{
    ListLine result;
    qsizetype at = 0;
    for (; at < line.size(); ++at) {
        if (line.at(at) == u' ')
            result.indent += 1;
        else if (line.at(at) == u'\t')
            result.indent += 4;
        else
            break;
    }
    const QStringView rest = QStringView(line).mid(at);
    if (rest.isEmpty())
        return std::nullopt;

    if (rest.size() >= 2 && (rest[0] == u'-' || rest[0] == u'*' || rest[0] == u'+') && rest[1] == u' ') {
        QStringView text = rest.mid(2);
        if (text.startsWith(u"[ ] ") || text.startsWith(u"[x] ") || text.startsWith(u"[X] ")) {
            result.isTask = true;
            result.checked = !text.startsWith(u"[ ] ");
            text = text.mid(4);
        }
        result.text = text.toString();
        return result;
    }

    // One to three numerals of any script, then "." or ")" and a space.
    qsizetype digitsEnd = 0;
    int numerals = 0;
    const QList<char32_t> scalars = Text::scalars(rest.left(8));
    for (char32_t c : scalars) {
        if (!QChar::isNumber(c) || numerals == 4)
            break;
        ++numerals;
        digitsEnd += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    if (numerals < 1 || numerals > 3)
        return std::nullopt;
    const QStringView marker = rest.mid(digitsEnd);
    if (marker.size() < 2 || (marker[0] != u'.' && marker[0] != u')') || marker[1] != u' ')
        return std::nullopt;
    result.ordered = true;
    // Numerals of other scripts do not read as a number: the item counts as 1.
    result.number = int(Text::parseInteger(rest.left(digitsEnd)).value_or(1));
    result.text = marker.mid(2).toString();
    return result;
}

ADFNode buildList(const QList<ListLine> &run, qsizetype &cursor, int indent)
{
    return buildListAtDepth(run, cursor, indent, 1);
}

ADFNode buildTaskList(const QList<ListLine> &run, qsizetype &cursor)
{
    QList<ADFNode> items;
    while (cursor < run.size() && run.at(cursor).isTask && run.at(cursor).indent == 0) {
        const ListLine &line = run.at(cursor);
        ADFNode item = blockNode(QStringLiteral("taskItem"), inlineNodes(line.text));
        item.attrs =
            JSONValue::Object{{QStringLiteral("localId"), JSONValue(newLocalId())},
                              {QStringLiteral("state"),
                               JSONValue(line.checked ? QStringLiteral("DONE") : QStringLiteral("TODO"))}};
        items.append(item);
        ++cursor;
    }
    ADFNode list = blockNode(QStringLiteral("taskList"), items);
    list.attrs = JSONValue::Object{{QStringLiteral("localId"), JSONValue(newLocalId())}};
    return list;
}

QList<ADFNode> inlineNodes(const QString &text)
{
    QList<ADFNode> nodes;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            ADFNode hardBreak;
            hardBreak.type = QStringLiteral("hardBreak");
            nodes.append(hardBreak);
        }
        nodes.append(inlineLine(lines.at(i)));
    }
    return nodes;
}

QList<ADFNode> inlineLine(const QString &line)
{
    if (line.isEmpty())
        return {};
    // A lone carriage return would end a line for cmark-gfm and let the next part start a block:
    // each part is read on its own and the return stays in the text.
    QList<InlineRun> pieces;
    const QStringList segments = line.split(u'\r');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            InlineRun lineEnd;
            lineEnd.text = QStringLiteral("\r");
            pieces.append(lineEnd);
        }
        if (segments.at(i).isEmpty())
            continue;
        const auto runs = parseSegment(segments.at(i));
        if (!runs)
            return {textNode(line)};
        pieces.append(*runs);
    }
    QList<ADFNode> nodes;
    for (const InlineRun &run : coalesced(pieces)) {
        if (!run.text.isEmpty())
            nodes.append(textNode(run.text, marksOf(run)));
    }
    return nodes;
}

} // namespace ADFMarkdown
