#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the fuzz targets share: turning the fuzzer's bytes into the texts the readers receive, and stopping
// loudly when a rule the code promises is broken, so the fuzzer keeps the input that broke it.
namespace FuzzInput {

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The first byte chooses how the rest is read: as UTF-8 (what the tracker's JSON gives after decoding) or
// as raw UTF-16 units, which alone reach halves of surrogate pairs and every other unit a QString can hold.
inline QString text(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return QString();
    const QByteArray rest = bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        return QString::fromUtf8(rest);
    // Copied, not cast: the fuzzer's bytes need not be aligned for 16-bit units.
    QString units(rest.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), rest.constData(), static_cast<std::size_t>(units.size()) * sizeof(QChar));
    return units;
}

inline void require(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}

} // namespace FuzzInput
