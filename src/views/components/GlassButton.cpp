/*
 * Paints a capsule-shaped push button in one of three looks, with an icon, a text or a spinner
 * inside. paintEvent() works in layers: the capsule, the focus ring, then the spinner, a lone
 * icon, or icon and text. The setters change the state it reads and ask for a repaint. widthFor()
 * and paintEvent() measure the content with the same font, icon size and gap, so a change to one
 * needs the same change in the other.
 */
#include "views/components/GlassButton.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int iconTextGap = 6;
constexpr int spinnerDiameter = 16;

} // namespace

GlassButton::GlassButton(const QString &text, Look look, ControlSize size, QWidget *parent)
    : QPushButton(text, parent)
    , m_look(look)
    , m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves; paintEvent() reads
    // underMouse() and would otherwise show a stale hover.
    setAttribute(Qt::WA_Hover);
    QFont font = this->font();
    font.setPixelSize(size == ControlSize::large ? 14 : size == ControlSize::small ? 12 : 13);
    setFont(font);
    setIconSize(size == ControlSize::small ? QSize(12, 12) : QSize(16, 16));
    m_spinner.setInterval(50);
    QObject::connect(&m_spinner, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms: twelve ticks, or 600 ms, make a full turn.
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        update();
    });
}

// Changes the drawing alone: the button keeps its size, and clicks still arrive unless it is
// disabled as well.
void GlassButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        m_spinner.start();
    else
        m_spinner.stop();
    update();
}

int GlassButton::controlHeight() const
{
    switch (m_size) {
    case ControlSize::small:
        return 24;
    case ControlSize::regular:
        return 30;
    case ControlSize::large:
        return 44;
    }
    return 30;
}

void GlassButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // The width hint depends on m_compact, so the layout has to ask again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

int GlassButton::widthFor(bool compact) const
{
    // Compact without an icon has nothing to show but its text, so it keeps the full width.
    if (compact && !icon().isNull())
        return controlHeight();
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!icon().isNull())
        width += iconSize().width() + iconTextGap;
    // The control's height is added as padding, half of it at each end for the round caps: a text
    // 50 wide with a 16 icon at regular size gives 50 + 22 + 30 = 102.
    return width + controlHeight();
}

QSize GlassButton::sizeHint() const
{
    return QSize(widthFor(m_compact), controlHeight());
}

QSize GlassButton::minimumSizeHint() const
{
    return sizeHint();
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the 1 wide edge, centred on the path, inside the widget and on
    // whole pixels.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);

    // Applies to everything painted below, so label, icon and spinner fade along with the capsule.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool pressed = isDown();
    const bool hovered = underMouse() && isEnabled();
    QColor label;
    if (m_look == Look::prominent) {
        QColor fill = Theme::accent();
        if (pressed)
            fill = fill.darker(115);
        else if (hovered)
            fill = fill.lighter(108);
        painter.fillPath(capsule, fill);
        label = Qt::white;
    } else if (m_look == Look::floating) {
        label = palette().color(QPalette::WindowText);
        GlassPainter::Look look;
        look.material = GlassPainter::Material::floating;
        look.state = GlassPainter::stateOf(pressed, hovered);
        GlassPainter::paint(painter, capsule, palette(), look);
    } else {
        label = palette().color(QPalette::WindowText);
        QColor fill = label;
        fill.setAlphaF(pressed ? 0.16f : hovered ? 0.12f : 0.08f);
        painter.fillPath(capsule, fill);
        QColor edge = label;
        edge.setAlphaF(0.12f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(capsule);
    }
    // After the capsule, whose fill would cover the ring, and before the early returns, so a busy
    // or compact button shows it too.
    FocusRing::paintIfShown(painter, *this, capsule, m_look == Look::prominent);

    if (m_busy) {
        // Inset by 1 on each side: the 2 wide pen brings the 14 wide circle back to the full 16.
        const QRectF spinner(rect().center().x() - spinnerDiameter / 2.0 + 1,
                             rect().center().y() - spinnerDiameter / 2.0 + 1, spinnerDiameter - 2,
                             spinnerDiameter - 2);
        QColor track = label;
        track.setAlphaF(0.25f);
        painter.setPen(QPen(track, 2));
        painter.drawEllipse(spinner);
        painter.setPen(QPen(label, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise, so the negated angle makes
        // the 100 degree arc run clockwise.
        painter.drawArc(spinner, -m_spinnerAngle * 16, 100 * 16);
        return;
    }

    const bool hasIcon = !icon().isNull();
    if (m_compact && hasIcon) {
        icon().paint(&painter,
                     QRect(QPoint((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2),
                           iconSize()));
        return;
    }
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = textWidth + (hasIcon ? iconSize().width() + iconTextGap : 0);
    // Content wider than the button makes x negative, and it is then cut at both ends rather than
    // shortened.
    int x = (width() - contentWidth) / 2;
    if (hasIcon) {
        const QRect iconRect(QPoint(x, (height() - iconSize().height()) / 2), iconSize());
        icon().paint(&painter, iconRect);
        x += iconSize().width() + iconTextGap;
    }
    painter.setPen(label);
    painter.drawText(QRect(x, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}
