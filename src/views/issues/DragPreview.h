#pragma once

#include <QPixmap>

#include <optional>

struct Issue;
class QMimeData;
class QPalette;
class QWidget;

// The picture dragged with an issue: its status glyph, key and summary in a translucent capsule.
class DragPreview
{
public:
    static QPixmap render(const Issue &issue, const QPalette &palette, qreal devicePixelRatio);
    // Runs a drag of the data from the source, the capsule of the issue (when known) under the pointer;
    // returns once it is dropped or given up.
    static void drag(QWidget *source, QMimeData *data, const std::optional<Issue> &issue);
};
