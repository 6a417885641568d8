/*
 * Draws a panel's shadow from a small blurred picture that is kept until a panel of another size
 * is asked for. paint gets the picture, enlarges it and clips the panel's own shape out of it;
 * reach gives both steps the same margins, which keeps the shadow lined up with the panel.
 */
#include "views/components/SoftShadow.h"

#include "views/components/AlphaBlur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The shadow is blurred at a quarter of the size: it is soft enough that nothing is lost.
constexpr int scale = 4;

} // namespace

SoftShadow::SoftShadow(qreal cornerRadius, int blurRadius, int offset, qreal opacity)
    : m_cornerRadius(cornerRadius)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_opacity(opacity)
{
}

// The drop moves room from the top to the bottom: a blur of 24 and an offset of 8 give 24 left and
// right, 16 above and 32 below. An offset larger than the blur leaves 0 above, never a negative
// margin.
QMargins SoftShadow::reach() const
{
    return QMargins(m_blurRadius, std::max(0, m_blurRadius - m_offset), m_blurRadius,
                    m_blurRadius + m_offset);
}

const QImage &SoftShadow::picture(const QSize &panel)
{
    // The size is a sufficient key because the radius, blur, offset and opacity are set only in
    // the constructor.
    if (panel == m_pictureFor && !m_picture.isNull())
        return m_picture;
    m_pictureFor = panel;
    const QMargins margins = reach();
    const QSize whole = panel.grownBy(margins);
    // The extra pixel covers what the division rounds away: a panel of 400 by 300 with the margins
    // above makes 448 by 348, so a picture of 113 by 88.
    m_picture = QImage(whole / scale + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    {
        // The braces end the painter before the blur works on the image's pixels.
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(1.0 / scale, 1.0 / scale);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(margins.left(), margins.top() + m_offset), QSizeF(panel)),
                             m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(m_opacity)));
    }
    AlphaBlur::blur(m_picture, std::max(1, m_blurRadius / scale / 3));
    return m_picture;
}

void SoftShadow::paint(QPainter &painter, const QRect &panel)
{
    const QImage &shadow = picture(panel.size());
    const QRect whole = panel.marginsAdded(reach());
    QPainterPath outside;
    outside.addRect(QRectF(whole));
    QPainterPath inside;
    // Half a pixel inside the panel, so that the shadow runs under its smoothed edge and leaves no
    // light line there.
    inside.addRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(outside.subtracted(inside));
    // Drawn at exactly four times the picture's size, 452 by 352 in that example, not stretched to
    // the whole rectangle, which would shift the shadow against the panel. The clip cuts the
    // surplus.
    painter.drawImage(QRectF(QPointF(whole.topLeft()), QSizeF(shadow.size() * scale)), shadow);
    painter.restore();
}
