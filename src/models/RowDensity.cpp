/*
 * Gives each row density a raw text, a French label and a place in the list of choices. Reading a
 * raw text back goes through that list and toRaw().
 */
#include "models/RowDensity.h"

QString toRaw(RowDensity value)
{
    switch (value) {
    case RowDensity::comfortable:
        return QStringLiteral("comfortable");
    case RowDensity::compact:
        return QStringLiteral("compact");
    }
    Q_UNREACHABLE();
}

std::optional<RowDensity> rowDensityFromRaw(QStringView raw)
{
    // A linear search over the list, so a new density must be added there too or its text yields
    // none.
    for (const RowDensity value : allRowDensities()) {
        if (toRaw(value) == raw)
            return value;
    }
    return std::nullopt;
}

QString label(RowDensity value)
{
    switch (value) {
    case RowDensity::comfortable:
        return QStringLiteral("Confortable");
    case RowDensity::compact:
        return QStringLiteral("Compacte");
    }
    // Getting here is undefined behaviour, so a new density needs a label above as well as a raw
    // text in toRaw().
    Q_UNREACHABLE();
}

const QList<RowDensity> &allRowDensities()
{
    static const QList<RowDensity> all = {RowDensity::comfortable, RowDensity::compact};
    return all;
}
