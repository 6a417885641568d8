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
    return std::clamp(int(std::ceil(widest)) + 4, minimum, maximum);
}
