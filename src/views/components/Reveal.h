#pragma once

#include "views/theme/Motion.h"

#include <QGraphicsEffect>
#include <QPointer>

class QVariantAnimation;

// Brings a widget in, or takes it out, with a fade: alone, with a short move from one of its edges or with a
// slight growth from its top edge. The widget's
// place in its layout changes at once (it is shown before it fades in; it keeps its place until it has
// faded out, then it is hidden or deleted): only the drawing follows the spring, through an effect that
// exists while the widget moves. With motion off, or in a window not on screen, everything happens at once
// and no effect is made.
class Reveal : public QGraphicsEffect
{
    Q_OBJECT

public:
    enum class Transition
    {
        // Rising from below, sinking back.
        fromBottom,
        // Dropping from above, going back up.
        fromTop,
        // Growing from just under its size, anchored at its top edge.
        growFromTop,
        // Fading where it stands.
        fade,
    };

    // Shows the widget and fades it in, or fades it out and hides it; nothing happens when it already is,
    // or is going, where it is asked to be. A reversal starts from where the widget is drawn now.
    static void setShown(QWidget *widget, bool shown, Motion::Spring spring,
                         Transition transition = Transition::fromBottom);
    // Fades the widget out, then deletes it.
    static void dispose(QWidget *widget, Motion::Spring spring,
                        Transition transition = Transition::fromBottom);
    // Leaves a picture of the widget where it is, which fades out and goes; the caller then hides or deletes
    // the widget itself at once, so that nothing it did (the keyboard focus, clicks) outlives it.
    static void leavePicture(QWidget *widget, Motion::Spring spring, Transition transition);
    // Whether the widget is shown or on its way in: false once asked to leave, though it is still drawn.
    static bool isShown(const QWidget *widget);
    // How far the widget is drawn in, 0 (gone) to 1 (in place); 1 for a shown widget that is not moving.
    static qreal progress(const QWidget *widget);

protected:
    void draw(QPainter *painter) override;

private:
    Reveal(QWidget *widget, Transition transition);
    static Reveal *of(const QWidget *widget);
    void run(bool in, bool dispose, Motion::Spring spring);
    void settle();

    QPointer<QWidget> m_widget;
    Transition m_transition;
    QVariantAnimation *m_motion;
    qreal m_progress = 0;
    bool m_in = true;
    bool m_dispose = false;
};
