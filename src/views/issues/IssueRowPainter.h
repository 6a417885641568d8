#pragma once

#include "RowLayout.h"

#include <QDateTime>
#include <QRect>

#include <functional>

struct Issue;
class QPainter;
class QPalette;

// Paints one issue row in the places `layoutRow` gives, and says what each part of it means in a tool tip.
class IssueRowPainter
{
public:
    struct State
    {
        bool checked = false;
        bool inspected = false;
        bool focused = false;
        bool hovered = false;
        bool anyChecked = false;
    };

    // Paints an issue's activity badge in its column; empty while no badge is drawn there.
    using ActivityBadge = std::function<void(QPainter &, const QRectF &, const Issue &)>;

    static RowInputs inputsFor(const Issue &issue, const DisplayProperties &display, RowDensity density,
                               int keyWidth, bool activityScope, const QDateTime &now);
    static void paint(QPainter &painter, const QRect &rect, const Issue &issue, const State &state,
                      const RowLayout &layout, const QPalette &palette, const QDateTime &now,
                      const ActivityBadge &activityBadge);
    // The tool tip of the part of the row under the point (row coordinates), as rich text with every outside
    // text escaped; empty where the row has none.
    static QString toolTip(const Issue &issue, const RowLayout &layout, const QPointF &point);
};
