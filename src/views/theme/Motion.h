#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>

class QVariantAnimation;

// The springs views animate with, each given by its response (seconds) and damping fraction, drawn as an
// easing curve over the time the spring takes to settle. A global switch turns motion off (tests): then an
// animation jumps to its end at once.
class Motion
{
public:
    enum class Spring
    {
        // Optimistic field edits, attachment deletions and their rollbacks.
        edit,
        // A toast arriving.
        toastArrival,
        // A toast leaving or dismissed.
        toastDeparture,
        // The command palette opening and closing.
        palette,
        // The selection bar rising over the list and sinking away.
        selectionBar,
        // A board column lighting up under a drag and going out again.
        dropTarget,
        // A board card rising under the pointer and settling back.
        cardHover,
        // The sidebar's update card arriving, changing with the updater's state and leaving.
        updateBadge,
        // The issue detail's drop overlay fading in under a drag of files and out again.
        dropOverlay,
        // The activity's bubbles, creation line and empty text coming and going with new comments or a
        // change of filter.
        activity,
        // The comment composer's frame changing its tint between reply and internal note.
        composerMode,
        // The mention suggestions rising over the composer and sinking away.
        mentionPopup,
        // A group's rows opening under its header or folding away, and its chevron turning.
        groupCollapse,
        // The active-filter bar sliding down under the toolbar or back up, the list moving with it.
        filterBar,
        // The list scrolling just enough to show the focused row.
        scrollToFocus,
        // The activity recap's header following its counts.
        recapHeader,
        // The sign-in form's error appearing and fading away.
        signInError,
    };

    static double response(Spring spring);
    static double damping(Spring spring);
    // Milliseconds until the spring has settled within a thousandth of its travel.
    static int duration(Spring spring);
    static QEasingCurve easing(Spring spring);
    // The spring's position, 0 at the start and 1 once settled, at a share of its duration.
    static double position(Spring spring, double progress);

    // Gives the animation the spring's duration and easing and starts it; with motion off it runs to its
    // end value (and finishes) before returning.
    static void start(QVariantAnimation *animation, Spring spring,
                      QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

    static bool isEnabled();
    static void setEnabled(bool enabled);
};
