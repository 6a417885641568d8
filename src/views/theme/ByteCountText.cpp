/*
 * Turns a byte count into French text by dividing by 1000 until the rounded figure stays under a
 * thousand or the units run out. The attachment form passes its size to the file form once it
 * knows there is one.
 */
#include "views/theme/ByteCountText.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace ByteCountText {

QString file(qint64 bytes)
{
    const QChar space(0x00A0);
    if (bytes == 0)
        return QStringLiteral(u"Zéro") + space + u"Ko"_qs;
    const QLocale french(QLocale::French, QLocale::France);
    // Compared, never negated: the least value has no opposite.
    if (bytes > -1000 && bytes < 1000)
        return french.toString(bytes) + space + (bytes == 1 || bytes == -1 ? u"octet"_qs : u"octets"_qs);

    struct Unit
    {
        const char16_t *name;
        int decimals;
    };
    static constexpr std::array<Unit, 5> units{{{u"Ko", 0}, {u"Mo", 1}, {u"Go", 2}, {u"To", 2}, {u"Po", 2}}};
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // Each step rounds a copy and divides the unrounded value, so rounding errors do not add up.
    // For 1 250 000 000 octets the value goes 1 250 000, 1 250, then 1.25, which stops at Go as
    // "1,25".
    for (;;) {
        const double scale = std::pow(10.0, units[unit].decimals);
        const double rounded = std::round(value * scale) / scale;
        // 999 500 octets round up to a whole méga-octet, not to "1000 Ko".
        if (std::abs(rounded) >= 1000.0 && unit + 1 < units.size()) {
            value /= 1000.0;
            ++unit;
            continue;
        }
        QString number = french.toString(rounded, 'f', units[unit].decimals);
        // Units without decimals skip the trimming, which would turn "120" into "12".
        if (units[unit].decimals > 0) {
            const QString decimalPoint = french.decimalPoint();
            while (number.endsWith(u'0'))
                number.chop(1);
            if (number.endsWith(decimalPoint))
                number.chop(decimalPoint.size());
        }
        return number + space + QString::fromUtf16(units[unit].name);
    }
}

QString attachment(const Attachment &attachment)
{
    return attachment.knownSize() > 0 ? file(attachment.size) : QString();
}

} // namespace ByteCountText
