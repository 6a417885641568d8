#pragma once

#include "SummaryLines.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct Issue;

// The heights of the board's cards and the lines of their summaries. A height is kept by issue, summary and
// width, so an issue whose summary changes is measured again while the others are only looked up; the
// board keeps one for all its columns, so a card moving to another column keeps its height.
class BoardCardSizes
{
public:
    BoardCardSizes();

    // The height of the card's cell in a column list of that width.
    int cellHeight(const Issue &issue, int cellWidth);
    // The summary's lines as the card draws them, kept for the cards drawn so far: hovering a card repaints
    // it many times.
    const QStringList &summaryLines(const Issue &issue, int cellWidth);
    int summaryLineCount(const Issue &issue, int cellWidth);
    qreal lineHeight() const { return m_lines.lineHeight(); }

    // How many heights were worked out rather than found.
    int measured() const { return m_measured; }

private:
    struct Key
    {
        QString id;
        QString summary;
        int width = 0;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.id, key.summary, key.width);
    }

    SummaryLines m_lines;
    QHash<Key, int> m_lineCounts;
    QHash<Key, QStringList> m_drawnLines;
    int m_measured = 0;
};
