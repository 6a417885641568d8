#include "BoardCardSizes.h"

#include "BoardCardPainter.h"
#include "models/Issue.h"

BoardCardSizes::BoardCardSizes()
    : m_lines(BoardCardPainter::summaryFont())
{
}

int BoardCardSizes::cellHeight(const Issue &issue, int cellWidth)
{
    return BoardCardPainter::cellHeight(summaryLineCount(issue, cellWidth), lineHeight());
}

int BoardCardSizes::summaryLineCount(const Issue &issue, int cellWidth)
{
    Key key{issue.id, issue.summary, cellWidth};
    const auto found = m_lineCounts.constFind(key);
    if (found != m_lineCounts.constEnd())
        return *found;
    ++m_measured;
    // An empty summary still takes its line, so every card keeps the same shape.
    const int count = std::max(1, m_lines.count(issue.summary, BoardCardPainter::summaryWidth(cellWidth),
                                                BoardCardPainter::maxSummaryLines));
    m_lineCounts.insert(std::move(key), count);
    return count;
}

const QStringList &BoardCardSizes::summaryLines(const Issue &issue, int cellWidth)
{
    Key key{issue.id, issue.summary, cellWidth};
    const auto found = m_drawnLines.constFind(key);
    if (found != m_drawnLines.constEnd())
        return *found;
    QStringList lines = m_lines.lines(issue.summary, BoardCardPainter::summaryWidth(cellWidth),
                                      BoardCardPainter::maxSummaryLines);
    return *m_drawnLines.insert(std::move(key), std::move(lines));
}
