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

double settleSeconds(double response, double zeta)
{
    const double omega = 2 * std::numbers::pi / response;
    if (zeta < 1.0)
        return std::log(1.0 / (settleTolerance * std::sqrt(1.0 - zeta * zeta))) / (zeta * omega);
    // The critically damped envelope has no closed-form inverse: halve the interval until it is found.
    double low = 0, high = 100 * response;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        if (envelope(omega, zeta, middle) > settleTolerance)
            low = middle;
        else
            high = middle;
    }
    return high;
}

double springAt(double response, double zeta, double progress)
{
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
qreal editCurve(qreal progress)
{
    return Motion::position(Motion::Spring::edit, progress);
}

qreal toastArrivalCurve(qreal progress)
{
    return Motion::position(Motion::Spring::toastArrival, progress);
}

qreal toastDepartureCurve(qreal progress)
{
    return Motion::position(Motion::Spring::toastDeparture, progress);
}

qreal paletteCurve(qreal progress)
{
    return Motion::position(Motion::Spring::palette, progress);
}

qreal selectionBarCurve(qreal progress)
{
    return Motion::position(Motion::Spring::selectionBar, progress);
}

qreal dropTargetCurve(qreal progress)
{
    return Motion::position(Motion::Spring::dropTarget, progress);
}

qreal cardHoverCurve(qreal progress)
{
    return Motion::position(Motion::Spring::cardHover, progress);
}

qreal updateBadgeCurve(qreal progress)
{
    return Motion::position(Motion::Spring::updateBadge, progress);
}

} // namespace

double Motion::response(Spring spring)
{
    switch (spring) {
    case Spring::edit:
    case Spring::toastArrival:
    case Spring::toastDeparture:
    case Spring::updateBadge:
        return 0.5;
    case Spring::palette:
        return 0.22;
    case Spring::selectionBar:
        return 0.35;
    case Spring::dropTarget:
        return 0.18;
    case Spring::cardHover:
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
    QEasingCurve curve;
    switch (spring) {
    case Spring::edit:
        curve.setCustomType(editCurve);
        break;
    case Spring::toastArrival:
        curve.setCustomType(toastArrivalCurve);
        break;
    case Spring::toastDeparture:
        curve.setCustomType(toastDepartureCurve);
        break;
    case Spring::palette:
        curve.setCustomType(paletteCurve);
        break;
    case Spring::selectionBar:
        curve.setCustomType(selectionBarCurve);
        break;
    case Spring::dropTarget:
        curve.setCustomType(dropTargetCurve);
        break;
    case Spring::cardHover:
        curve.setCustomType(cardHoverCurve);
        break;
    case Spring::updateBadge:
        curve.setCustomType(updateBadgeCurve);
        break;
    }
    return curve;
}

double Motion::position(Spring spring, double progress)
{
    return springAt(response(spring), damping(spring), progress);
}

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
