#include "services/adf/ADFMarkdown.h"

#include "models/FrenchDates.h"
#include "models/Text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ADFMarkdown {

namespace {

const QString fence = QStringLiteral("```");

bool hasMark(const ADFNode &node, QStringView type)
{
    if (!node.marks())
        return false;
    return std::any_of(node.marks()->begin(), node.marks()->end(),
                       [&](const ADFMark &mark) { return mark.type == type; });
}

std::optional<qint64> milliseconds(const QString &text)
{
    if (std::optional<qint64> whole = Text::parseInteger(text))
        return whole;
    // A fractional count of milliseconds is cut to the millisecond; white space and exponents are refused.
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\.[0-9]+\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double value = QLocale::c().toDouble(text);
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(value);
}

QString dateText(const ADFNode &node, const DateFormat &dates)
{
    const std::optional<QString> timestamp = node.attributeText(QStringLiteral("timestamp"));
    if (!timestamp)
        return QString();
    const std::optional<qint64> ms = milliseconds(*timestamp);
    if (!ms)
        return QString();
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(*ms, dates.timeZone);
    if (!moment.isValid())
        return QString();
    return FrenchDates::abbreviatedDate(moment.date());
}

// The number after `start` by `offset`, written out even where it passes the 64-bit range.
QString orderedNumber(qint64 start, qsizetype offset)
{
    if (start >= 0)
        return QString::number(static_cast<quint64>(start) + static_cast<quint64>(offset));
    return QString::number(start + offset);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Where, in a text that starts a line, a character would start a block rather than read as itself: a heading's
// first "#", a quotation's ">", a bullet's "-" or "+" (and a rule's first "-"), the "." or ")" after an item's
// number. -1 when there is none. What follows the text is not known here, so a marker at its end counts.
qsizetype blockMarker(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at == text.size())
        return -1;
    const auto endsMarker = [&](qsizetype after) { return after == text.size() || isBlank(text[after]); };
    const QChar first = text[at];
    if (first == u'#') {
        qsizetype end = at;
        while (end < text.size() && text[end] == u'#')
            ++end;
        return end - at <= 6 && endsMarker(end) ? at : -1;
    }
    if (first == u'>')
        return at;
    if (first == u'-' || first == u'+') {
        const bool rule = first == u'-' && at + 1 < text.size() && text[at + 1] == u'-';
        return rule || endsMarker(at + 1) ? at : -1;
    }
    // One to three numerals of any script, then "." or ")".
    qsizetype end = at;
    int numerals = 0;
    while (end < text.size() && numerals < 4) {
        const char32_t scalar = text.sliced(end, std::min<qsizetype>(2, text.size() - end)).toUcs4().value(0);
        if (!QChar::isNumber(scalar))
            break;
        ++numerals;
        end += QChar::requiresSurrogates(scalar) ? 2 : 1;
    }
    if (numerals < 1 || numerals > 3 || end == text.size() || (text[end] != u'.' && text[end] != u')'))
        return -1;
    return endsMarker(end + 1) ? end : -1;
}

// Whether what follows an "&" may make it an entity ("&amp;", "&#233;", "&#x41;"): letters and digits up to a
// ";", or up to the end of the text, after which anything may follow.
bool startsEntity(QStringView rest)
{
    // No entity's name is longer.
    constexpr qsizetype longestName = 32;
    qsizetype at = rest.startsWith(u'#') ? 1 : 0;
    const qsizetype nameStart = at;
    while (at < rest.size() && at <= longestName && rest[at].unicode() < 128 && rest[at].isLetterOrNumber())
        ++at;
    if (at == rest.size())
        return true;
    return at > nameStart && rest[at] == u';';
}

// A text written so that it reads back as itself wherever it stands: a backslash before every character that
// would have Markdown meaning there. Characters that cannot mean anything where they are stay bare, so that
// the text stays readable: an "_" inside a word, a "<" before a space, an "&" that starts no entity, "~" other
// than a pair, "#", ">", "-", "+" and "1." away from the start of a line. `lineStart`: the text starts a
// line, after nothing but spaces and tabs. `afterTilde`: what is written before it ends with "~";
// `beforeStrike`: what is written after it starts with "~~"; `beforeLink`: with "[".
QString escaped(QStringView text, bool lineStart, bool afterTilde = false, bool beforeStrike = false,
                bool beforeLink = false)
{
    const qsizetype marker = lineStart ? blockMarker(text) : -1;
    const qsizetype size = text.size();
    QString out;
    out.reserve(size + size / 8 + 2);
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        bool escape = i == marker;
        switch (c.unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'[':
        case u']':
            escape = true;
            break;
        case u'_':
            // Inside a word an underscore neither opens nor closes emphasis.
            escape = escape || i == 0 || i + 1 == size || !text[i - 1].isLetterOrNumber() ||
                     !text[i + 1].isLetterOrNumber();
            break;
        case u'<':
            // Before white space it starts neither a tag nor an address.
            escape = escape || i + 1 == size || !text[i + 1].isSpace();
            break;
        case u'&':
            escape = escape || startsEntity(text.sliced(i + 1));
            break;
        case u'!':
            // Before a link it would make it a picture.
            escape = escape || (i + 1 == size && beforeLink);
            break;
        case u'~': {
            // Only a pair strikes through; a run that meets the written tildes around it may make one.
            qsizetype end = i;
            while (end < size && text[end] == u'~')
                ++end;
            const bool strikes =
                end - i == 2 || (i == 0 && afterTilde) || (end == size && beforeStrike);
            for (; i < end; ++i) {
                if (strikes)
                    out += u'\\';
                out += u'~';
            }
            --i;
            continue;
        }
        default:
            break;
        }
        if (escape)
            out += u'\\';
        out += c;
    }
    return out;
}

bool isBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isBlank);
}

// Code as a code span reads it back: fenced by more backquotes than it holds in a row, and padded with a
// space where it starts or ends with a backquote or with a space at both ends, which the reading takes off.
QString codeSpan(QStringView text)
{
    qsizetype longest = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && text[end] == u'`')
            ++end;
        longest = std::max(longest, end - i);
        i = end == i ? i + 1 : end;
    }
    const QString fence(longest + 1, u'`');
    const bool allSpaces = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    const bool pad = text.startsWith(u'`') || text.endsWith(u'`') ||
                     (text.startsWith(u' ') && text.endsWith(u' ') && !allSpaces);
    const QString space = pad ? QStringLiteral(" ") : QString();
    return fence + space + text.toString() + space + fence;
}

std::optional<QString> linkAddressOf(const ADFNode &node)
{
    if (!node.marks())
        return std::nullopt;
    for (const ADFMark &mark : *node.marks()) {
        if (mark.type == u"link")
            return mark.attributeText(QStringLiteral("href"));
    }
    return std::nullopt;
}

// What stands around an inline node as it is written.
struct Surroundings
{
    // Nothing but spaces and tabs before it on its line.
    bool lineStart = false;
    // What is written before it ends with "~".
    bool afterTilde = false;
    // What is written after it starts with "~~", or with "[".
    bool beforeStrike = false;
    bool beforeLink = false;
};

// The writer proper. `depth` is the level of the node being written (the document is level 1); beyond
// ADFNode::maxDepth, a block is written as its plain text and an inline node as the run of its leaves, so
// no document exhausts the stack.
class Writer
{
public:
    explicit Writer(const DateFormat &dates)
        : m_dates(dates)
    {
    }

    QStringList blocks(const QList<ADFNode> &nodes, const QString &indent, int depth) const
    {
        QStringList texts;
        for (const ADFNode &node : nodes) {
            QString text = block(node, indent, depth);
            if (!text.isEmpty())
                texts.append(std::move(text));
        }
        return texts;
    }

    QString block(const ADFNode &node, const QString &indent, int depth) const
    {
        if (depth > ADFNode::maxDepth)
            return flattened(node, indent, indent);
        const QString &type = node.type();
        if (type == u"paragraph")
            return indent + inlineRun(node.content(), depth + 1, true);
        if (type == u"heading") {
            const qint64 level =
                std::clamp<qint64>(node.attributeInteger(QStringLiteral("level")).value_or(1), 1, 6);
            return indent + QString(level, QLatin1Char('#')) + QLatin1Char(' ') +
                   inlineRun(node.content(), depth + 1);
        }
        if (type == u"bulletList") {
            QStringList items;
            for (const ADFNode &item : node.content())
                items.append(listItem(item, QStringLiteral("- "), indent, depth + 1));
            return items.join(QLatin1Char('\n'));
        }
        if (type == u"orderedList") {
            const qint64 start = node.attributeInteger(QStringLiteral("order")).value_or(1);
            const QList<ADFNode> &list = node.content();
            QStringList items;
            for (qsizetype i = 0; i < list.size(); ++i)
                items.append(
                    listItem(list.at(i), orderedNumber(start, i) + QStringLiteral(". "), indent, depth + 1));
            return items.join(QLatin1Char('\n'));
        }
        if (type == u"taskList") {
            QStringList lines;
            for (const ADFNode &task : node.content()) {
                const bool done = task.attributeText(QStringLiteral("state")) == QStringLiteral("DONE");
                lines.append(indent + (done ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) +
                             inlineRun(task.content(), depth + 2));
            }
            return lines.join(QLatin1Char('\n'));
        }
        if (type == u"codeBlock") {
            const QString language = node.attributeText(QStringLiteral("language")).value_or(QString());
            return indent + fence + language + QLatin1Char('\n') + node.plainText() + QLatin1Char('\n') +
                   indent + fence;
        }
        if (type == u"blockquote") {
            const QString inner = blocks(node.content(), QString(), depth + 1).join(QStringLiteral("\n\n"));
            QStringList lines;
            for (const QString &line : inner.split(QLatin1Char('\n')))
                lines.append(indent + QStringLiteral("> ") + line);
            return lines.join(QLatin1Char('\n'));
        }
        if (type == u"rule")
            return indent + QStringLiteral("---");
        if (type == u"mediaSingle" || type == u"mediaGroup" || type == u"media")
            return indent + QStringLiteral("[pièce jointe]");
        if (type == u"table")
            return table(node, indent, depth);
        if (node.hasContent()) {
            if (ADFNode::inlineContainers().contains(type))
                return indent + inlineRun(node.content(), depth + 1, true);
            return blocks(node.content(), indent, depth + 1).join(QStringLiteral("\n\n"));
        }
        return indent + inlineRun(QList<ADFNode>{node}, depth, true);
    }

    QString listItem(const ADFNode &item, const QString &marker, const QString &indent, int depth) const
    {
        if (depth > ADFNode::maxDepth)
            return flattened(item, indent + marker, indent + QStringLiteral("  "));
        const QList<ADFNode> &list = item.content();
        QStringList parts;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const ADFNode &child = list.at(i);
            if (i == 0 && child.type() == u"paragraph")
                parts.append(indent + marker + inlineRun(child.content(), depth + 2));
            else
                parts.append(block(child, indent + QStringLiteral("  "), depth + 1));
        }
        return parts.join(QLatin1Char('\n'));
    }

    // `lineStart`: the run starts a line, where some characters would start a block.
    QString inlineRun(const QList<ADFNode> &nodes, int depth, bool lineStart = false) const
    {
        QString text;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const ADFNode &node = nodes.at(i);
            const ADFNode *next = i + 1 < nodes.size() ? &nodes.at(i + 1) : nullptr;
            const bool nextIsText = next && next->type() == u"text";
            const bool nextIsLink = nextIsText && linkAddressOf(*next).has_value();
            const Surroundings around{lineStart, text.endsWith(u'~'),
                                      nextIsText && !nextIsLink && !hasMark(*next, u"code") &&
                                          hasMark(*next, u"strike"),
                                      nextIsLink};
            const QString piece = inlineNode(node, depth, around);
            lineStart = node.type() == u"hardBreak" || (lineStart && isBlankText(piece));
            text += piece;
        }
        return text;
    }

private:
    // Content nested too deep keeps its text, one line per line of its plain text, without formatting.
    static QString flattened(const ADFNode &node, const QString &firstPrefix, const QString &prefix)
    {
        QStringList lines = node.plainText().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i].prepend(i == 0 ? firstPrefix : prefix);
        return lines.join(QLatin1Char('\n'));
    }

    QString inlineNode(const ADFNode &node, int depth, const Surroundings &around) const
    {
        const QString &type = node.type();
        // The texts of the nodes that come back as text read back as themselves.
        const auto asText = [&](const QString &text) {
            return escaped(text, around.lineStart, around.afterTilde, around.beforeStrike, around.beforeLink);
        };
        if (type == u"text")
            return markedText(node, around);
        if (type == u"hardBreak")
            return QStringLiteral("\n");
        if (type == u"mention")
            return asText(node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@")));
        if (type == u"emoji") {
            if (std::optional<QString> text = node.attributeText(QStringLiteral("text")))
                return asText(*text);
            return asText(node.attributeText(QStringLiteral("shortName")).value_or(QString()));
        }
        if (type == u"inlineCard")
            return asText(node.attributeText(QStringLiteral("url")).value_or(QString()));
        if (type == u"status")
            return asText(QLatin1Char('[') + node.attributeText(QStringLiteral("text")).value_or(QString()) +
                          QLatin1Char(']'));
        if (type == u"date")
            return asText(dateText(node, m_dates));
        // Wrappers of any other kind show the text they hold; leaves of any other kind show nothing.
        if (node.content().isEmpty())
            return QString();
        if (depth > ADFNode::maxDepth)
            return inlineRun(node.leaves(), depth, around.lineStart);
        return inlineRun(node.content(), depth + 1, around.lineStart);
    }

    static QString markedText(const ADFNode &node, const Surroundings &around)
    {
        const std::optional<QString> href = linkAddressOf(node);
        const bool strong = hasMark(node, u"strong");
        const bool em = hasMark(node, u"em");
        const bool strike = hasMark(node, u"strike");
        // What the text itself touches: the marks written around it, or else its neighbours.
        const bool bare = !strong && !em && !strike && !href;
        const bool betweenTildes = strike && !strong && !em;
        QString text = hasMark(node, u"code")
                           ? codeSpan(node.textView())
                           : escaped(node.textView(), bare && around.lineStart,
                                     betweenTildes || (bare && around.afterTilde),
                                     betweenTildes || (bare && around.beforeStrike), bare && around.beforeLink);
        // The wrapping order is fixed, whatever the order of the marks in the node.
        if (strong)
            text = QStringLiteral("**") + text + QStringLiteral("**");
        if (em)
            text = QLatin1Char('*') + text + QLatin1Char('*');
        if (strike)
            text = QStringLiteral("~~") + text + QStringLiteral("~~");
        if (href)
            text = QLatin1Char('[') + text + QStringLiteral("](") + *href + QLatin1Char(')');
        return text;
    }

    QString table(const ADFNode &node, const QString &indent, int depth) const
    {
        const QList<ADFNode> &rows = node.content();
        if (rows.isEmpty())
            return QString();
        auto rowText = [&](const ADFNode &row) {
            QStringList cells;
            for (const ADFNode &cell : row.content()) {
                // The cell's paragraphs run together, without separators.
                QList<ADFNode> inlineNodes;
                for (const ADFNode &paragraph : cell.content())
                    inlineNodes.append(paragraph.content());
                cells.append(inlineRun(inlineNodes, depth + 4));
            }
            return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        };
        const qsizetype columns = rows.first().hasContent() ? rows.first().content().size() : 1;
        QStringList lines;
        lines.append(indent + rowText(rows.first()));
        lines.append(indent + QLatin1Char('|') + QStringLiteral(" --- |").repeated(columns));
        for (qsizetype i = 1; i < rows.size(); ++i)
            lines.append(indent + rowText(rows.at(i)));
        return lines.join(QLatin1Char('\n'));
    }

    const DateFormat &m_dates;
};

// The form two documents are compared in: without identifiers, marks in one order, runs of text of one
// formatting joined. Documents are at most ADFNode::maxDepth deep.
ADFNode comparable(const ADFNode &node)
{
    ADFNode copy = node;
    if (node.attrs() && node.attrs()->contains(QStringLiteral("localId"))) {
        JSONValue::Object attrs = *node.attrs();
        attrs.remove(QStringLiteral("localId"));
        copy.setAttrs(attrs.isEmpty() ? std::nullopt : std::optional(attrs));
    }
    if (node.marks() && node.marks()->size() > 1) {
        QList<ADFMark> marks = *node.marks();
        std::stable_sort(marks.begin(), marks.end(),
                         [](const ADFMark &a, const ADFMark &b) { return a.type < b.type; });
        copy.setMarks(marks);
    }
    if (node.hasContent()) {
        QList<ADFNode> children;
        children.reserve(node.content().size());
        for (const ADFNode &child : node.content()) {
            ADFNode kept = comparable(child);
            ADFNode *last = children.isEmpty() ? nullptr : &children.last();
            if (last && kept.type() == u"text" && last->type() == u"text" && !kept.hasContent() &&
                !last->hasContent() && !kept.attrs() && !last->attrs() && kept.marks() == last->marks()) {
                QString joined = last->textView().toString();
                joined += kept.textView();
                last->setText(std::move(joined));
                continue;
            }
            children.append(std::move(kept));
        }
        copy.setContent(std::move(children));
    }
    return copy;
}

} // namespace

bool sameDocument(const ADFNode &written, const ADFNode &readBack)
{
    return comparable(written) == comparable(readBack);
}

QString markdown(const std::optional<ADFNode> &document, const DateFormat &dates)
{
    if (!document)
        return QString();
    return Writer(dates).blocks(document->content(), QString(), 2).join(QStringLiteral("\n\n"));
}

QStringList blocks(const QList<ADFNode> &nodes, const QString &indent, const DateFormat &dates)
{
    return Writer(dates).blocks(nodes, indent, 1);
}

QString block(const ADFNode &node, const QString &indent, const DateFormat &dates)
{
    return Writer(dates).block(node, indent, 1);
}

QString listItem(const ADFNode &item, const QString &marker, const QString &indent, const DateFormat &dates)
{
    return Writer(dates).listItem(item, marker, indent, 1);
}

QString inlineMarkdown(const QList<ADFNode> &nodes, const DateFormat &dates)
{
    return Writer(dates).inlineRun(nodes, 1);
}

} // namespace ADFMarkdown
