/*
 * Animates widgets in and out through a graphics effect that redraws them at a progress between
 * gone and in place. The static functions find or create the widget's effect, and `run()` starts
 * its animation from the current progress. Each animation value triggers a redraw, and `settle()`
 * ends the move by hiding or deleting the widget, or by leaving it in place and removing the
 * effect. The effect therefore exists only around a move, and its presence tells the other
 * functions that one is under way.
 */
#include "views/components/Reveal.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// How far a widget travels as it comes and goes: a short move that reads as a slide, not a jump.
constexpr int revealTravel = 18;
// How small a growing widget starts.
constexpr qreal revealStartScale = 0.98;

// A still picture of a widget that has gone, drawn where it was while it fades away.
class RevealPicture : public QWidget
{
public:
    RevealPicture(const QPixmap &picture, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        // Clicks go through to whatever lies beneath the fading picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

Reveal::Reveal(QWidget *widget, Transition transition)
    : QGraphicsEffect(widget)
    , m_widget(widget)
    , m_transition(transition)
    , m_motion(new QVariantAnimation(this))
{
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    connect(m_motion, &QVariantAnimation::finished, this, &Reveal::settle);
}

Reveal *Reveal::of(const QWidget *widget)
{
    // Null both for a widget without an effect and for one carrying an effect of another class.
    return qobject_cast<Reveal *>(widget->graphicsEffect());
}

bool Reveal::isShown(const QWidget *widget)
{
    if (const Reveal *reveal = of(widget))
        return reveal->m_in;
    return !widget->isHidden();
}

qreal Reveal::progress(const QWidget *widget)
{
    if (const Reveal *reveal = of(widget))
        return reveal->m_progress;
    return widget->isHidden() ? 0.0 : 1.0;
}

void Reveal::setShown(QWidget *widget, bool shown, Motion::Spring spring, Transition transition)
{
    Reveal *reveal = of(widget);
    // A widget being disposed of is not skipped: asking to show it cancels the deletion, and
    // asking to hide it turns the deletion into a plain hide.
    if (reveal && !reveal->m_dispose && reveal->m_in == shown)
        return;
    // Without an effect the widget is at rest, and `isHidden()` differing from `shown` means it is
    // already as asked.
    if (!reveal && widget->isHidden() != shown)
        return;
    if (!Motion::isEnabled() || !widget->window()->isVisible()) {
        if (reveal) {
            // Ends any move under way; `setGraphicsEffect(nullptr)` then deletes the effect, so
            // `reveal` is not to be used after it.
            reveal->m_motion->stop();
            widget->setGraphicsEffect(nullptr);
        }
        widget->setVisible(shown);
        return;
    }
    if (!reveal) {
        // Another effect the widget carries would be replaced: such a widget animates on its own.
        if (widget->graphicsEffect()) {
            widget->setVisible(shown);
            return;
        }
        reveal = new Reveal(widget, transition);
        // A new move starts from the opposite end; an existing effect keeps its progress, so a
        // reversal does not jump.
        reveal->m_progress = shown ? 0.0 : 1.0;
        widget->setGraphicsEffect(reveal);
    }
    reveal->m_transition = transition;
    reveal->m_dispose = false;
    if (shown)
        widget->show();
    reveal->run(shown, false, spring);
}

void Reveal::dispose(QWidget *widget, Motion::Spring spring, Transition transition)
{
    Reveal *reveal = of(widget);
    // A widget with a foreign effect is deleted without a fade, since installing this one would
    // destroy the other. The deletion can thus happen before returning, and callers must not use
    // the widget afterwards.
    if (!Motion::isEnabled() || !widget->isVisible() || (!reveal && widget->graphicsEffect())) {
        delete widget;
        return;
    }
    if (!reveal) {
        reveal = new Reveal(widget, transition);
        reveal->m_progress = 1.0;
        widget->setGraphicsEffect(reveal);
    }
    reveal->m_transition = transition;
    reveal->run(false, true, spring);
}

void Reveal::leavePicture(QWidget *widget, Motion::Spring spring, Transition transition)
{
    QWidget *parent = widget->parentWidget();
    if (!Motion::isEnabled() || !parent || !widget->isVisible())
        return;
    // The picture is a sibling of the widget, so the same geometry puts it in the same spot.
    auto *picture = new RevealPicture(widget->grab(), parent);
    picture->setGeometry(widget->geometry());
    picture->stackUnder(widget);
    // Has to come before `dispose()`, which deletes an invisible widget without fading it.
    picture->show();
    dispose(picture, spring, transition);
}

void Reveal::run(bool in, bool dispose, Motion::Spring spring)
{
    m_in = in;
    m_dispose = dispose;
    m_motion->stop();
    // A widget leaving at progress 0.4 that is called back runs from 0.4 to 1.
    m_motion->setStartValue(m_progress);
    m_motion->setEndValue(in ? 1.0 : 0.0);
    Motion::start(m_motion, spring);
}

void Reveal::settle()
{
    QWidget *widget = m_widget;
    if (!widget)
        return;
    if (m_dispose) {
        // Deferred because this runs inside the animation's signal, and the animation is owned by
        // the widget's effect: deleting now would destroy the sender.
        widget->deleteLater();
        return;
    }
    if (!m_in)
        widget->hide();
    // The effect draws the widget off screen on every paint: it goes once the widget is at rest. Not from
    // inside its own animation's signal, which would delete the sender while it emits.
    QTimer::singleShot(0, widget, [widget, self = QPointer<Reveal>(this)] {
        // By the time the timer fires, the effect may have been replaced or a new move started;
        // then it must stay. The widget as context cancels the call if it is destroyed first.
        if (self && widget->graphicsEffect() == self &&
            self->m_motion->state() != QAbstractAnimation::Running)
            widget->setGraphicsEffect(nullptr);
    });
}

void Reveal::draw(QPainter *painter)
{
    // Both conditions count: an animation may pass 1 before it ends, while a widget at rest needs
    // no detour through a pixmap.
    if (m_progress >= 1.0 && m_motion->state() != QAbstractAnimation::Running) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // Opacity is kept within 0 to 1, while scale and shift use the raw progress and so follow a
    // spring beyond its end.
    const qreal shown = std::clamp(m_progress, 0.0, 1.0);
    painter->save();
    painter->setOpacity(painter->opacity() * shown);
    if (m_transition == Transition::growFromTop) {
        // Progress 0.5 gives a scale of 0.99. The two translations around the scaling hold the
        // middle of the top edge still.
        const qreal scale = revealStartScale + (1.0 - revealStartScale) * m_progress;
        const QRectF source = boundingRect();
        painter->translate(source.center().x(), source.top());
        painter->scale(scale, scale);
        painter->translate(-source.center().x(), -source.top());
    } else if (m_transition != Transition::fade) {
        // A widget lower than 18 pixels travels just its own height.
        const qreal travel = std::min<qreal>(revealTravel, m_widget ? m_widget->height() : revealTravel);
        // At progress 0.25 a tall widget is 0.75 * 18 = 13.5 away, rounded to 14: below its place
        // for `fromBottom`, above it for `fromTop`. Whole pixels avoid blurring the pixmap during
        // the slide.
        const qreal shift = (1.0 - m_progress) * travel * (m_transition == Transition::fromBottom ? 1 : -1);
        painter->translate(0, std::round(shift));
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
