#pragma once

#include "SummaryLines.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

struct Issue;

// The heights of the board's cards and the lines of their summaries. A height is kept by issue, summary and
// width, so an issue whose summary changes is measured again while the others are only looked up; the
// board keeps one for all its columns, so a card moving to another column keeps its height. A card not
// measured yet can be given a height guessed from its summary's length, which lays out no text: a column
// of thousands of cards measures only those it shows.
class BoardCardSizes
{
public:
    BoardCardSizes();

    // The height of the card's cell in a column list of that width.
    int cellHeight(const Issue &issue, int cellWidth);
    // The height cellHeight() gave for the card, when it was measured already.
    std::optional<int> knownCellHeight(const Issue &issue, int cellWidth) const;
    // A guess at the card's height from the summary's length and the font's average character width.
    int estimatedCellHeight(const Issue &issue, int cellWidth) const;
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

    // What an issue's summary measured at a width; looked up by the issue's id alone, which is shorter to
    // hash than its summary: a column looks up every one of its cards each time it places them.
    struct Measure
    {
        QString summary;
        int width = 0;
        int lines = 0;
    };
    const Measure *measure(const Issue &issue, int cellWidth) const;

    SummaryLines m_lines;
    qreal m_averageCharWidth;
    QHash<QString, Measure> m_lineCounts;
    QHash<Key, QStringList> m_drawnLines;
    int m_measured = 0;
};
