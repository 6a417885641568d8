#include "models/StableHash.h"

#include "models/Text.h"

qint64 stableHash(QStringView text)
{
    // djb2 over Unicode scalars; unsigned arithmetic wraps around modulo 2^64 by definition.
    quint64 h = 5381;
    for (char32_t c : Text::scalars(text))
        h = h * 33 + c;
    return static_cast<qint64>(h % 2147483647u);
}
