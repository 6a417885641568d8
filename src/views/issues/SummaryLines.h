#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>

// Breaks a card's summary into lines at spaces, greedily, from the widths of its words, which it keeps: the
// words of a board repeat, so measuring thousands of cards costs little more than a few look-ups each. The
// same breaking serves the height and the painting, so a card is always as tall as the lines it draws. A
// word wider than a whole line is broken between characters.
class SummaryLines
{
public:
    explicit SummaryLines(const QFont &font);

    const QFont &font() const { return m_font; }
    qreal lineHeight() const { return m_lineHeight; }

    // The lines, at most maxLines; when the text goes on, the last line holds the rest of it, elided.
    QStringList lines(const QString &text, qreal width, int maxLines);
    // How many lines lines() gives.
    int count(const QString &text, qreal width, int maxLines);

private:
    struct Line
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    // The lines' spans in the text, stopping at maxLines; true when text remains after the last one.
    bool breakLines(const QString &text, qreal width, int maxLines, QList<Line> &lines);
    qreal advance(QStringView word);
    // How many characters from the start of the word fit in the width; at least one.
    qsizetype fittingPrefix(QStringView word, qreal width) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_lineHeight;
    qreal m_space;
    QHash<QString, qreal> m_words;
};
