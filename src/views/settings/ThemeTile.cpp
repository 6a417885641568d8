/*
 * Paints a tile by hand: a preview clipped to rounded corners, then a border, a focus ring and a
 * label. paintEvent() moves the painter to the preview's corner and paintPreview() draws from the
 * origin, once or, for the system mode, twice under clips that split it. Nothing here selects the
 * tile on a click: m_selected changes only through setSelected(), and decides the border and the
 * label's weight and tone.
 */
#include "views/settings/ThemeTile.h"

#include "views/components/FocusRing.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int tileLabelGap = 7;
constexpr qreal tileRadius = 9;

QColor grey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

QFont tileFont(bool selected)
{
    return Theme::font(12, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

ThemeTile::ThemeTile(AppearanceMode mode, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
{
    setText(label(mode));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label(mode));
}

void ThemeTile::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize ThemeTile::sizeHint() const
{
    // Measured in the heavier weight even when not selected, so selecting the tile does not change
    // its size or need a new layout.
    const QFontMetrics metrics(tileFont(true));
    return {std::max(previewSize.width(), metrics.horizontalAdvance(text()) + 4),
            previewSize.height() + tileLabelGap + metrics.height() + 2};
}

void ThemeTile::paintPreview(QPainter &painter, bool dark)
{
    const QColor background = dark ? grey(0.13) : grey(0.97);
    const QColor sidebar = dark ? grey(0.2) : grey(0.9);
    QColor line = dark ? QColor(Qt::white) : QColor(Qt::black);
    line.setAlphaF(dark ? 0.22f : 0.14f);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(previewSize)), background);
    const QRectF inset(5, 5, previewSize.width() - 10, previewSize.height() - 10);
    painter.setBrush(sidebar);
    painter.drawRoundedRect(QRectF(inset.left(), inset.top(), 22, inset.height()), 4, 4);
    // The dots start at 5 + 22 + 5 = 32 and their bars at 40; the bars shorten from 34 to 19, so
    // the longest ends at 74, short of the inset's right edge at 87.
    const qreal listLeft = inset.left() + 22 + 5;
    qreal y = inset.top() + 6;
    for (int row = 0; row < 4; ++row) {
        painter.setBrush(row == 0 ? Theme::accent() : line);
        painter.drawEllipse(QRectF(listLeft, y, 5, 5));
        painter.setBrush(line);
        painter.drawRoundedRect(QRectF(listLeft + 5 + 3, y + 0.5, 34 - 5 * row, 4), 2, 2);
        y += 5 + 5;
    }
    painter.restore();
}

void ThemeTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF((width() - previewSize.width()) / 2.0, 0), QSizeF(previewSize));
    QPainterPath rounded;
    rounded.addRoundedRect(frame, tileRadius, tileRadius);

    painter.save();
    painter.setClipPath(rounded);
    painter.translate(frame.topLeft());
    switch (m_mode) {
    case AppearanceMode::light:
        paintPreview(painter, false);
        break;
    case AppearanceMode::dark:
        paintPreview(painter, true);
        break;
    case AppearanceMode::system: {
        // Whatever the desktop shows now: the left half light, the right half dark.
        const qreal half = previewSize.width() / 2.0;
        // Lets the left half's clip be undone before the right half's is set: the two intersected
        // would leave nothing to paint.
        painter.save();
        // Intersecting keeps the rounded corners, which the default replacing clip would lose.
        painter.setClipRect(QRectF(0, 0, half, previewSize.height()), Qt::IntersectClip);
        paintPreview(painter, false);
        painter.restore();
        painter.setClipRect(QRectF(half, 0, half, previewSize.height()), Qt::IntersectClip);
        paintPreview(painter, true);
        break;
    }
    }
    // Drops the clip and the shift, since the ring's path lies 2 px outside the frame and the
    // label below it.
    painter.restore();

    // The border is drawn inside the rounded frame.
    const qreal borderWidth = m_selected ? 2.5 : 1.0;
    const QColor border = m_selected ? Theme::accent() : Theme::primary(palette(), 0.15);
    // A pen straddles its path, so half its width is taken off: at 2.5 the path moves in by 1.25
    // and its radius falls from 9 to 7.75, leaving the outer edge on the frame.
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), tileRadius - inset,
                            tileRadius - inset);
    QPainterPath ring;
    ring.addRoundedRect(frame.adjusted(-2, -2, 2, 2), tileRadius + 2, tileRadius + 2);
    FocusRing::paintIfShown(painter, *this, ring);

    painter.setFont(tileFont(m_selected));
    painter.setPen(Theme::text(palette(), m_selected ? TextStyle::primary : TextStyle::secondary));
    const QRectF labelRect(0, frame.bottom() + tileLabelGap, width(),
                           height() - frame.bottom() - tileLabelGap);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, text());
}
