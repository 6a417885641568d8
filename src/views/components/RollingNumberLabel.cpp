/*
 * Splits the text into its leading digits and the rest. setText() decides whether the digits roll;
 * the animation then feeds m_roll and asks for a repaint, and paintEvent() draws the state m_roll
 * describes. The rest starts where the rolling digits end, so it slides as their width changes.
 */
#include "views/components/RollingNumberLabel.h"

#include "views/components/RollingDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The digits the text starts with.
QString leadingNumber(const QString &text)
{
    // "12 sur 40" gives "12"; a text that does not begin with a digit gives an empty string.
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.left(end);
}

} // namespace

RollingNumberLabel::RollingNumberLabel(Motion::Spring spring, QWidget *parent)
    : QWidget(parent)
    , m_spring(spring)
    , m_rolling(new QVariantAnimation(this))
{
    connect(m_rolling, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_roll = value.toDouble();
        update();
    });
}

void RollingNumberLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    const QString before = leadingNumber(m_text);
    m_text = text;
    setAccessibleName(text);
    // A roll cut short is not resumed: the next one starts from the whole number of the previous
    // text.
    m_rolling->stop();
    m_fromNumber = before;
    // A hidden label, or a change only in the words after the number, goes straight to rest.
    if (isVisible() && before != leadingNumber(text)) {
        m_rolling->setStartValue(0.0);
        m_rolling->setEndValue(1.0);
        m_roll = 0;
        Motion::start(m_rolling, m_spring);
    } else {
        m_roll = 1;
    }
    updateGeometry();
    update();
}

QSize RollingNumberLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

void RollingNumberLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QString number = leadingNumber(m_text);
    // At rest both numbers are the same, so each digit is drawn still and the old m_fromNumber no
    // longer matters.
    const QString from = m_roll >= 1 ? number : m_fromNumber;
    const qreal digits = RollingDigits::width(metrics, from, number, m_roll);
    RollingDigits::paint(painter, QRectF(0, 0, digits, height()), from, number, m_roll);
    // The same formula as in RollingDigits::paint(), so the words and the digits share a baseline.
    const qreal baseline = height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(digits, baseline), m_text.mid(number.size()));
}
