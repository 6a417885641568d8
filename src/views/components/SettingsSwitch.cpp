/*
 * Paints a switch over QAbstractButton, which keeps the checked state and handles clicks and keys
 * on the switch itself. A label given to labelWith() has its mouse events filtered here, and a
 * completed left click on it becomes click(), so it emits the same signals as a click on the
 * track.
 */
#include "views/components/SettingsSwitch.h"

#include "views/components/FocusRing.h"
#include "views/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSize trackSize{34, 20};
constexpr qreal knobMargin = 2;

} // namespace

SettingsSwitch::SettingsSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SettingsSwitch::labelWith(QWidget *label)
{
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
}

bool SettingsSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return QAbstractButton::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return QAbstractButton::eventFilter(watched, event);
    // A release outside the text (the press dragged away) flips nothing, as with a button.
    const auto *label = static_cast<QWidget *>(watched);
    // The position is in the label's own coordinates, hence the test against its rect().
    if (event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        label->rect().contains(mouse->position().toPoint()))
        click();
    // Left presses and releases stop here, even when the switch is disabled, and do not reach the
    // label's own handlers.
    return true;
}

QSize SettingsSwitch::sizeHint() const
{
    // Two pixels more on each side than the track, which leaves room for the focus ring drawn
    // around it when off.
    return trackSize + QSize(4, 4);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0),
                       QSizeF(trackSize));
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? Theme::accent() : Theme::primary(palette(), 0.16);
    // Halves whatever opacity the fill has, so on and off still differ when disabled: the off fill
    // goes from 0.16 to 0.08.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 2 * knobMargin;
    // In a widget of 38 by 24 the track spans x = 2 to 36 and the knob is 16 wide: it stands at 4
    // when off and at 36 - 2 - 16 = 18 when on.
    const qreal x = isChecked() ? track.right() - knobMargin - knob : track.left() + knobMargin;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + knobMargin, knob, knob));
    // On, the track is filled with the accent: the ring is drawn white inside it, as on every control
    // filled with the accent.
    const QRectF around = isChecked() ? track : track.adjusted(-1, -1, 1, 1);
    QPainterPath ring;
    ring.addRoundedRect(around, around.height() / 2, around.height() / 2);
    FocusRing::paintIfShown(painter, *this, ring, isChecked());
}
