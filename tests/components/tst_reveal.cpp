/*
 * Drives widgets through their arrivals and departures and compares two things at each step: the
 * logical state, which must change within the call, and the drawn state, which follows the spring.
 * Checks made straight after a call catch the start of a movement, and the QTRY ones wait for its
 * end. Motion is a switch shared by all the tests, so it is turned on again around each one.
 */
#include "views/components/FoldingBox.h"
#include "views/components/Reveal.h"
#include "views/theme/Motion.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

// Widgets that come and go with a spring: the state changes at once, only the drawing follows, and with
// motion off there is nothing to wait for.
class RevealTest : public QObject
{
    Q_OBJECT

    struct Window
    {
        // The window is declared before the layout because the layout's initializer takes its
        // address. The label gets its parent when it is added to the layout, so the window deletes
        // both.
        QWidget window;
        QVBoxLayout *layout = new QVBoxLayout(&window);
        QLabel *label = new QLabel(QStringLiteral("Bonjour"));

        Window()
        {
            window.resize(300, 200);
            layout->addWidget(label);
            // The stretch takes up the spare height and keeps the label at the top, so the label
            // moves only when something is inserted above it.
            layout->addStretch(1);
        }
        bool show()
        {
            window.show();
            return QTest::qWaitForWindowExposed(&window);
        }
    };

private Q_SLOTS:
    void init() { Motion::setEnabled(true); }
    // Runs after a failed check too, so a test that turned motion off cannot leave it off for the
    // next.
    void cleanup() { Motion::setEnabled(true); }

    void motionOff_jumpsWithoutAnEffect_data()
    {
        QTest::addColumn<bool>("motion");
        QTest::addColumn<bool>("shown");
        QTest::newRow("motion off") << false << true;
        // A window not on screen has nothing to animate either.
        QTest::newRow("window not shown") << true << false;
    }
    void motionOff_jumpsWithoutAnEffect()
    {
        QFETCH(bool, motion);
        QFETCH(bool, shown);
        Motion::setEnabled(motion);
        Window window;
        if (shown)
            QVERIFY(window.show());
        Reveal::setShown(window.label, false, Motion::Spring::activity);
        // isHidden() reads the widget's own flag. isVisible() would be false in any case in the
        // row whose window is never shown.
        QVERIFY(window.label->isHidden());
        QVERIFY(!Reveal::isShown(window.label));
        QVERIFY(!window.label->graphicsEffect());
        Reveal::setShown(window.label, true, Motion::Spring::activity);
        QVERIFY(!window.label->isHidden());
        QCOMPARE(Reveal::progress(window.label), 1.0);
        QVERIFY(!window.label->graphicsEffect());

        // The deletion must have happened by the time dispose() returns, with no event loop in
        // between; window.label dangles from then on.
        QPointer<QLabel> disposed(window.label);
        Reveal::dispose(window.label, Motion::Spring::activity);
        QVERIFY(disposed.isNull());
    }

    void leaving_staysDrawnUntilFadedThenHides()
    {
        Window window;
        QVERIFY(window.show());
        Reveal::setShown(window.label, false, Motion::Spring::activity, Reveal::Transition::fromBottom);
        // Gone as far as anyone asks, still drawn while it fades.
        QVERIFY(!Reveal::isShown(window.label));
        QVERIFY(window.label->isVisible());
        QVERIFY(window.label->graphicsEffect());
        QTRY_VERIFY(window.label->isHidden());
        QCOMPARE(Reveal::progress(window.label), 0.0);
        // At rest, the effect and its off-screen pass go.
        QTRY_VERIFY(!window.label->graphicsEffect());

        // Coming back is the mirror case: the label is visible at once but its progress starts
        // below 1, and the effect goes again once it rests.
        Reveal::setShown(window.label, true, Motion::Spring::activity);
        QVERIFY(Reveal::isShown(window.label));
        QVERIFY(window.label->isVisible());
        QVERIFY(Reveal::progress(window.label) < 1.0);
        QTRY_COMPARE(Reveal::progress(window.label), 1.0);
        QTRY_VERIFY(!window.label->graphicsEffect());
        QVERIFY(window.label->isVisible());
    }

    void reversal_startsFromWhereItIsDrawn()
    {
        Window window;
        QVERIFY(window.show());
        Reveal::setShown(window.label, false, Motion::Spring::activity);
        // Lets the departure get under way, so that the reversal starts from a point between the
        // two ends.
        QTRY_VERIFY(Reveal::progress(window.label) < 0.9);
        const qreal reached = Reveal::progress(window.label);
        // Rules out a departure that had already finished, which would make the comparison below
        // hold for any value.
        QVERIFY(reached > 0.0);
        Reveal::setShown(window.label, true, Motion::Spring::activity);
        // No jump back to nothing: the way back in starts where the way out stopped.
        QVERIFY(Reveal::progress(window.label) >= reached - 1e-9);
        QVERIFY(Reveal::isShown(window.label));
        QTRY_COMPARE(Reveal::progress(window.label), 1.0);
        // The hide of the overtaken departure never comes.
        QTest::qWait(Motion::duration(Motion::Spring::activity));
        QVERIFY(window.label->isVisible());
    }

    void dispose_deletesOnceFaded()
    {
        Window window;
        QVERIFY(window.show());
        QPointer<QLabel> label(window.label);
        Reveal::dispose(label, Motion::Spring::activity);
        // With motion on, the label outlives the call and stays visible while it fades; the
        // guarded pointer turns null when it is deleted.
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QTRY_VERIFY(label.isNull());
    }

    void leavePicture_takesNoInputAndGoes()
    {
        Window window;
        QVERIFY(window.show());
        auto *field = new QLabel(QStringLiteral("Palette"), &window.window);
        field->setGeometry(10, 10, 120, 30);
        field->show();
        Reveal::leavePicture(field, Motion::Spring::palette, Reveal::Transition::growFromTop);
        // The picture is a widget of its own, so the field can be deleted at once and the
        // departure still be drawn.
        delete field;
        // Looks at the window's direct child widgets except the label. With the field deleted,
        // only the picture can be left.
        const auto pictures = [&window] {
            QList<QWidget *> found;
            for (QWidget *child : window.window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child != window.label)
                    found.append(child);
            }
            return found;
        };
        QCOMPARE(pictures().size(), 1);
        QWidget *picture = pictures().first();
        QCOMPARE(picture->geometry(), QRect(10, 10, 120, 30));
        // Clicks pass through to what lies beneath, and the picture cannot take the focus while it
        // fades.
        QVERIFY(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
        QTRY_VERIFY(pictures().isEmpty());
    }

    void foldingBox_opensAtOnceAndPushesWhatLiesBelow()
    {
        Window window;
        auto *content = new QLabel(QStringLiteral("Filtres"));
        content->setFixedHeight(30);
        auto *box = new FoldingBox(content, Motion::Spring::filterBar);
        window.layout->insertWidget(0, box);
        QVERIFY(window.show());
        // Read while the box is closed: a hidden widget takes neither height nor spacing in the
        // layout.
        const int restingTop = window.label->y();

        box->setOpen(true);
        QVERIFY(box->isOpen());
        QVERIFY(box->isVisible());
        QVERIFY(box->openness() < 1.0);
        QTRY_COMPARE(box->openness(), 1.0);
        // The label moves down by the content's 30 pixels plus one layout gap; with a spacing of 6
        // that would be 36. The wait is needed because the layout moves its widgets on a later
        // event.
        QTRY_COMPARE(window.label->y(), restingTop + 30 + window.layout->spacing());
        QCOMPARE(content->geometry(), QRect(0, 0, box->width(), 30));

        box->setOpen(false);
        // Closing has the same split as opening: the box counts as closed at once but stays
        // visible until it has folded.
        QVERIFY(!box->isOpen());
        QVERIFY(box->isVisible());
        QTRY_VERIFY(box->isHidden());
        QTRY_COMPARE(window.label->y(), restingTop);
    }

    void foldingBox_motionOff_jumps()
    {
        Motion::setEnabled(false);
        Window window;
        auto *content = new QLabel(QStringLiteral("Filtres"));
        content->setFixedHeight(30);
        auto *box = new FoldingBox(content, Motion::Spring::filterBar);
        window.layout->insertWidget(0, box);
        QVERIFY(window.show());
        box->setOpen(true);
        QCOMPARE(box->openness(), 1.0);
        // The size hint follows within the call, 30 when open and 0 when closed, so it can be
        // checked without waiting for the layout to run.
        QCOMPARE(box->sizeHint().height(), 30);
        QVERIFY(box->isVisible());
        box->setOpen(false);
        QVERIFY(box->isHidden());
        QCOMPARE(box->sizeHint().height(), 0);
    }
};

QTEST_MAIN(RevealTest)
#include "tst_reveal.moc"
