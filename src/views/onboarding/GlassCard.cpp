#include "views/onboarding/GlassCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr qreal cornerRadius = 32;
constexpr int shadowRadius = 40;
constexpr int shadowOffset = 20;
constexpr float shadowOpacity = 0.2f;
// The shadow is blurred at a quarter of the size: it is soft enough that nothing is lost.
constexpr int shadowScale = 4;

const QMargins shadowMargins(shadowRadius, shadowRadius - shadowOffset, shadowRadius,
                             shadowRadius + shadowOffset);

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

GlassCard::GlassCard(int panelWidth, int padding, QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("cardContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins + QMargins(padding, padding, padding, padding));
    layout->addWidget(m_content);
    setFixedWidth(panelWidth + shadowMargins.left() + shadowMargins.right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRect GlassCard::panelRect() const
{
    return rect().marginsRemoved(shadowMargins);
}

QSize GlassCard::sizeHint() const
{
    return QSize(minimumWidth(), layout()->totalHeightForWidth(minimumWidth()));
}

QSize GlassCard::minimumSizeHint() const
{
    return sizeHint();
}

const QImage &GlassCard::shadow()
{
    const QSize size = this->size() / shadowScale + QSize(1, 1);
    if (m_shadow.size() == size)
        return m_shadow;
    m_shadow = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    {
        QPainter painter(&m_shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(1.0 / shadowScale, 1.0 / shadowScale);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(panelRect().translated(0, shadowOffset)), cornerRadius, cornerRadius);
        painter.fillPath(panel, QColor::fromRgbF(0, 0, 0, shadowOpacity));
    }
    blurAlpha(m_shadow, std::max(1, shadowRadius / shadowScale / 3));
    return m_shadow;
}

void GlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath panel;
    const QRectF bounds = QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    panel.addRoundedRect(bounds, cornerRadius, cornerRadius);

    // The shadow lies around the panel only: the translucent panel must not darken over it.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.save();
    painter.setClipPath(outside.subtracted(panel));
    const QImage &shadowPicture = shadow();
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(shadowPicture.size() * shadowScale)), shadowPicture);
    painter.restore();

    // A frosted panel of the window's own colour, so that the card follows the light or dark look.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.82f);
    painter.fillPath(panel, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.10f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(panel);
}
