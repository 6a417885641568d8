/*
 * Converts layout modes to and from their raw text; parsing tries each listed case through toRaw,
 * so both directions share one spelling.
 */
#include "store/LayoutMode.h"

QString toRaw(LayoutMode mode)
{
    switch (mode) {
    case LayoutMode::list:
        return QStringLiteral("list");
    case LayoutMode::board:
        return QStringLiteral("board");
    }
    Q_UNREACHABLE();
}

std::optional<LayoutMode> layoutModeFromRaw(QStringView raw)
{
    for (LayoutMode mode : allLayoutModes()) {
        if (toRaw(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

const QList<LayoutMode> &allLayoutModes()
{
    // A case left out of this list would never be recognised by layoutModeFromRaw.
    static const QList<LayoutMode> cases{LayoutMode::list, LayoutMode::board};
    return cases;
}
