/*
 * Works out a card's cell height from the number of lines its summary wraps to, and keeps line
 * counts and wrapped text in two separate hashes. cellHeight goes through summaryLineCount, which
 * lays out text only when measure finds no entry for the same summary and width. knownCellHeight
 * uses the same lookup but gives up instead of measuring, and the estimate touches neither hash.
 */
#include "BoardCardSizes.h"

#include "BoardCardPainter.h"
#include "models/Issue.h"

#include <QFontMetricsF>

#include <cmath>

BoardCardSizes::BoardCardSizes()
    : m_lines(BoardCardPainter::summaryFont())
    , m_averageCharWidth(QFontMetricsF(m_lines.font()).averageCharWidth())
{
}

int BoardCardSizes::cellHeight(const Issue &issue, int cellWidth)
{
    return BoardCardPainter::cellHeight(summaryLineCount(issue, cellWidth), lineHeight());
}

std::optional<int> BoardCardSizes::knownCellHeight(const Issue &issue, int cellWidth) const
{
    const Measure *known = measure(issue, cellWidth);
    if (!known)
        return std::nullopt;
    return BoardCardPainter::cellHeight(known->lines, lineHeight());
}

int BoardCardSizes::estimatedCellHeight(const Issue &issue, int cellWidth) const
{
    const qreal width = issue.summary.size() * m_averageCharWidth;
    // A guessed 500 pixels of text in lines of 240 gives 2.08, rounded up to 3. The clamp then
    // raises an empty summary's 0 to 1, as in the measured count, and cuts longer text to the
    // maximum.
    const int lines = int(std::ceil(width / BoardCardPainter::summaryWidth(cellWidth)));
    return BoardCardPainter::cellHeight(std::clamp(lines, 1, BoardCardPainter::maxSummaryLines),
                                        lineHeight());
}

int BoardCardSizes::summaryLineCount(const Issue &issue, int cellWidth)
{
    if (const Measure *known = measure(issue, cellWidth))
        return known->lines;
    ++m_measured;
    // An empty summary still takes its line, so every card keeps the same shape.
    const int lines = std::max(1, m_lines.count(issue.summary, BoardCardPainter::summaryWidth(cellWidth),
                                                BoardCardPainter::maxSummaryLines));
    // Keyed by the id alone, so a measure for a new summary or width replaces the issue's previous
    // one.
    m_lineCounts.insert(issue.id, Measure{issue.summary, cellWidth, lines});
    return lines;
}

const BoardCardSizes::Measure *BoardCardSizes::measure(const Issue &issue, int cellWidth) const
{
    const auto found = m_lineCounts.constFind(issue.id);
    if (found == m_lineCounts.constEnd() || found->width != cellWidth || found->summary != issue.summary)
        return nullptr;
    return &*found;
}

const QStringList &BoardCardSizes::summaryLines(const Issue &issue, int cellWidth)
{
    Key key{issue.id, issue.summary, cellWidth};
    const auto found = m_drawnLines.constFind(key);
    if (found != m_drawnLines.constEnd())
        return *found;
    QStringList lines = m_lines.lines(issue.summary, BoardCardPainter::summaryWidth(cellWidth),
                                      BoardCardPainter::maxSummaryLines);
    // The reference points into the hash, where a later insert may move the entries: use or copy
    // the lines before asking for another card's.
    return *m_drawnLines.insert(std::move(key), std::move(lines));
}
