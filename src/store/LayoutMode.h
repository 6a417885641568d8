#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// How the issues screen lays out the visible issues: a grouped list or a board. Stored by its raw text.
enum class LayoutMode
{
    list,
    board,
};

QString toRaw(LayoutMode mode);
// The case whose raw text equals the text exactly (letter case included), else none.
std::optional<LayoutMode> layoutModeFromRaw(QStringView raw);
// Every case, in declaration order.
const QList<LayoutMode> &allLayoutModes();

inline size_t qHash(LayoutMode mode, size_t seed = 0)
{
    return qHash(static_cast<int>(mode), seed);
}
