#pragma once

#include <QPixmap>

class Issue;
class QPalette;

// The picture dragged with an issue: its status glyph, key and summary in a translucent capsule.
class DragPreview
{
public:
    static QPixmap render(const Issue &issue, const QPalette &palette, qreal devicePixelRatio);
};
