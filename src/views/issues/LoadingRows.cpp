/*
 * Paints placeholder rows and pulses their opacity while the widget is visible. The animation
 * writes each value into m_opacity and requests a repaint, and paintEvent draws all rows at that
 * opacity. Showing starts the pulse if motion is enabled; hiding stops it and restores full
 * opacity, so the next showing begins from a known state.
 */
#include "LoadingRows.h"

#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

LoadingRows::LoadingRows(QWidget *parent)
    : QWidget(parent)
    , m_pulse(new QVariantAnimation(this))
{
    // Out and back in one cycle, since the animation cannot reverse itself.
    m_pulse->setDuration(1800);
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.55);
    m_pulse->setEndValue(1.0);
    // The curve eases the whole 1800 ms cycle, not each half, so the low point of 0.55 falls at
    // 900 ms.
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
}

void LoadingRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QColor fill = Theme::primary(palette(), 0.07);
    // The skeleton's rows stand where comfortable rows would.
    const int height = Theme::issueRowHeight(RowDensity::comfortable);
    for (int row = 0; row < rowCount; ++row) {
        const qreal middle = 8 + row * height + height / 2.0;
        qreal x = 20;
        QPainterPath shapes;
        shapes.addRoundedRect(QRectF(x, middle - 7, 14, 14), 3, 3);
        x += 14 + 12;
        shapes.addRoundedRect(QRectF(x, middle - 5, 52, 10), 3, 3);
        x += 52 + 12;
        shapes.addEllipse(QRectF(x, middle - 7, 14, 14));
        x += 14 + 12;
        shapes.addRoundedRect(QRectF(x, middle - 5, barWidth(row), 10), 3, 3);
        x += barWidth(row) + 12;
        // The circle sits 20 from the right edge, but is never drawn over the bar: in row 0 the
        // bar is 180 wide and x ends at 328, so below a width of 366 the circle stays at 328.
        const qreal avatar = std::max(x, width() - 20 - 18.0);
        shapes.addEllipse(QRectF(avatar, middle - 9, 18, 18));
        painter.fillPath(shapes, fill);
    }
}

void LoadingRows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Motion::isEnabled())
        m_pulse->start();
}

void LoadingRows::hideEvent(QHideEvent *event)
{
    m_pulse->stop();
    m_opacity = 1;
    QWidget::hideEvent(event);
}
