/*
 * Checks spring-based motion at three levels: the literal response and damping of the named
 * springs, the shape of the curves computed from them, and the effect on a real QVariantAnimation.
 * Rows of the data functions feed the curve tests, which sample progress from 0 to 1 without
 * running an event loop. The last two tests hand an animation to Motion::start, once with motion
 * off and once with it on. The on/off switch is shared by the whole process, so it is set back to
 * on after each test.
 */
#include "views/theme/Motion.h"

#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

// Lets a Spring travel inside a QVariant, which is how addColumn stores it and QFETCH gets it
// back. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Motion::Spring)

class MotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test row, failed ones included. Without it,
    // motionOff_jumpsToTheEndAtOnce would leave motion off and the animation of the next test
    // would never be seen running.
    void cleanup() { Motion::setEnabled(true); }

    void springs_data()
    {
        QTest::addColumn<Motion::Spring>("spring");
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("edit") << Motion::Spring::edit << 0.5 << 0.85;
        QTest::newRow("toast arrival") << Motion::Spring::toastArrival << 0.5 << 0.7;
        QTest::newRow("toast departure") << Motion::Spring::toastDeparture << 0.5 << 1.0;
        QTest::newRow("palette") << Motion::Spring::palette << 0.22 << 0.85;
        QTest::newRow("drop overlay") << Motion::Spring::dropOverlay << 0.15 << 0.85;
        QTest::newRow("activity") << Motion::Spring::activity << 0.5 << 0.85;
        QTest::newRow("composer mode") << Motion::Spring::composerMode << 0.5 << 0.85;
        QTest::newRow("mention popup") << Motion::Spring::mentionPopup << 0.18 << 0.85;
        QTest::newRow("group collapse") << Motion::Spring::groupCollapse << 0.5 << 0.85;
        QTest::newRow("filter bar") << Motion::Spring::filterBar << 0.5 << 0.85;
        QTest::newRow("scroll to focus") << Motion::Spring::scrollToFocus << 0.18 << 0.85;
        QTest::newRow("recap header") << Motion::Spring::recapHeader << 0.5 << 0.85;
        QTest::newRow("sign-in error") << Motion::Spring::signInError << 0.5 << 0.85;
    }
    void springs()
    {
        QFETCH(Motion::Spring, spring);
        QFETCH(double, response);
        QFETCH(double, damping);
        QCOMPARE(Motion::response(spring), response);
        QCOMPARE(Motion::damping(spring), damping);
        // Settled: a spring of this response needs longer than its response, and less than twice.
        const int duration = Motion::duration(spring);
        // The response is in seconds and the duration in milliseconds, hence the factors: a
        // response of 0.5 must give more than 500 and less than 1000, one of 0.15 more than 150
        // and less than 300.
        QVERIFY(duration > response * 1000 && duration < response * 2000);
        const QEasingCurve curve = Motion::easing(spring);
        // The tolerance of QCOMPARE for doubles is relative, so against 0.0 it leaves practically
        // none: the curve must start exactly at its origin.
        QCOMPARE(curve.valueForProgress(0), 0.0);
        QCOMPARE(curve.valueForProgress(1), 1.0);
        // A spring starts from rest, then covers most of its travel early: well over half of it within the
        // first quarter of its time, nearly all of it by half-way.
        QVERIFY(curve.valueForProgress(0.02) < 0.05);
        QVERIFY(curve.valueForProgress(0.25) > 0.6);
        QVERIFY(curve.valueForProgress(0.5) > 0.9);
        // Just before the end it is within a thousandth of rest.
        QVERIFY(qAbs(curve.valueForProgress(0.999) - 1.0) < 0.0011);
    }

    void underdampedSprings_overshoot_data()
    {
        QTest::addColumn<Motion::Spring>("spring");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("bouncy toast") << Motion::Spring::toastArrival << true;
        QTest::newRow("critically damped") << Motion::Spring::toastDeparture << false;
    }
    void underdampedSprings_overshoot()
    {
        QFETCH(Motion::Spring, spring);
        QFETCH(bool, overshoots);
        double highest = 0, previous = 0;
        bool monotonic = true;
        // Dividing an integer step gives 1001 samples with both ends included and no accumulated
        // rounding error.
        for (int step = 0; step <= 1000; ++step) {
            const double value = Motion::position(spring, step / 1000.0);
            highest = std::max(highest, value);
            // The slack of 1e-12 absorbs rounding noise where the curve has flattened out near its
            // target.
            monotonic = monotonic && value >= previous - 1e-12;
            previous = value;
        }
        // An ideal spring with damping 0.7 peaks about 4.6 % past its target, well clear of this 1
        // % margin; with damping 1.0 it does not pass the target.
        QCOMPARE(highest > 1.01, overshoots);
        QCOMPARE(monotonic, !overshoots);
    }

    void motionOff_jumpsToTheEndAtOnce()
    {
        Motion::setEnabled(false);
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(100.0);
        // Both spies are attached before the start, because the signals checked below are emitted
        // while start() is still running.
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        QSignalSpy values(&animation, &QVariantAnimation::valueChanged);
        Motion::start(&animation, Motion::Spring::edit);
        // No event loop turns between the start and this line, so a count of 1 proves that the
        // animation finished inside the call.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(values.last().first().toDouble(), 100.0);
        QCOMPARE(animation.state(), QAbstractAnimation::Stopped);
    }

    void motionOn_runsOverTheSpringsDuration()
    {
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(100.0);
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        Motion::start(&animation, Motion::Spring::palette);
        QCOMPARE(animation.duration(), Motion::duration(Motion::Spring::palette));
        QCOMPARE(animation.state(), QAbstractAnimation::Running);
        QCOMPARE(finished.count(), 0);
        // The limit is generous: palette has a response of 0.22 s, and springs() holds its
        // duration below 440 ms.
        QVERIFY(finished.wait(2000));
        QCOMPARE(animation.currentValue().toDouble(), 100.0);
    }
};

// The running animation needs an event loop for its timer but no window system, so a core
// application is enough.
QTEST_GUILESS_MAIN(MotionTest)
#include "tst_motion.moc"
