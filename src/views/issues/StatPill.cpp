#include "StatPill.h"

#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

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
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("0 ") + m_label);
}

void StatPill::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleName(QString::number(value) + QLatin1Char(' ') + m_label);
    updateGeometry();
    update();
}

QSize StatPill::sizeHint() const
{
    const QFontMetricsF labels(labelFont());
    const qreal symbol = labels.height();
    const qreal width = 2 * horizontalPadding + symbol + spacing +
                        QFontMetricsF(valueFont()).horizontalAdvance(QString::number(m_value)) + spacing +
                        labels.horizontalAdvance(m_label);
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
        painter.drawText(QRectF(x, 0, advance + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += advance + spacing;
    };
    drawText(QString::number(m_value), valueFont(), TextStyle::primary);
    drawText(m_label, labelFont(), TextStyle::secondary);
}
