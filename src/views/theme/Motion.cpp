/*
 * Computes damped spring motion and hands it to Qt animations as an easing curve. Each spring's
 * response and damping give the time it needs to settle; that time becomes the animation's
 * duration, and the curve maps the share of it that has passed to a position. Duration and curve
 * must come from the same pair of values, or the motion would be cut short or end in a pause. A
 * process-wide flag, read as an animation starts, decides whether it plays or jumps to its end.
 */
#include "views/theme/Motion.h"

#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr double settleTolerance = 0.001;

bool &enabledFlag()
{
    static bool enabled = true;
    return enabled;
}

// Displacement envelope of a released spring: how far from rest it can still be after t seconds.
double envelope(double omega, double zeta, double t)
{
    if (zeta >= 1.0)
        return std::exp(-omega * t) * (1.0 + omega * t);
    return std::exp(-zeta * omega * t) / std::sqrt(1.0 - zeta * zeta);
}

// Time at which the envelope falls to the tolerance. Below a damping of 1 the envelope is solved
// for t: a response of 0.5 and a damping of 0.85 give about 0.707 seconds, so 707 ms. From 1
// upward the spring is treated as critically damped.
double settleSeconds(double response, double zeta)
{
    const double omega = 2 * std::numbers::pi / response;
    if (zeta < 1.0)
        return std::log(1.0 / (settleTolerance * std::sqrt(1.0 - zeta * zeta))) / (zeta * omega);
    // The critically damped envelope has no closed-form inverse: halve the interval until it is found.
    double low = 0, high = 100 * response;
    // The envelope keeps falling, so low stays above the tolerance and high at or below it. Sixty
    // halvings shrink the interval to the limit of a double's precision, and returning high keeps
    // the result on the settled side.
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        if (envelope(omega, zeta, middle) > settleTolerance)
            low = middle;
        else
            high = middle;
    }
    return high;
}

// Below a damping of 1 the position passes 1 before coming back: by about 4.6 % at 0.7 and 0.6 %
// at 0.85. Animated values must therefore bear a slight overshoot.
double springAt(double response, double zeta, double progress)
{
    // The formula can still be up to a thousandth off at the settling time, so the end is pinned
    // to land exactly on the target.
    if (progress >= 1.0)
        return 1.0;
    if (progress <= 0.0)
        return 0.0;
    const double omega = 2 * std::numbers::pi / response;
    const double t = progress * settleSeconds(response, zeta);
    if (zeta >= 1.0)
        return 1.0 - std::exp(-omega * t) * (1.0 + omega * t);
    const double damped = omega * std::sqrt(1.0 - zeta * zeta);
    return 1.0 - std::exp(-zeta * omega * t) *
                     (std::cos(damped * t) + (zeta * omega / damped) * std::sin(damped * t));
}

// Easing curves take a plain function pointer, so each spring has its own.
template<Motion::Spring spring>
qreal springCurve(qreal progress)
{
    return Motion::position(spring, progress);
}

} // namespace

double Motion::response(Spring spring)
{
    switch (spring) {
    case Spring::edit:
    case Spring::toastArrival:
    case Spring::toastDeparture:
    case Spring::updateBadge:
    case Spring::activity:
    case Spring::composerMode:
    case Spring::groupCollapse:
    case Spring::filterBar:
    case Spring::recapHeader:
    case Spring::signInError:
        return 0.5;
    case Spring::palette:
        return 0.22;
    case Spring::selectionBar:
        return 0.35;
    case Spring::dropTarget:
    case Spring::mentionPopup:
    case Spring::scrollToFocus:
        return 0.18;
    case Spring::cardHover:
    case Spring::dropOverlay:
        return 0.15;
    }
    Q_UNREACHABLE();
}

double Motion::damping(Spring spring)
{
    switch (spring) {
    case Spring::edit:
    case Spring::palette:
    case Spring::dropTarget:
    case Spring::cardHover:
    case Spring::updateBadge:
    case Spring::dropOverlay:
    case Spring::activity:
    case Spring::composerMode:
    case Spring::mentionPopup:
    case Spring::groupCollapse:
    case Spring::filterBar:
    case Spring::scrollToFocus:
    case Spring::recapHeader:
    case Spring::signInError:
        return 0.85;
    case Spring::toastArrival:
    case Spring::selectionBar:
        return 0.7;
    case Spring::toastDeparture:
        return 1.0;
    }
    Q_UNREACHABLE();
}

int Motion::duration(Spring spring)
{
    return static_cast<int>(std::lround(settleSeconds(response(spring), damping(spring)) * 1000));
}

QEasingCurve Motion::easing(Spring spring)
{
    // A spring left out of the list below would keep the default linear curve.
    QEasingCurve curve;
    switch (spring) {
#define KX_SPRING_CURVE(name)                                                                                \
    case Spring::name:                                                                                       \
        curve.setCustomType(springCurve<Spring::name>);                                                      \
        break;
        KX_SPRING_CURVE(edit)
        KX_SPRING_CURVE(toastArrival)
        KX_SPRING_CURVE(toastDeparture)
        KX_SPRING_CURVE(palette)
        KX_SPRING_CURVE(selectionBar)
        KX_SPRING_CURVE(dropTarget)
        KX_SPRING_CURVE(cardHover)
        KX_SPRING_CURVE(updateBadge)
        KX_SPRING_CURVE(dropOverlay)
        KX_SPRING_CURVE(activity)
        KX_SPRING_CURVE(composerMode)
        KX_SPRING_CURVE(mentionPopup)
        KX_SPRING_CURVE(groupCollapse)
        KX_SPRING_CURVE(filterBar)
        KX_SPRING_CURVE(scrollToFocus)
        KX_SPRING_CURVE(recapHeader)
        KX_SPRING_CURVE(signInError)
#undef KX_SPRING_CURVE
    }
    return curve;
}

double Motion::position(Spring spring, double progress)
{
    return springAt(response(spring), damping(spring), progress);
}

// Connect to the animation before calling: with motion off, its last value and its end are
// signalled before this returns.
void Motion::start(QVariantAnimation *animation, Spring spring, QAbstractAnimation::DeletionPolicy policy)
{
    animation->setDuration(duration(spring));
    animation->setEasingCurve(easing(spring));
    animation->start(policy);
    // Reaching the end while running stops the animation, which emits its last value and `finished` now.
    if (!isEnabled())
        animation->setCurrentTime(animation->totalDuration());
}

bool Motion::isEnabled()
{
    return enabledFlag();
}

void Motion::setEnabled(bool enabled)
{
    enabledFlag() = enabled;
}
