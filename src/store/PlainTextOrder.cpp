#include "store/PlainTextOrder.h"

#include <algorithm>

namespace PlainTextOrder {

QString comparable(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool lessComparable(QStringView a, QStringView b)
{
    const auto [first, second] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (second == b.end())
        return false;
    if (first == a.end())
        return true;
    // UTF-16 code units sort like scalar values except that surrogates (astral scalars) must come after
    // U+E000–U+FFFF; shifting both ranges restores scalar order without decoding.
    auto shifted = [](char16_t unit) -> int {
        if (unit >= 0xE000)
            return unit - 0x800;
        if (unit >= 0xD800)
            return unit + 0x2000;
        return unit;
    };
    return shifted(first->unicode()) < shifted(second->unicode());
}

bool less(const QString &a, const QString &b)
{
    return lessComparable(comparable(a), comparable(b));
}

} // namespace PlainTextOrder
