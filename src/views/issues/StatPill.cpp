/*
 * Draws one counter as a capsule sized to its content and rolls the digits from the old number to
 * the new one. setValue() stores both numbers and starts an animation that takes m_roll from 0 to
 * 1, each step asking for a new layout and a repaint. sizeHint() and paintEvent() add up the same
 * widths from the same fonts and m_roll, so a change of spacing in one must be made in the other.
 */
#include "StatPill.h"

#include "views/components/GlassPainter.h"
#include "views/components/RollingDigits.h"
#include "views/theme/Motion.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal horizontalPadding = 11;
constexpr qreal verticalPadding = 6;
constexpr qreal spacing = 5;

QFont labelFont()
{
    return Theme::font(12);
}

QFont valueFont()
{
    return Theme::font(12, QFont::DemiBold);
}

} // namespace

StatPill::StatPill(QString symbol, Tone tone, QString label, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tone(std::move(tone))
    , m_label(std::move(label))
    , m_rolling(new QVariantAnimation(this))
{
    // The width of the digits depends on m_roll, so each step needs updateGeometry() as well as
    // update(); without it the layout would keep the old width during the roll.
    connect(m_rolling, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_roll = value.toDouble();
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("0 ") + m_label);
}

void StatPill::setValue(int value, bool animated)
{
    // The same number set again leaves a roll under way alone instead of restarting it.
    if (value == m_value)
        return;
    // A roll overtaken by another starts from the number it was going to.
    m_from = m_value;
    m_value = value;
    setAccessibleName(QString::number(value) + QLatin1Char(' ') + m_label);
    m_rolling->stop();
    m_roll = 0;
    m_rolling->setStartValue(0.0);
    m_rolling->setEndValue(1.0);
    // A hidden pill goes straight to the end: from 9 to 12, m_from is still 9 but m_roll is 1, its
    // value at rest.
    if (animated && isVisible())
        Motion::start(m_rolling, Motion::Spring::recapHeader);
    else
        m_roll = 1;
    updateGeometry();
    update();
}

QSize StatPill::sizeHint() const
{
    const QFontMetricsF labels(labelFont());
    // The symbol takes a square as high as a line of the label, here and in paintEvent().
    const qreal symbol = labels.height();
    const qreal width = 2 * horizontalPadding + symbol + spacing +
                        RollingDigits::width(QFontMetricsF(valueFont()), QString::number(m_from),
                                             QString::number(m_value), m_roll) +
                        spacing + labels.horizontalAdvance(m_label);
    return QSize(qCeil(width), qCeil(labels.height() + 2 * verticalPadding));
}

QSize StatPill::minimumSizeHint() const
{
    return sizeHint();
}

void StatPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paint(painter, GlassPainter::capsule(rect()), palette());

    const qreal symbol = QFontMetricsF(labelFont()).height();
    qreal x = horizontalPadding;
    Symbols::paint(painter, QRectF(x, (height() - symbol) / 2, symbol, symbol), m_symbol,
                   m_tone.in(palette()));
    x += symbol + spacing;

    const auto drawText = [&](const QString &text, const QFont &font, TextStyle style) {
        const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
        painter.setFont(font);
        painter.setPen(Theme::text(palette(), style));
        // The rectangle is one unit wider than the text, but x moves on by the measured advance
        // alone, as sizeHint() counts it.
        painter.drawText(QRectF(x, 0, advance + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += advance + spacing;
    };
    painter.setFont(valueFont());
    painter.setPen(Theme::text(palette(), TextStyle::primary));
    const QString from = QString::number(m_from);
    const QString to = QString::number(m_value);
    const qreal digits = RollingDigits::width(QFontMetricsF(valueFont()), from, to, m_roll);
    RollingDigits::paint(painter, QRectF(x, 0, digits, height()), from, to, m_roll);
    x += digits + spacing;
    drawText(m_label, labelFont(), TextStyle::secondary);
}
