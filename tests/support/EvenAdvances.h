#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// Whether a font draws a narrow and a wide letter, and a digit and a space, with the same advance: what a
// reader sees of a fixed-pitch font. QFontInfo::fixedPitch() is not that: fontconfig leaves the flag off for
// monospaced families that lack its spacing property (Noto Sans Mono), though every glyph is as wide.
inline bool drawsEvenAdvances(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("i"));
    for (const QString &other :
         {QStringLiteral("W"), QStringLiteral("m"), QStringLiteral("0"), QStringLiteral(" ")}) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(other), narrow))
            return false;
    }
    return narrow > 0;
}
