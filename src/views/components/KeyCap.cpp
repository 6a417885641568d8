/*
 * Measures and draws a single key cap, both as a widget and straight through a painter. Sizing and
 * drawing share one font and one set of constants, so the widget's size hint matches the key
 * painted in it. A new text updates the accessible name, then asks for a new layout and a repaint.
 */
#include "views/components/KeyCap.h"

#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int minimumSide = 18;
constexpr qreal horizontalPadding = 5;
constexpr qreal cornerRadius = 5;

QFont keyFont()
{
    return Theme::font(10.5, QFont::Medium);
}

} // namespace

KeyCap::KeyCap(QString text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void KeyCap::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    describe();
    updateGeometry();
    update();
}

QSize KeyCap::sizeHint() const
{
    return sizeFor(m_text);
}

void KeyCap::describe()
{
    setAccessibleName(QStringLiteral("Touche %1").arg(m_text));
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_text, palette());
}

QSize KeyCap::sizeFor(const QString &text)
{
    const QFontMetricsF metrics(keyFont());
    // Rounded up so that a fractional advance still fits: a text 12.3 wide gives 22.3 with its
    // padding, so 23, while one 6 wide gives 16 and is raised to 18.
    const int width = qCeil(metrics.horizontalAdvance(text) + 2 * horizontalPadding);
    const int height = qCeil(metrics.height());
    return {std::max(minimumSide, width), std::max(minimumSide, height)};
}

void KeyCap::paint(QPainter &painter, const QRectF &rect, const QString &text, const QPalette &palette)
{
    const QRectF key(rect.topLeft(), QSizeF(sizeFor(text)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::primary(palette, 0.07));
    painter.drawRoundedRect(key, cornerRadius, cornerRadius);
    painter.setFont(keyFont());
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(key, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}
