/*
 * Paints one accent colour as a round button and marks it when it is the current one. A click is
 * only reported through the button's signal; the mark changes when the owner calls setCurrent(),
 * which asks for a repaint. Painting starts with the disc, then the ring around it, then the check
 * mark on top.
 */
#include "views/settings/AccentSwatch.h"

#include "views/components/FocusRing.h"
#include "views/components/ToolTipText.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr qreal swatchSide = 24;
// The ring is drawn 3 points outside the swatch, 2 points wide: a 1-point gap shows between them.
constexpr qreal ringOutset = 3;
constexpr qreal ringWidth = 2;

} // namespace

AccentSwatch::AccentSwatch(AccentChoice accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_accent(accent)
{
    ToolTipText::set(*this, label(accent));
    setAccessibleName(label(accent));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void AccentSwatch::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

// The ring must fit inside the widget or it would be clipped: 24 + 2 * 3 = 30 points each way.
QSize AccentSwatch::sizeHint() const
{
    const int side = int(swatchSide + 2 * ringOutset);
    return {side, side};
}

void AccentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(QPointF((width() - swatchSide) / 2.0, (height() - swatchSide) / 2.0),
                        QSizeF(swatchSide, swatchSide));
    const QColor colour = Theme::color(m_accent);
    // A gentle top-to-bottom gradient of the colour, lighter above.
    QLinearGradient gradient(swatch.topLeft(), swatch.bottomLeft());
    gradient.setColorAt(0, colour.lighter(115));
    gradient.setColorAt(1, colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(swatch);

    // The first step goes out to the ring's outer edge, 30 points across; the second comes in by
    // half the pen, to 28, because a pen draws centred on its path. The stroke then covers radii
    // 13 to 15, one point clear of the disc's 12.
    const QRectF ring = swatch.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset)
                            .adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    QColor ringColour = Theme::primary(palette(), m_current ? 0.35 : 0.10);
    if (FocusRing::shows(*this))
        ringColour = Theme::accent();
    painter.setPen(QPen(ringColour, ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    if (m_current) {
        const qreal mark = 12;
        Symbols::paint(painter, QRectF(swatch.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)),
                       u"checkmark", Qt::white);
    }
}
