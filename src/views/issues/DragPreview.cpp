/*
 * Draws an issue as a capsule-shaped pixmap and runs a drag with it under the pointer. The picture
 * is measured first, because its width depends on the key and the shortened summary, then painted
 * from left to right in logical units. A drag without an issue still runs, only without this
 * picture.
 */
#include "DragPreview.h"

#include "models/Issue.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Theme.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

QPixmap DragPreview::render(const Issue &issue, const QPalette &palette, qreal devicePixelRatio)
{
    const QFont font = Theme::font(13, QFont::Medium);
    const QFontMetricsF metrics(font);
    // Only the summary is shortened, to at most 420; the key is kept whole and widens the capsule.
    const QString summary = metrics.elidedText(issue.summary, Qt::ElideRight, 420);
    const qreal keyWidth = metrics.horizontalAdvance(issue.key);
    const qreal summaryWidth = metrics.horizontalAdvance(summary);
    const qreal height = std::ceil(metrics.height()) + 16;
    // Padding, glyph, gap, key, gap, summary, padding: a key of 60 and a summary of 200 give 313.
    // The painting below steps through the same numbers.
    const qreal width = 12 + 13 + 8 + keyWidth + 8 + summaryWidth + 12;
    // The pixmap is sized in device pixels, rounded up so nothing is cut off: 313 at a ratio of
    // 1.5 makes 470.
    QPixmap picture(
        QSize(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio))));
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the capsule must stay
    // see-through.
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Inset by half the pen's width so that the outline falls inside the pixmap.
    const QRectF frame(0.5, 0.5, width - 1, height - 1);
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    QColor glass = palette.color(QPalette::Window);
    glass.setAlphaF(0.85);
    painter.fillPath(capsule, glass);
    painter.strokePath(capsule, QPen(Theme::primary(palette, 0.08), 1));
    qreal x = 12;
    StatusIcon::paint(painter, QRectF(x, height / 2 - 6.5, 13, 13), issue.status);
    x += 13 + 8;
    painter.setFont(font);
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(QRectF(x, 0, keyWidth + 1, height), Qt::AlignVCenter | Qt::AlignLeft, issue.key);
    x += keyWidth + 8;
    painter.setPen(Theme::text(palette, TextStyle::primary));
    painter.drawText(QRectF(x, 0, summaryWidth + 1, height), Qt::AlignVCenter | Qt::AlignLeft, summary);
    return picture;
}

void DragPreview::drag(QWidget *source, QMimeData *data, const std::optional<Issue> &issue)
{
    auto *drag = new QDrag(source);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    if (issue) {
        const QPixmap preview = render(*issue, source->palette(), source->devicePixelRatioF());
        drag->setPixmap(preview);
        // The hot spot is in logical units: 18 across lies within the status glyph, which spans 12
        // to 25.
        drag->setHotSpot(QPoint(18, int(preview.deviceIndependentSize().height() / 2)));
    }
    // Both move and copy are offered, with move proposed by default.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}
