#include "views/components/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace {

// The shadow is blurred at a quarter of the size: it is soft enough that nothing is lost.
constexpr int scale = 4;

// Three box blurs in a row are close to a Gaussian one; only the alpha matters (the shadow is black).
void blurAlpha(QImage &image, int radius)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? width : height;
        const int count = horizontal ? height : width;
        for (int i = 0; i < count; ++i) {
            const auto alphaAt = [&](int j) -> uchar & {
                return horizontal ? image.scanLine(i)[j * 4 + 3] : image.scanLine(j)[i * 4 + 3];
            };
            for (int j = 0; j < length; ++j)
                line[static_cast<std::size_t>(j)] = alphaAt(j);
            int sum = 0;
            for (int j = -radius; j <= radius; ++j)
                sum += j >= 0 && j < length ? line[static_cast<std::size_t>(j)] : 0;
            for (int j = 0; j < length; ++j) {
                alphaAt(j) = static_cast<uchar>(sum / (2 * radius + 1));
                const int leaving = j - radius;
                const int entering = j + radius + 1;
                if (leaving >= 0)
                    sum -= line[static_cast<std::size_t>(leaving)];
                if (entering < length)
                    sum += line[static_cast<std::size_t>(entering)];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

} // namespace

SoftShadow::SoftShadow(qreal cornerRadius, int blurRadius, int offset, qreal opacity)
    : m_cornerRadius(cornerRadius)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_opacity(opacity)
{
}

QMargins SoftShadow::reach() const
{
    return QMargins(m_blurRadius, std::max(0, m_blurRadius - m_offset), m_blurRadius,
                    m_blurRadius + m_offset);
}

const QImage &SoftShadow::picture(const QSize &panel)
{
    if (panel == m_pictureFor && !m_picture.isNull())
        return m_picture;
    m_pictureFor = panel;
    const QMargins margins = reach();
    const QSize whole = panel.grownBy(margins);
    m_picture = QImage(whole / scale + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    {
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(1.0 / scale, 1.0 / scale);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(margins.left(), margins.top() + m_offset), QSizeF(panel)),
                             m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(m_opacity)));
    }
    blurAlpha(m_picture, std::max(1, m_blurRadius / scale / 3));
    return m_picture;
}

void SoftShadow::paint(QPainter &painter, const QRect &panel)
{
    const QImage &shadow = picture(panel.size());
    const QRect whole = panel.marginsAdded(reach());
    QPainterPath outside;
    outside.addRect(QRectF(whole));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(outside.subtracted(inside));
    painter.drawImage(QRectF(QPointF(whole.topLeft()), QSizeF(shadow.size() * scale)), shadow);
    painter.restore();
}
