/*
 * Draws priority glyphs with a static `paint()` shared by the widget and the menu pictures. It
 * reduces the target rectangle to a centred square and hands it to one of three helpers, whose
 * measures are all fractions of the square's side, so the glyph scales with it. The widget itself
 * holds just a level, a size and an optional tint; a change of level also refreshes its accessible
 * name and tooltip.
 */
#include "views/components/PriorityIcon.h"

#include "views/components/MenuIconCache.h"
#include "views/components/MenuImage.h"
#include "views/theme/Theme.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

// Urgent and none have glyphs of their own and `paint()` does not ask for their bars; they are
// listed so that the switch covers each level.
int strongBars(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::high:
        return 3;
    case PriorityLevel::medium:
        return 2;
    case PriorityLevel::low:
        return 1;
    case PriorityLevel::urgent:
    case PriorityLevel::none:
        return 0;
    }
    Q_UNREACHABLE();
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplying keeps the transparency the colour already has: alpha 0.5 at opacity 0.2 gives
    // 0.1.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void urgentBadge(QPainter &painter, const QRectF &square)
{
    const qreal size = square.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::urgent());
    painter.drawRoundedRect(square, 0.24 * size, 0.24 * size);
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(0.78 * size, QFont::Black));
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("!"));
}

// Three bars 0.22 wide and 0.1 apart, growing from 0.38 to 0.94 of the size, bottom-aligned in a frame of the
// tallest bar's height centred in the square.
void bars(QPainter &painter, const QRectF &square, int strong, const QColor &color)
{
    // At size 14 the bars are 3.08 wide with gaps of 1.4, so the row is 12.04 wide and starts 0.98
    // from the left edge; the bottom lies at 7 + 6.58 = 13.58.
    const qreal size = square.width();
    const qreal barWidth = 0.22 * size, gap = 0.1 * size, radius = 0.07 * size;
    const qreal rowWidth = 3 * barWidth + 2 * gap;
    const qreal left = square.center().x() - rowWidth / 2;
    const qreal bottom = square.center().y() + 0.94 * size / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The factors are 0.38, 0.66 and 0.94; at size 14 that makes heights of 5.32, 9.24 and
        // 13.16.
        const qreal height = (0.38 + 0.28 * i) * size;
        // Bars are strong from the left: medium passes 2, so bars 0 and 1 get 0.82 and bar 2 stays
        // faint at 0.2.
        painter.setBrush(withOpacity(color, i < strong ? 0.82 : 0.2));
        painter.drawRoundedRect(QRectF(left + i * (barWidth + gap), bottom - height, barWidth, height),
                                radius, radius);
    }
}

void dashes(QPainter &painter, const QRectF &square, const QColor &color)
{
    // Same widths and gaps as the bars, so both glyphs take the same room across. The corner
    // radius is half the dash height, which makes the ends round.
    const qreal size = square.width();
    const qreal dashWidth = 0.22 * size, gap = 0.1 * size, height = 0.12 * size;
    const qreal left = square.center().x() - (3 * dashWidth + 2 * gap) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < 3; ++i)
        painter.drawRoundedRect(
            QRectF(left + i * (dashWidth + gap), square.center().y() - height / 2, dashWidth, height),
            height / 2, height / 2);
}

} // namespace

PriorityIcon::PriorityIcon(PriorityLevel level, int size, QWidget *parent)
    : QWidget(parent)
    , m_level(level)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void PriorityIcon::setLevel(PriorityLevel level)
{
    // Setting the same level again costs no repaint.
    if (level == m_level)
        return;
    m_level = level;
    describe();
    update();
}

void PriorityIcon::setTint(std::optional<QColor> tint)
{
    // Passing `std::nullopt` brings back the default colours, which `paint()` picks at each
    // drawing.
    m_tint = std::move(tint);
    update();
}

QSize PriorityIcon::sizeHint() const
{
    return {m_size, m_size};
}

void PriorityIcon::describe()
{
    setAccessibleName(label(m_level));
    setToolTip(label(m_level));
}

void PriorityIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_level, m_tint);
}

void PriorityIcon::paint(QPainter &painter, const QRectF &rect, PriorityLevel level,
                         const std::optional<QColor> &tint)
{
    // A 20 by 14 rectangle gives a 14 by 14 square starting at x = 3, y = 0.
    const qreal size = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The painter may be the caller's, so the pen, brush, font and render hint changed by the
    // helpers are put back by `restore()`.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (level) {
    case PriorityLevel::urgent:
        urgentBadge(painter, square);
        break;
    case PriorityLevel::high:
    case PriorityLevel::medium:
    case PriorityLevel::low:
        // The palette is read at paint time, so untinted bars take the text colour in force at
        // each repaint.
        bars(painter, square, strongBars(level),
             tint.value_or(QGuiApplication::palette().color(QPalette::WindowText)));
        break;
    case PriorityLevel::none:
        dashes(painter, square, tint.value_or(Theme::neutral()));
        break;
    }
    painter.restore();
}

QString PriorityIcon::label(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::urgent:
        return QStringLiteral("Urgente");
    case PriorityLevel::high:
        return QStringLiteral("Haute");
    case PriorityLevel::medium:
        return QStringLiteral("Moyenne");
    case PriorityLevel::low:
        return QStringLiteral("Basse");
    case PriorityLevel::none:
        return QStringLiteral("Aucune priorité");
    }
    Q_UNREACHABLE();
}

QString PriorityIcon::menuImageKey(PriorityLevel level)
{
    return QStringLiteral("priority-%1").arg(toRaw(level));
}

QIcon PriorityIcon::menuImage(PriorityLevel level)
{
    // The neutral colour is passed as a tint because untinted bars would take the palette's text
    // colour. The cached picture depends on the level alone, as its key does.
    return MenuIconCache::icon(menuImageKey(level), [level] {
        return MenuImage::render([level](QPainter &painter, const QRectF &rect) {
            paint(painter, rect, level, Theme::neutral());
        });
    });
}
