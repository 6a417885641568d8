#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// How tightly the issue list's rows are packed. Its raw text is its identity.
enum class RowDensity
{
    comfortable,
    compact,
};

QString toRaw(RowDensity value);
// The case whose raw text is exactly this one (case-sensitive), else none.
std::optional<RowDensity> rowDensityFromRaw(QStringView raw);
// The French name shown to the user.
QString label(RowDensity value);
// Every case, in declaration order.
const QList<RowDensity> &allRowDensities();

inline size_t qHash(RowDensity value, size_t seed = 0)
{
    return qHash(toRaw(value), seed);
}
