#include "services/adf/ADFMarkdown.h"

#include "models/FrenchDates.h"
#include "models/Text.h"
#include "services/adf/MarkdownLine.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ADFMarkdown {

namespace {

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

// A fence for a code block: three backquotes, or more than the longest run of them in the code, so that no
// line of the code closes it.
QString fenceFor(QStringView code)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : code) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return QString(std::max<qsizetype>(3, longest + 1), u'`');
}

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

    QStringList blocks(const QList<ADFNode> &nodes, const QString &indent, int depth)
    {
        QStringList texts;
        for (const ADFNode &node : nodes) {
            QString text = block(node, indent, depth);
            if (!text.isEmpty())
                texts.append(std::move(text));
        }
        return texts;
    }

    QString block(const ADFNode &node, const QString &indent, int depth)
    {
        if (depth > ADFNode::maxDepth)
            return flattened(node, indent, indent);
        const QString &type = node.type();
        if (type == u"paragraph")
            return indent + inlineRun(node.content(), depth + 1, Placement::startingLine);
        if (type == u"heading") {
            const qint64 level =
                std::clamp<qint64>(node.attributeInteger(QStringLiteral("level")).value_or(1), 1, 6);
            // The reader takes white space off a heading's text.
            return indent + QString(level, QLatin1Char('#')) + QLatin1Char(' ') +
                   inlineRun(node.content(), depth + 1, Placement::heading);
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
                             inlineRun(task.content(), depth + 2, Placement::inLine));
            }
            return lines.join(QLatin1Char('\n'));
        }
        if (type == u"codeBlock") {
            const QString language = node.attributeText(QStringLiteral("language")).value_or(QString());
            const QString code = node.plainText();
            const QString fence = fenceFor(code);
            return indent + fence + language + QLatin1Char('\n') + code + QLatin1Char('\n') + indent + fence;
        }
        if (type == u"blockquote") {
            // The reader takes white space off the end of every line of a quotation.
            const bool outerQuoted = std::exchange(m_quoted, true);
            const QString inner = blocks(node.content(), QString(), depth + 1).join(QStringLiteral("\n\n"));
            m_quoted = outerQuoted;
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
                return indent + inlineRun(node.content(), depth + 1, Placement::startingLine);
            return blocks(node.content(), indent, depth + 1).join(QStringLiteral("\n\n"));
        }
        return indent + inlineRun(QList<ADFNode>{node}, depth, Placement::startingLine);
    }

    QString listItem(const ADFNode &item, const QString &marker, const QString &indent, int depth)
    {
        if (depth > ADFNode::maxDepth)
            return flattened(item, indent + marker, indent + QStringLiteral("  "));
        const QList<ADFNode> &list = item.content();
        QStringList parts;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const ADFNode &child = list.at(i);
            if (i == 0 && child.type() == u"paragraph")
                parts.append(indent + marker + inlineRun(child.content(), depth + 2, Placement::inLine));
            else
                parts.append(block(child, indent + QStringLiteral("  "), depth + 1));
        }
        return parts.join(QLatin1Char('\n'));
    }

    // Where a run of inline content stands: after something else on its line (a list item's marker), at the
    // start of a line, where some characters would start a block, or as a heading's text, which the reader
    // takes white space off.
    enum class Placement
    {
        inLine,
        startingLine,
        heading
    };

    // The inline nodes, a line for each line break.
    QString inlineRun(const QList<ADFNode> &nodes, int depth, Placement placement)
    {
        QList<QList<ADFNode>> lines(1);
        collectLines(nodes, depth, lines);
        QStringList written;
        written.reserve(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            LineShape shape;
            shape.startsLine = placement == Placement::startingLine || i > 0;
            shape.trimsStart = placement == Placement::heading && i == 0;
            shape.trimsEnd = (placement == Placement::heading && i + 1 == lines.size()) || m_quoted;
            written.append(markdownLine(canonicalInline(lines.at(i)), shape));
        }
        return written.join(QLatin1Char('\n'));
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

    static ADFNode plainText(QString text)
    {
        ADFNode node(QStringLiteral("text"));
        node.setText(std::move(text));
        return node;
    }

    // The inline nodes as runs of text, appended to the last of `lines`: the nodes shown as their text
    // (mentions, emoji, cards, statuses, dates) become plain text, wrappers of any other kind give the text
    // they hold, leaves of any other kind nothing, and a line break starts a new line.
    void collectLines(const QList<ADFNode> &nodes, int depth, QList<QList<ADFNode>> &lines) const
    {
        const auto append = [&](QString text) {
            if (!text.isEmpty())
                lines.last().append(plainText(std::move(text)));
        };
        for (const ADFNode &node : nodes) {
            const QString &type = node.type();
            if (type == u"text") {
                if (!node.textView().isEmpty())
                    lines.last().append(node);
            } else if (type == u"hardBreak") {
                lines.append(QList<ADFNode>());
            } else if (type == u"mention") {
                append(node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@")));
            } else if (type == u"emoji") {
                if (std::optional<QString> text = node.attributeText(QStringLiteral("text")))
                    append(*text);
                else
                    append(node.attributeText(QStringLiteral("shortName")).value_or(QString()));
            } else if (type == u"inlineCard") {
                append(node.attributeText(QStringLiteral("url")).value_or(QString()));
            } else if (type == u"status") {
                append(QLatin1Char('[') + node.attributeText(QStringLiteral("text")).value_or(QString()) +
                       QLatin1Char(']'));
            } else if (type == u"date") {
                append(dateText(node, m_dates));
            } else if (node.hasContent()) {
                if (depth > ADFNode::maxDepth)
                    collectLines(node.leaves(), depth, lines);
                else
                    collectLines(node.content(), depth + 1, lines);
            }
        }
    }

    QString table(const ADFNode &node, const QString &indent, int depth)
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
                cells.append(inlineRun(inlineNodes, depth + 4, Placement::inLine));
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
    // Writing the content of a quotation.
    bool m_quoted = false;
};

// The form two documents are compared in: without identifiers, without attributes that only say what goes
// without saying (a numbered list starting at 1, an empty set of attributes or marks, an empty list of
// children), marks in one order, inline content in the form Markdown gives it back. Documents are at most
// ADFNode::maxDepth deep.
ADFNode comparable(const ADFNode &node)
{
    ADFNode copy = node;
    if (node.attrs()) {
        JSONValue::Object attrs = *node.attrs();
        attrs.remove(QStringLiteral("localId"));
        if (node.type() == u"orderedList" && attrs.value(QStringLiteral("order")) == JSONValue(1))
            attrs.remove(QStringLiteral("order"));
        copy.setAttrs(attrs.isEmpty() ? std::nullopt : std::optional(attrs));
    }
    if (node.marks()) {
        QList<ADFMark> marks = *node.marks();
        for (ADFMark &mark : marks) {
            if (mark.attrs && mark.attrs->isEmpty())
                mark.attrs.reset();
        }
        std::stable_sort(marks.begin(), marks.end(),
                         [](const ADFMark &a, const ADFMark &b) { return a.type < b.type; });
        copy.setMarks(marks.isEmpty() ? std::nullopt : std::optional(marks));
    }
    if (node.hasContent()) {
        QList<ADFNode> children;
        children.reserve(node.content().size());
        for (const ADFNode &child : node.content())
            children.append(comparable(child));
        children = canonicalInline(children);
        copy.setContent(children.isEmpty() ? std::nullopt : std::optional(children));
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
    return Writer(dates).inlineRun(nodes, 1, Writer::Placement::inLine);
}

} // namespace ADFMarkdown
