/*
 * Cuts a text into spans of start and end offsets, which lines() turns into strings and count()
 * only counts. Both go through breakLines(), so they agree for the same text, width and limit.
 * Measured words stay in m_words, which holds good because the font is fixed at construction.
 */
#include "SummaryLines.h"

#include <cmath>
#include <optional>

SummaryLines::SummaryLines(const QFont &font)
    : m_font(font)
    , m_metrics(font)
    , m_lineHeight(std::ceil(m_metrics.lineSpacing()))
    , m_space(m_metrics.horizontalAdvance(QLatin1Char(' ')))
{
}

QStringList SummaryLines::lines(const QString &text, qreal width, int maxLines)
{
    QList<Line> spans;
    const bool more = breakLines(text, width, maxLines, spans);
    QStringList result;
    result.reserve(spans.size());
    for (const Line &span : std::as_const(spans))
        result.append(text.mid(span.start, span.end - span.start));
    // The last line is rebuilt from its own start to the end of the text, so the ellipsis falls
    // where the width runs out, not after the last whole word.
    if (more && !result.isEmpty()) {
        const QString rest = text.mid(spans.last().start).simplified();
        result.last() = m_metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return result;
}

int SummaryLines::count(const QString &text, qreal width, int maxLines)
{
    QList<Line> spans;
    breakLines(text, width, maxLines, spans);
    return int(spans.size());
}

bool SummaryLines::breakLines(const QString &text, qreal width, int maxLines, QList<Line> &lines)
{
    const auto isSpace = [](QChar c) { return c.isSpace(); };
    std::optional<Line> current;
    qreal used = 0;
    qsizetype at = 0;
    const qsizetype length = text.size();
    while (at < length) {
        while (at < length && isSpace(text.at(at)))
            ++at;
        if (at >= length)
            break;
        qsizetype end = at;
        while (end < length && !isSpace(text.at(end)))
            ++end;
        const QStringView word = QStringView(text).mid(at, end - at);
        const qreal wordWidth = advance(word);
        // With characters and spaces 1 wide and a width of 6, "aaa bb cccc" joins "aaa" and "bb"
        // (3 + 1 + 2 = 6); "cccc" would make 11, so the span 0 to 6 is closed and "cccc" starts a
        // new one.
        if (current && used + m_space + wordWidth <= width) {
            current->end = end;
            used += m_space + wordWidth;
            at = end;
            continue;
        }
        if (current) {
            lines.append(*current);
            current.reset();
            // The word at `at` has no line yet, so text surely remains. The limit is tested only
            // after an append, so maxLines must be at least 1.
            if (lines.size() == maxLines)
                return true;
        }
        if (wordWidth <= width) {
            current = Line{at, end};
            used = wordWidth;
            at = end;
            continue;
        }
        // A word longer than a line fills whole lines with its characters, then goes on as a shorter word.
        const qsizetype fitting = fittingPrefix(word, width);
        lines.append(Line{at, at + fitting});
        at += fitting;
        // The piece may end exactly with the text; trailing white space does not count as more.
        if (lines.size() == maxLines)
            return at < length && !text.mid(at).trimmed().isEmpty();
    }
    if (current)
        lines.append(*current);
    return false;
}

qreal SummaryLines::advance(QStringView word)
{
    const QString key = word.toString();
    const auto found = m_words.constFind(key);
    if (found != m_words.constEnd())
        return *found;
    const qreal width = m_metrics.horizontalAdvance(key);
    m_words.insert(key, width);
    return width;
}

qsizetype SummaryLines::fittingPrefix(QStringView word, qreal width) const
{
    qsizetype low = 1;
    qsizetype high = word.size();
    while (low < high) {
        // Rounded up: with low 1 and high 2, rounding down would give 1 for ever. Since low starts
        // at 1 unmeasured, breakLines() moves forward even when one character is too wide.
        const qsizetype middle = (low + high + 1) / 2;
        if (m_metrics.horizontalAdvance(word.left(middle).toString()) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}
