/*
 * Draws a wheel of fading spokes that turns one spoke per timer tick. Showing the widget starts
 * the timer and hiding it stops it; each tick advances m_step, from which the next paint works out
 * every spoke's opacity.
 */
#include "views/components/BusyIndicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int spokes = 12;
constexpr int side = 16;

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

QSize BusyIndicator::sizeHint() const
{
    return {side, side};
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    QColor colour = palette().color(QPalette::WindowText);
    const qreal radius = side / 2.0;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The leading spoke is the darkest; the ones behind it fade out.
        const int age = (m_step - spoke + spokes) % spokes;
        // With m_step 2, spoke 5 has age (2 - 5 + 12) % 12 = 9 and alpha 0.85 - 0.54 = 0.31; the
        // oldest, age 11, still shows at 0.19.
        colour.setAlphaF(float(0.85 - 0.06 * age));
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius + 1));
        painter.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent *)
{
    // Twelve steps of 80 ms make a turn in just under a second.
    m_timer.start(80, this);
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % spokes;
    update();
}
