#pragma once

#include <QColor>
#include <QPointF>

#include <array>

// One picture of the onboarding background: a 3 by 3 grid of points in the unit square (y downwards), row by
// row from the top, each with its colour.
struct MeshFrame
{
    std::array<QPointF, 9> points;
    std::array<QColor, 9> colours;

    bool operator==(const MeshFrame &) const = default;
};
