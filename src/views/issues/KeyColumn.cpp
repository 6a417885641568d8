/*
 * Sizes the key column to its widest key, within fixed bounds; width measures afresh, while
 * widthOf remembers each key's measure for later calls.
 */
#include "KeyColumn.h"

#include "views/theme/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

int KeyColumn::width(const QStringList &keys)
{
    if (keys.isEmpty())
        return minimum;
    const QFontMetricsF metrics(Theme::font(12));
    qreal widest = 0;
    for (const QString &key : keys)
        widest = std::max(widest, metrics.horizontalAdvance(key));
    return clamped(widest);
}

int KeyColumn::widthOf(const QStringList &keys)
{
    if (keys.isEmpty())
        return minimum;
    // Must stay the font used in width, or the two would disagree; stored measures hold for this
    // font alone.
    const QFontMetricsF metrics(Theme::font(12));
    qreal widest = 0;
    for (const QString &key : keys) {
        const auto measured = m_measured.constFind(key);
        widest = std::max(widest, measured != m_measured.cend()
                                      ? *measured
                                      : *m_measured.insert(key, metrics.horizontalAdvance(key)));
    }
    return clamped(widest);
}

int KeyColumn::clamped(qreal widest)
{
    // Rounded up before the margin: 41.2 becomes 42, then 46, if within bounds.
    return std::clamp(int(std::ceil(widest)) + 4, minimum, maximum);
}
