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
            return indent + inlineRun(node.content(), depth + 1);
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
                return indent + inlineRun(node.content(), depth + 1);
            return blocks(node.content(), indent, depth + 1).join(QStringLiteral("\n\n"));
        }
        return indent + inlineRun(QList<ADFNode>{node}, depth);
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

    QString inlineRun(const QList<ADFNode> &nodes, int depth) const
    {
        QString text;
        for (const ADFNode &node : nodes)
            text += inlineNode(node, depth);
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

    QString inlineNode(const ADFNode &node, int depth) const
    {
        const QString &type = node.type();
        if (type == u"text")
            return markedText(node);
        if (type == u"hardBreak")
            return QStringLiteral("\n");
        if (type == u"mention")
            return node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@"));
        if (type == u"emoji") {
            if (std::optional<QString> text = node.attributeText(QStringLiteral("text")))
                return *text;
            return node.attributeText(QStringLiteral("shortName")).value_or(QString());
        }
        if (type == u"inlineCard")
            return node.attributeText(QStringLiteral("url")).value_or(QString());
        if (type == u"status")
            return QLatin1Char('[') + node.attributeText(QStringLiteral("text")).value_or(QString()) +
                   QLatin1Char(']');
        if (type == u"date")
            return dateText(node, m_dates);
        // Wrappers of any other kind show the text they hold; leaves of any other kind show nothing.
        if (node.content().isEmpty())
            return QString();
        if (depth > ADFNode::maxDepth)
            return inlineRun(node.leaves(), depth);
        return inlineRun(node.content(), depth + 1);
    }

    static QString markedText(const ADFNode &node)
    {
        QString text = node.textView().toString();
        // The wrapping order is fixed, whatever the order of the marks in the node.
        if (hasMark(node, u"code"))
            text = QLatin1Char('`') + text + QLatin1Char('`');
        if (hasMark(node, u"strong"))
            text = QStringLiteral("**") + text + QStringLiteral("**");
        if (hasMark(node, u"em"))
            text = QLatin1Char('*') + text + QLatin1Char('*');
        if (hasMark(node, u"strike"))
            text = QStringLiteral("~~") + text + QStringLiteral("~~");
        if (node.marks()) {
            for (const ADFMark &mark : *node.marks()) {
                if (mark.type != u"link")
                    continue;
                if (std::optional<QString> href = mark.attributeText(QStringLiteral("href")))
                    text = QLatin1Char('[') + text + QStringLiteral("](") + *href + QLatin1Char(')');
                break;
            }
        }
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

} // namespace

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
