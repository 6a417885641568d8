#include "services/adf/ADFMarkdownDocument.h"

#include "models/Text.h"

#include <QByteArray>
#include <QUuid>

#include <QHash>

#include <cmark-gfm.h>
#include <md4c.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ADFMarkdown {

size_t qHash(const ListLine &line, size_t seed)
{
    return qHashMulti(seed, line.indent, line.ordered, line.number, line.isTask, line.checked, line.text);
}

namespace {

// ---- Inline content through md4c -----------------------------------------------------------

// md4c reads in time linear in the input, whatever it holds, so no paste can freeze the window.
// It only parses whole documents. Framing the line with no-break spaces keeps it one paragraph
// whatever it starts with ("# x", "1. x", four spaces, "<div>", "[a]: /u" are block syntax only at
// the start of a line, and a no-break space is not indentation) while the emphasis rules still see
// white space at both ends, exactly as at the edges of a line. Leading and trailing spaces survive
// too, since the paragraph no longer starts or ends with them.
constexpr char16_t frame = u'\u00A0';

// The formatting of a run of text.
struct InlineStyle
{
    bool code = false;
    bool strong = false;
    bool em = false;
    bool strike = false;
    std::optional<QString> href;

    bool operator==(const InlineStyle &) const = default;
};

struct InlineRun
{
    QString text;
    InlineStyle style;
};

struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

// The character an entity ("&eacute;", "&#233;", "&#x41;") stands for, as CommonMark defines the
// names. md4c hands entities over undecoded; cmark-gfm knows the names and reads such a short text
// in constant time. An unknown name stays as written.
QString decodedEntity(const QByteArray &entity)
{
    cmark_node *paragraph = nullptr;
    const std::unique_ptr<cmark_node, NodeDeleter> root(
        cmark_parse_document(entity.constData(), size_t(entity.size()), CMARK_OPT_DEFAULT));
    if (root)
        paragraph = cmark_node_first_child(root.get());
    QString decoded;
    for (cmark_node *text = paragraph ? cmark_node_first_child(paragraph) : nullptr; text;
         text = cmark_node_next(text))
        decoded += QString::fromUtf8(cmark_node_get_literal(text));
    return decoded.isEmpty() ? QString::fromUtf8(entity) : decoded;
}

// The address of a link as the tracker expects it: kept as written, except that what a URL
// cannot hold (spaces, non-ASCII letters, quotes…) is percent-encoded. Escapes already written
// ("%20") stay as they are; only a "%" that starts none is encoded. An empty address links nothing.
std::optional<QString> linkAddress(const QByteArray &written)
{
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

// The length of the address in angle brackets that starts at `at` ("<https://x.fr/~a>",
// "<ana@exemple.fr>"), as CommonMark defines them, or 0. md4c reads such an address as written, with
// no escapes, so a backslash added there would stay in the link.
qsizetype autolinkLength(const QByteArray &text, qsizetype at)
{
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isAlnum = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); };
    if (at >= text.size() || text.at(at) != '<')
        return 0;
    const qsizetype size = text.size();
    // A scheme of 2 to 32 characters, a colon, then anything but spaces, controls and angle brackets.
    qsizetype end = at + 1;
    if (end < size && isAlpha(text.at(end))) {
        ++end;
        while (end < size && end - at - 1 < 32 &&
               (isAlnum(text.at(end)) || text.at(end) == '+' || text.at(end) == '.' || text.at(end) == '-'))
            ++end;
        if (end - at - 1 >= 2 && end < size && text.at(end) == ':') {
            ++end;
            const auto inAddress = [](char c) {
                return static_cast<unsigned char>(c) > ' ' && c != '<' && c != '>' && c != '\x7f';
            };
            while (end < size && inAddress(text.at(end)))
                ++end;
            if (end < size && text.at(end) == '>')
                return end + 1 - at;
        }
    }
    // An e-mail address: a local part, "@", then labels of letters, digits and inner hyphens.
    static constexpr QByteArrayView localSymbols(".!#$%&'*+/=?^_`{|}~-");
    end = at + 1;
    while (end < size && (isAlnum(text.at(end)) || localSymbols.contains(text.at(end))))
        ++end;
    if (end == at + 1 || end >= size || text.at(end) != '@')
        return 0;
    ++end;
    for (;;) {
        const qsizetype label = end;
        while (end < size && (isAlnum(text.at(end)) || text.at(end) == '-'))
            ++end;
        if (end == label || end - label > 63 || text.at(label) == '-' || text.at(end - 1) == '-')
            return 0;
        if (end < size && text.at(end) == '.') {
            ++end;
            continue;
        }
        return end < size && text.at(end) == '>' ? end + 1 - at : 0;
    }
}

// What md4c reads for one stretch of text: the framed text in UTF-8, where every tilde run that is
// not exactly two long is escaped, since md4c would strike through "~x~" too. Addresses in angle
// brackets are left as written: md4c keeps them verbatim. The added backslashes are noted so that
// the other texts md4c passes on verbatim (code, inline HTML) lose them again.
class Md4cInput
{
public:
    explicit Md4cInput(QStringView segment)
    {
        // The frame, a no-break space, is C2 A0 in UTF-8.
        const QByteArray utf8 = segment.toUtf8();
        m_bytes.reserve(utf8.size() + utf8.size() / 4 + 4);
        m_bytes.append("\xC2\xA0");
        qsizetype backslashes = 0;
        qsizetype at = 0;
        while (at < utf8.size()) {
            const char byte = utf8.at(at);
            if (byte == '<' && backslashes % 2 == 0) {
                if (const qsizetype length = autolinkLength(utf8, at)) {
                    m_bytes.append(utf8.sliced(at, length));
                    at += length;
                    backslashes = 0;
                    continue;
                }
            }
            // An escaped tilde is text already and starts no run.
            if (byte != '~' || backslashes % 2 == 1) {
                backslashes = byte == '\\' ? backslashes + 1 : 0;
                m_bytes.append(byte);
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < utf8.size() && utf8.at(end) == '~')
                ++end;
            const bool strikes = end - at == 2;
            for (; at < end; ++at) {
                if (!strikes) {
                    m_added.push_back(m_bytes.size());
                    m_bytes.append('\\');
                }
                m_bytes.append('~');
            }
            backslashes = 0;
        }
        m_bytes.append("\xC2\xA0");
    }

    const QByteArray &bytes() const { return m_bytes; }

    // The text md4c points at, without the backslashes added here; a text md4c built elsewhere (an
    // address whose escapes it resolved) is taken as it is.
    QByteArray original(const char *text, size_t size) const
    {
        const char *const begin = m_bytes.constData();
        if (text < begin || text + size > begin + m_bytes.size())
            return QByteArray(text, qsizetype(size));
        const qsizetype from = text - begin;
        const qsizetype to = from + qsizetype(size);
        auto added = std::lower_bound(m_added.cbegin(), m_added.cend(), from);
        QByteArray result;
        result.reserve(qsizetype(size));
        qsizetype copied = from;
        for (; added != m_added.cend() && *added < to; ++added) {
            result.append(begin + copied, *added - copied);
            copied = *added + 1;
        }
        result.append(begin + copied, to - copied);
        return result;
    }

    // The same as text.
    QString originalText(const char *text, size_t size) const
    {
        const char *const begin = m_bytes.constData();
        const bool inside = text >= begin && text + size <= begin + m_bytes.size();
        const auto added = std::lower_bound(m_added.cbegin(), m_added.cend(), text - begin);
        if (!inside || added == m_added.cend() || *added >= text - begin + qsizetype(size))
            return QString::fromUtf8(text, qsizetype(size));
        return QString::fromUtf8(original(text, size));
    }

private:
    QByteArray m_bytes;
    // Where the added backslashes lie in m_bytes, in increasing order.
    std::vector<qsizetype> m_added;
};

ADFNode textNode(QString text, std::optional<QList<ADFMark>> marks = std::nullopt)
{
    ADFNode node(QStringLiteral("text"));
    node.setText(std::move(text));
    node.setMarks(std::move(marks));
    return node;
}

ADFMark mark(const QString &type)
{
    ADFMark mark;
    mark.type = type;
    return mark;
}

std::optional<QList<ADFMark>> marksOf(const InlineStyle &style)
{
    QList<ADFMark> marks;
    // Code carries no other formatting: the tracker does not combine it with emphasis.
    if (style.code) {
        marks.append(mark(QStringLiteral("code")));
    } else {
        if (style.strong)
            marks.append(mark(QStringLiteral("strong")));
        if (style.em)
            marks.append(mark(QStringLiteral("em")));
        if (style.strike)
            marks.append(mark(QStringLiteral("strike")));
    }
    if (style.href) {
        ADFMark link = mark(QStringLiteral("link"));
        link.attrs = JSONValue::Object{{QStringLiteral("href"), JSONValue(*style.href)}};
        marks.append(link);
    }
    if (marks.isEmpty())
        return std::nullopt;
    return marks;
}

// Makes the text nodes of one stretch of inline content. Runs of the same style share one list of
// marks: a long paste repeats a handful of styles thousands of times. The last few styles are kept,
// few enough to look through quickly.
class TextNodes
{
public:
    ADFNode make(QString text, const InlineStyle &style)
    {
        auto prototype = std::find_if(m_prototypes.begin(), m_prototypes.end(),
                                      [&](const auto &entry) { return entry.first == style; });
        if (prototype == m_prototypes.end()) {
            if (m_prototypes.size() == keptStyles)
                m_prototypes.erase(m_prototypes.begin());
            m_prototypes.emplace_back(style, textNode(QString(), marksOf(style)));
            prototype = m_prototypes.end() - 1;
        }
        ADFNode node = prototype->second;
        node.setText(std::move(text));
        return node;
    }

private:
    static constexpr std::size_t keptStyles = 8;
    std::vector<std::pair<InlineStyle, ADFNode>> m_prototypes;
};

// Turns the runs of one line into text nodes. Runs are maximal stretches with the same attributes:
// md4c cuts text at escapes, entities and unmatched delimiters, which must not split a text node
// ("a\\*b" is one text "a*b"), so a run continues while the style stays the same.
class LineRuns
{
public:
    LineRuns(TextNodes &textNodes, QList<ADFNode> &nodes)
        : m_textNodes(textNodes)
        , m_nodes(nodes)
    {
    }

    void add(QString text, const InlineStyle &style)
    {
        if (m_pending && m_pending->style == style) {
            m_pending->text += text;
            return;
        }
        finish();
        m_pending = InlineRun{std::move(text), style};
    }

    // The text of the run being gathered, the last one added so far.
    QString *lastText() { return m_pending ? &m_pending->text : nullptr; }

    void finish()
    {
        if (m_pending && !m_pending->text.isEmpty())
            m_nodes.append(m_textNodes.make(std::move(m_pending->text), m_pending->style));
        m_pending.reset();
    }

private:
    TextNodes &m_textNodes;
    QList<ADFNode> &m_nodes;
    std::optional<InlineRun> m_pending;
};

// What the callbacks gather while md4c reads one stretch of text.
struct RunCollector
{
    const Md4cInput *input = nullptr;
    LineRuns *runs = nullptr;
    // Whether md4c has passed on any text yet; the first one starts with the frame.
    bool started = false;
    int strong = 0;
    int em = 0;
    int strike = 0;
    int code = 0;
    QList<std::optional<QString>> links;
    // Entities met in this stretch, each decoded once.
    QHash<QByteArray, QString> entities;

    void addText(QString text)
    {
        if (!std::exchange(started, true) && text.startsWith(QChar(frame)))
            text.remove(0, 1);
        InlineStyle style;
        style.code = code > 0;
        style.strong = strong > 0;
        style.em = em > 0;
        style.strike = strike > 0;
        if (!links.isEmpty())
            style.href = links.last();
        runs->add(std::move(text), style);
    }

    QString entity(const QByteArray &written)
    {
        auto it = entities.constFind(written);
        if (it == entities.constEnd())
            it = entities.insert(written, decodedEntity(written));
        return *it;
    }

    // An attribute's text with its entities decoded.
    QByteArray attribute(const MD_ATTRIBUTE &attribute)
    {
        QByteArray result;
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_OFFSET from = attribute.substr_offsets[i];
            const MD_OFFSET to = attribute.substr_offsets[i + 1];
            const QByteArray piece = input->original(attribute.text + from, to - from);
            switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY:
                result += entity(piece).toUtf8();
                break;
            case MD_TEXT_NULLCHAR:
                result += QStringLiteral("\uFFFD").toUtf8();
                break;
            default:
                result += piece;
                break;
            }
        }
        return result;
    }
};

int enterBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int leaveBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int spanEvent(MD_SPANTYPE type, void *detail, void *userdata, int step)
{
    auto *collector = static_cast<RunCollector *>(userdata);
    switch (type) {
    case MD_SPAN_STRONG:
        collector->strong += step;
        break;
    case MD_SPAN_EM:
        collector->em += step;
        break;
    case MD_SPAN_DEL:
        collector->strike += step;
        break;
    case MD_SPAN_CODE:
        collector->code += step;
        break;
    case MD_SPAN_A:
        if (step > 0) {
            const QByteArray href = collector->attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
            collector->links.append(linkAddress(href));
        } else {
            collector->links.removeLast();
        }
        break;
    default:
        // An image leaves its description as plain text, like other spans the dialect does not have.
        break;
    }
    return 0;
}

int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    return spanEvent(type, detail, userdata, 1);
}

int leaveSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    return spanEvent(type, detail, userdata, -1);
}

int textEvent(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata)
{
    auto *collector = static_cast<RunCollector *>(userdata);
    switch (type) {
    case MD_TEXT_ENTITY:
        collector->addText(collector->entity(collector->input->original(text, size)));
        break;
    case MD_TEXT_NULLCHAR:
        collector->addText(QStringLiteral("\uFFFD"));
        break;
    default:
        // Inline HTML is not interpreted: its text stays.
        collector->addText(collector->input->originalText(text, size));
        break;
    }
    return 0;
}

// Adds the runs of one stretch of text without line ends; false when md4c gives up.
bool parseSegment(QStringView segment, LineRuns &runs)
{
    const Md4cInput input(segment);
    RunCollector collector;
    collector.input = &input;
    collector.runs = &runs;
    MD_PARSER parser{};
    // Plain CommonMark and strike-through: no bare-address links, no tables, no task boxes.
    parser.flags = MD_FLAG_STRIKETHROUGH;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = textEvent;
    if (md_parse(input.bytes().constData(), MD_SIZE(input.bytes().size()), &parser, &collector) != 0)
        return false;
    // The last text md4c passed on ends the run being gathered, and ends with the frame.
    QString *last = runs.lastText();
    if (collector.started && last && last->endsWith(QChar(frame)))
        last->chop(1);
    return true;
}

// Whether md4c could read anything but plain text in a stretch: escapes, code, emphasis, strike-through,
// links and images, angle brackets, entities and NUL are the only inline syntax of the dialect. Most
// lines have none of them, and reading those directly keeps long plain pastes cheap.
bool mayHoldInlineSyntax(QStringView segment)
{
    for (const QChar c : segment) {
        switch (c.unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'_':
        case u'~':
        case u'[':
        case u']':
        case u'!':
        case u'<':
        case u'&':
        case u'\0':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Whether a line may hold anything but one run of plain text.
bool isPlainLine(QStringView line)
{
    return !mayHoldInlineSyntax(line) && !line.contains(u'\r');
}

// Appends the inline content of one line to `nodes`.
void appendInlineLine(QStringView line, TextNodes &textNodes, QList<ADFNode> &nodes)
{
    if (line.isEmpty())
        return;
    if (isPlainLine(line)) {
        nodes.append(textNodes.make(line.toString(), {}));
        return;
    }
    // A lone carriage return would end a line for md4c and let the next part start a block:
    // each part is read on its own and the return stays in the text.
    const qsizetype lineStart = nodes.size();
    LineRuns runs(textNodes, nodes);
    bool first = true;
    for (const QStringView segment : line.tokenize(u'\r')) {
        if (!std::exchange(first, false))
            runs.add(QStringLiteral("\r"), {});
        if (segment.isEmpty())
            continue;
        if (!mayHoldInlineSyntax(segment)) {
            runs.add(segment.toString(), {});
            continue;
        }
        if (!parseSegment(segment, runs)) {
            nodes.resize(lineStart);
            nodes.append(textNode(line.toString()));
            return;
        }
    }
    runs.finish();
}

// Text::trimSpacesAndTabs without a copy.
QStringView trimmedSpacesAndTabs(QStringView text)
{
    // No space separator lies outside the Basic Multilingual Plane: one UTF-16 unit is one character.
    const auto isBlank = [](QChar c) { return Text::isSpaceOrTab(c.unicode()); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// ---- Blocks ---------------------------------------------------------------------------------

// The lines of a text, cut at every line feed (empty lines kept), kept as where each starts: a paste can
// hold a million lines, and a position costs half a view. The block parser reads these or LineViews.
class TextLines
{
public:
    explicit TextLines(QStringView text)
        : m_text(text)
    {
        m_starts.reserve(std::size_t(text.count(u'\n')) + 1);
        m_starts.push_back(0);
        for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
            m_starts.push_back(at + 1);
    }

    qsizetype size() const { return qsizetype(m_starts.size()); }

    QStringView at(qsizetype index) const
    {
        const qsizetype start = m_starts[std::size_t(index)];
        const qsizetype end = index + 1 < size() ? m_starts[std::size_t(index) + 1] - 1 : m_text.size();
        return m_text.sliced(start, end - start);
    }

private:
    QStringView m_text;
    std::vector<qsizetype> m_starts;
};

// Lines that are not one stretch of a text: quoted lines, which lose their marker, or lines given apart.
using LineViews = QList<QStringView>;

// Inline content of the lines [from, to), joined by hard breaks.
template<typename Lines>
QList<ADFNode> inlineNodesOfLines(const Lines &lines, qsizetype from, qsizetype to)
{
    QList<ADFNode> nodes;
    // One node per line and one break between lines is the common case: no reallocation then.
    nodes.reserve(2 * (to - from));
    TextNodes textNodes;
    const ADFNode hardBreak(QStringLiteral("hardBreak"));
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            nodes.append(hardBreak);
        appendInlineLine(lines.at(i), textNodes, nodes);
    }
    return nodes;
}

ADFNode blockNode(const QString &type, QList<ADFNode> content)
{
    ADFNode node(type);
    node.setContent(std::move(content));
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

// The length of the run of backquotes a trimmed line starts with; a fence is three or more.
qsizetype fenceLength(QStringView trimmed)
{
    qsizetype length = 0;
    while (length < trimmed.size() && trimmed[length] == u'`')
        ++length;
    return length;
}

// The lines of a quotation are those whose trimmed form starts with ">"; each loses the ">" and
// one following space.
QStringView quotedLine(QStringView trimmed)
{
    QStringView rest = trimmed.sliced(1);
    if (rest.startsWith(u' '))
        rest = rest.sliced(1);
    return rest;
}

// Depth of a document's own blocks, the root being at depth 1.
constexpr int topLevelDepth = 2;

ADFNode buildListAtDepth(const QList<ListLine> &run, qsizetype &cursor, int indent, int depth);

// The blocks of the lines, to be placed at the given node depth.
template<typename Lines>
QList<ADFNode> blocksOf(const Lines &lines, int depth)
{
    const bool insideQuotation = depth > topLevelDepth;
    QList<ADFNode> blocks;
    // The pending paragraph lines always follow one another: they are lines [pendingStart, i).
    qsizetype pendingStart = -1;
    qsizetype i = 0;
    const auto flushParagraph = [&] {
        if (pendingStart < 0)
            return;
        blocks.append(paragraph(inlineNodesOfLines(lines, pendingStart, i)));
        pendingStart = -1;
    };

    while (i < lines.size()) {
        const QStringView line = lines.at(i);
        const QStringView t = trimmedSpacesAndTabs(line);

        if (const qsizetype fence = fenceLength(t); fence >= 3) {
            flushParagraph();
            const QString language = Text::trimWhitespace(t.sliced(fence));
            ++i;
            const qsizetype codeStart = i;
            // Only as many backquotes as opened the block or more close it: code holding a run of three
            // is fenced by four.
            while (i < lines.size() && fenceLength(trimmedSpacesAndTabs(lines.at(i))) < fence)
                ++i;
            QString text;
            for (qsizetype at = codeStart; at < i; ++at) {
                if (at > codeStart)
                    text += u'\n';
                text += lines.at(at);
            }
            ++i; // the closing fence, when there is one
            ADFNode block = blockNode(QStringLiteral("codeBlock"), {});
            if (!text.isEmpty())
                block.editContent().append(textNode(std::move(text)));
            if (!language.isEmpty())
                block.setAttrs(JSONValue::Object{{QStringLiteral("language"), JSONValue(language)}});
            blocks.append(std::move(block));
            continue;
        }
        if (t.isEmpty()) {
            flushParagraph();
            ++i;
            continue;
        }
        if (auto heading = parseHeading(t)) {
            flushParagraph();
            blocks.append(std::move(*heading));
            ++i;
            continue;
        }
        if (t == u"---" || t == u"***" || t == u"___") {
            flushParagraph();
            blocks.append(ADFNode(QStringLiteral("rule")));
            ++i;
            continue;
        }
        if (t.startsWith(u'>')) {
            flushParagraph();
            LineViews quoted;
            while (i < lines.size()) {
                const QStringView trimmed = trimmedSpacesAndTabs(lines.at(i));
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
            for (ADFNode &inner : blocksOf(quoted, depth + 1)) {
                if (inner.type() == u"paragraph" || inner.type() == u"bulletList" ||
                    inner.type() == u"orderedList" || inner.type() == u"codeBlock")
                    kept.append(std::move(inner));
            }
            if (!kept.isEmpty())
                blocks.append(blockNode(QStringLiteral("blockquote"), std::move(kept)));
            continue;
        }
        if (parseListLine(line)) {
            flushParagraph();
            QList<ListLine> run;
            while (i < lines.size()) {
                auto listLine = parseListLine(lines.at(i));
                if (!listLine)
                    break;
                run.append(std::move(*listLine));
                ++i;
            }
            qsizetype cursor = 0;
            while (cursor < run.size()) {
                const ListLine &first = run.at(cursor);
                if (first.isTask && first.indent == 0)
                    blocks.append(buildTaskList(run, cursor));
                else
                    blocks.append(buildListAtDepth(run, cursor, first.indent, depth));
            }
            continue;
        }
        if (pendingStart < 0)
            pendingStart = i;
        ++i;
    }
    flushParagraph();
    return blocks;
}

// `depth` is the node depth of the list being built. A nested list goes two levels deeper (inside an
// item) and its items hold a paragraph of inline nodes: it is opened only when all of that fits within
// ADFNode::maxDepth, so the document is written to JSON as built, every item keeping its paragraph.
ADFNode buildListAtDepth(const QList<ListLine> &run, qsizetype &cursor, int indent, int depth)
{
    const bool canNest = depth + 5 <= ADFNode::maxDepth;
    const bool ordered = run.at(cursor).ordered;
    const int start = run.at(cursor).number;
    QList<ADFNode> items;
    while (cursor < run.size()) {
        const ListLine &line = run.at(cursor);
        if (line.indent < indent)
            break;
        // Past the depth limit, deeper lines become whole items of this list.
        if (line.indent > indent && canNest) {
            ADFNode nested = buildListAtDepth(run, cursor, line.indent, depth + 2);
            if (items.isEmpty())
                items.append(blockNode(QStringLiteral("listItem"), {paragraph({}), std::move(nested)}));
            else
                items.last().editContent().append(std::move(nested));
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
    ADFNode list =
        blockNode(ordered ? QStringLiteral("orderedList") : QStringLiteral("bulletList"), std::move(items));
    if (ordered && start != 1)
        list.setAttrs(JSONValue::Object{{QStringLiteral("order"), JSONValue(start)}});
    return list;
}

} // namespace

// ---- Public entry points --------------------------------------------------------------------

ADFNode document(const QString &from)
{
    QString text = from;
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ADFNode doc = blockNode(QStringLiteral("doc"), blocksOf(TextLines(text), topLevelDepth));
    doc.setVersion(1);
    return doc;
}

QList<ADFNode> parseBlocks(const QStringList &lines)
{
    return blocksOf(LineViews(lines.begin(), lines.end()), topLevelDepth);
}

std::optional<ADFNode> parseHeading(QStringView line)
{
    qsizetype level = 0;
    while (level < line.size() && line.at(level) == u'#')
        ++level;
    if (level == 0 || level > 6)
        return std::nullopt;
    const QStringView rest = line.sliced(level);
    if (!rest.isEmpty() && !rest.startsWith(u' '))
        return std::nullopt;
    ADFNode heading = blockNode(QStringLiteral("heading"), inlineNodes(Text::trimWhitespace(rest)));
    heading.setAttrs(JSONValue::Object{{QStringLiteral("level"), JSONValue(int(level))}});
    return heading;
}

std::optional<ListLine> parseListLine(QStringView line)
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
    const QStringView rest = line.sliced(at);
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
    return buildListAtDepth(run, cursor, indent, topLevelDepth);
}

ADFNode buildTaskList(const QList<ListLine> &run, qsizetype &cursor)
{
    QList<ADFNode> items;
    while (cursor < run.size() && run.at(cursor).isTask && run.at(cursor).indent == 0) {
        const ListLine &line = run.at(cursor);
        ADFNode item = blockNode(QStringLiteral("taskItem"), inlineNodes(line.text));
        item.setAttrs(
            JSONValue::Object{{QStringLiteral("localId"), JSONValue(newLocalId())},
                              {QStringLiteral("state"),
                               JSONValue(line.checked ? QStringLiteral("DONE") : QStringLiteral("TODO"))}});
        items.append(std::move(item));
        ++cursor;
    }
    ADFNode list = blockNode(QStringLiteral("taskList"), std::move(items));
    list.setAttrs(JSONValue::Object{{QStringLiteral("localId"), JSONValue(newLocalId())}});
    return list;
}

QList<ADFNode> inlineNodes(QStringView text)
{
    const TextLines lines(text);
    return inlineNodesOfLines(lines, 0, lines.size());
}

QList<ADFNode> inlineLine(QStringView line)
{
    QList<ADFNode> nodes;
    TextNodes textNodes;
    appendInlineLine(line, textNodes, nodes);
    return nodes;
}

} // namespace ADFMarkdown
