/*
 * Checks the sign-in screen in two layers. MeshBackground's static functions are fed chosen times
 * and sizes and judged by their numbers and pixels, without a window; then a whole OnboardingView
 * is shown and its geometry, focus and demo button are examined. Layout checks first bring child
 * positions into the view's coordinates, since nested widgets each count from their own parent.
 * Each test has its own harness and store, and its view is a local object, gone before cleanup
 * releases the store it refers to.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/components/ScreenFit.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassCard.h"
#include "views/onboarding/GlassField.h"
#include "views/onboarding/MeshBackground.h"
#include "views/onboarding/OnboardingView.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Read back after a press of the demo button to see that the choice was stored. It has to match
// the key the store writes.
const QString demoModeKey = QStringLiteral("demoMode");

} // namespace

class OnboardingViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    // Released before the harness, which supplies its backends and defaults.
    std::unique_ptr<AppStore> m_store;

private Q_SLOTS:
    // Test mode applies to the whole process, so it is set once, ahead of the first init.
    void initTestCase()
    {
        // The sign-in screen reads the user's own preferences: never the real ones.
        QStandardPaths::setTestModeEnabled(true);
    }

    // A new harness also starts its counts of backends made at zero, which the demo tests compare
    // with exact numbers.
    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_store = m_harness->makeStore();
    }

    void cleanup()
    {
        m_store.reset();
        m_harness.reset();
    }

    // The bounds follow from the formulas checked in theMeshFollowsItsFormulas: 0.5 ± 0.18 gives
    // 0.32 to 0.68 for the centre's x, 0.5 ± 0.14 gives 0.36 to 0.64 for its y, and 0.5 ± 0.12
    // gives 0.38 to 0.62 for the bottom point's x. A changed amplitude means changing both tests.
    void theMovingPointsStayInTheirBounds_theOthersStayPut()
    {
        const MeshFrame start = MeshBackground::meshAt(0);
        // A sweep over more than the slowest period, then around today's clock, where t is large.
        QList<double> times;
        // The slowest term, 0.3 t, takes 2π / 0.3, about 21 seconds, for one turn, so this range
        // holds more than nine of them.
        for (double t = 0; t < 200; t += 0.0333)
            times.append(t);
        const double now = MeshBackground::secondsSinceReferenceDate(QDateTime::currentDateTimeUtc());
        for (double t = now; t < now + 60; t += 0.37)
            times.append(t);
        // The extremes start on the wrong sides on purpose, so the first sample replaces both.
        double lowestX = 1;
        double highestX = 0;
        for (const double t : times) {
            const MeshFrame mesh = MeshBackground::meshAt(t);
            // The nine points form a 3 by 3 grid stored row by row: 4 is the centre, 7 the middle
            // of the bottom edge, and 0 and 8 are opposite corners.
            const QPointF centre = mesh.points[4];
            const QPointF bottom = mesh.points[7];
            // The coordinates are single-precision values: the bounds hold to that precision.
            constexpr double slack = 1e-6;
            QVERIFY2(centre.x() >= 0.32 - slack && centre.x() <= 0.68 + slack,
                     qPrintable(QString::number(t)));
            QVERIFY2(centre.y() >= 0.36 - slack && centre.y() <= 0.64 + slack,
                     qPrintable(QString::number(t)));
            QVERIFY2(bottom.x() >= 0.38 - slack && bottom.x() <= 0.62 + slack,
                     qPrintable(QString::number(t)));
            // The bottom point slides along its edge only. Leaving y = 1 would uncover part of the
            // picture's lower border.
            QCOMPARE(bottom.y(), 1.0);
            lowestX = std::min(lowestX, centre.x());
            highestX = std::max(highestX, centre.x());
            // These indices are the whole grid without 4 and 7. They are compared with the frame
            // at time 0, as the colours are, so only two points may depend on time.
            for (const int fixed : {0, 1, 2, 3, 5, 6, 8})
                QCOMPARE(mesh.points[fixed], start.points[fixed]);
            QCOMPARE(mesh.colours, start.colours);
        }
        // The centre really travels across its range.
        QVERIFY(lowestX < 0.33);
        // The centre's x can reach 0.32 and 0.68; the 0.01 of margin allows for samples that miss
        // the exact peak. Without these two checks a motionless point would pass the bounds.
        QVERIFY(highestX > 0.67);
    }

    void theMeshFollowsItsFormulas_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("reference date") << 0.0;
        QTest::newRow("a few seconds") << 3.7;
        // A large time shows a loss of precision. Between 2^29 and 2^30 neighbouring
        // single-precision values are 64 apart, so a time cut down to single precision would
        // freeze the movement for a minute at a stretch. Double precision keeps the quarter
        // second.
        QTest::newRow("a recent date") << 787'000'000.25;
    }

    // At t = 0 the sine is 0 and the cosines are 1, so the centre lies at (0.5, 0.64) and the
    // bottom point at x = 0.62.
    void theMeshFollowsItsFormulas()
    {
        QFETCH(double, t);
        const MeshFrame mesh = MeshBackground::meshAt(t);
        QVERIFY(std::abs(mesh.points[4].x() - (0.5 + 0.18 * std::sin(0.45 * t))) < 1e-6);
        QVERIFY(std::abs(mesh.points[4].y() - (0.5 + 0.14 * std::cos(0.38 * t))) < 1e-6);
        QVERIFY(std::abs(mesh.points[7].x() - (0.5 + 0.12 * std::cos(0.3 * t))) < 1e-6);
        // The same time has to give the same frame: meshAt keeps no state between calls.
        QCOMPARE(MeshBackground::meshAt(t), mesh);
        QCOMPARE(mesh.points[0], QPointF(0, 0));
        QCOMPARE(mesh.points[8], QPointF(1, 1));
    }

    void theClockCountsFromTheFirstDayOf2001()
    {
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(MeshBackground::secondsSinceReferenceDate(reference), 0.0);
        // 90'500 milliseconds give 90.5, so the fraction of a second is kept; dropping it would
        // make the mesh move in jumps.
        QCOMPARE(MeshBackground::secondsSinceReferenceDate(reference.addMSecs(90'500)), 90.5);
        // The same instant read in Paris is one o'clock, yet the result is still 0: the clock
        // counts instants, not local time.
        QCOMPARE(MeshBackground::secondsSinceReferenceDate(reference.toTimeZone(QTimeZone("Europe/Paris"))),
                 0.0);
    }

    void thePictureShowsTheCornerColoursInTheCorners()
    {
        const MeshFrame mesh = MeshBackground::meshAt(12.5);
        // The caller allocates the picture at the size renderSize gives, and render fills it in
        // place.
        QImage picture(MeshBackground::renderSize(QSize(1280, 800)), QImage::Format_RGB32);
        // A small picture, stretched over the window.
        QVERIFY(picture.width() * picture.height() < 1280 * 800 / 64);
        // 1280 / 800 is 1.6. The small picture has to keep that ratio, or stretching it over the
        // window would distort the mesh; the tolerance covers rounding to whole pixels.
        QVERIFY(std::abs(double(picture.width()) / picture.height() - 1.6) < 0.05);
        const int right = picture.width() - 1;
        const int bottom = picture.height() - 1;
        // A marker colour that shows any pixel render leaves untouched, found by the loop at the
        // end.
        picture.fill(Qt::magenta);
        MeshBackground::render(mesh, picture);
        // Allows 6 levels of 255 per channel, because a pixel covers a small area next to the mesh
        // point and not the point itself.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
                   std::abs(a.blue() - b.blue()) <= 6;
        };
        QVERIFY(near(picture.pixelColor(0, 0), mesh.colours[0]));
        QVERIFY(near(picture.pixelColor(right, 0), mesh.colours[2]));
        QVERIFY(near(picture.pixelColor(0, bottom), mesh.colours[6]));
        QVERIFY(near(picture.pixelColor(right, bottom), mesh.colours[8]));
        // The pixel under the moving centre point has the centre's colour.
        const QPointF centre = mesh.points[4];
        // Truncating to int picks the pixel that contains the point. The centre stays below 0.68
        // of each side, so the index is always inside the picture.
        QVERIFY(
            near(picture.pixelColor(int(centre.x() * picture.width()), int(centre.y() * picture.height())),
                 mesh.colours[4]));
        // Every pixel is painted.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QVERIFY(picture.pixelColor(x, y) != QColor(Qt::magenta));
    }

    // The animation has to follow the show and hide events themselves: the state is read right
    // after each call, with no wait. The second show proves that hiding does not stop it for good.
    void theBackgroundMovesOnlyWhileShown()
    {
        OnboardingView view(*m_store);
        QVERIFY(!view.background()->isAnimating());
        view.resize(1000, 800);
        view.show();
        QVERIFY(view.background()->isAnimating());
        QCOMPARE(view.background()->geometry(), view.rect());
        view.hide();
        QVERIFY(!view.background()->isAnimating());
        view.show();
        QVERIFY(view.background()->isAnimating());
    }

    void theCardKeepsItsWidthAndStaysCentred_data()
    {
        QTest::addColumn<QSize>("window");
        // At 1320 wide the 460 panel leaves 430 on each side; in the narrow row, at 600, it leaves
        // 70. The width must be the same in both.
        QTest::newRow("wide") << QSize(1320, 840);
        QTest::newRow("narrow") << QSize(600, 900);
    }

    void theCardKeepsItsWidthAndStaysCentred()
    {
        QFETCH(QSize, window);
        OnboardingView view(*m_store);
        view.resize(window);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        GlassCard *card = view.card();
        // panelRect is relative to the card, so the card's position is added before comparing with
        // the view. The panel is measured and not the card widget, since the 460 applies to the
        // panel.
        const QRect panel = card->panelRect().translated(card->pos());
        QCOMPARE(panel.width(), 460);
        // QRect::center() rounds to whole pixels, so two centred rectangles can differ by one.
        QVERIFY(std::abs(panel.center().x() - view.rect().center().x()) <= 1);
        QCOMPARE(view.glyphSpot()->size(), QSize(76, 76));
        const QRect glyph(view.glyphSpot()->mapTo(&view, QPoint()), view.glyphSpot()->size());
        QVERIFY(panel.contains(glyph));
        QVERIFY(std::abs(glyph.center().x() - panel.center().x()) <= 1);
    }

    // On a short screen the sign-in page keeps every control at its own size and scrolls: at 1280 × 720, at
    // 1024 × 576 and at 960 × 540 (a 1920 × 1080 screen at twice the scale), the window's page holds fields,
    // link and buttons as tall as they ask, and Tab brings each of them into view, whole, in turn.
    void everyControlKeepsItsSizeAndComesIntoViewOnAShortScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("1024 x 576") << QSize(1024, 576);
        QTest::newRow("960 x 540") << QSize(960, 540);
    }
    // Squeezing the controls would make the page fit but cut their text, so heights are compared
    // with size hints first. Only then does the Tab walk check that scrolling reaches what lies
    // outside the page.
    void everyControlKeepsItsSizeAndComesIntoViewOnAShortScreen()
    {
        QFETCH(QSize, screen);
        // The page as the main window shows it on such a screen: the window's first size bounded by the
        // room there is, less its menu bar.
        QMenuBar menu;
        // The bar gets a menu so that its size hint is that of a bar in use.
        menu.addMenu(u"Kestrelux"_qs);
        // boundedTo takes the smaller width and the smaller height separately, so a screen can
        // limit one and leave the other at 1320 or 840.
        const QSize page = QSize(1320, 840).boundedTo(ScreenFit::fits(QRect(QPoint(), screen))) -
                           QSize(0, menu.sizeHint().height());
        OnboardingView view(*m_store);
        view.resize(page);
        view.show();
        view.activateWindow();
        // Keyboard focus exists only in the active window; before that focusWidget() may be null
        // and the Tab keys would go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // A layout asking for a larger minimum would have enlarged the view. Keeping the exact
        // size proves that the page scrolls instead.
        QCOMPARE(view.size(), page);

        const QList<GlassField *> fields{view.findChild<GlassField *>(u"site"_qs),
                                         view.findChild<GlassField *>(u"email"_qs),
                                         view.findChild<GlassField *>(u"token"_qs)};
        for (GlassField *field : fields) {
            QVERIFY2(field->height() >= field->sizeHint().height(), qPrintable(field->objectName()));
            QVERIFY(field->lineEdit()->height() >= field->lineEdit()->sizeHint().height());
        }
        // A disabled button is skipped by Tab, so the site and the token are filled to bring
        // "connect" into the chain.
        fields.at(0)->setText(u"mon-equipe.atlassian.net"_qs);
        fields.at(2)->setText(u"jeton"_qs);
        auto *link = view.findChild<QLabel *>(u"tokenHelp"_qs);
        auto *connect = view.findChild<GlassButton *>(u"connect"_qs);
        auto *demo = view.findChild<GlassButton *>(u"demo"_qs);
        QVERIFY(connect->isEnabled());
        for (GlassButton *button : {connect, demo})
            QCOMPARE(button->height(), button->sizeHint().height());

        // The expected Tab order, with the help link between the token and the button. A control
        // added to the page that takes Tab has to be added here in its place.
        const QList<QWidget *> order{fields.at(0)->lineEdit(),
                                     fields.at(1)->lineEdit(),
                                     fields.at(2)->lineEdit(),
                                     link,
                                     connect,
                                     demo};
        order.constFirst()->setFocus(Qt::TabFocusReason);
        for (QWidget *control : order) {
            // The first control already has the focus, so it is checked without pressing a key.
            if (control != order.constFirst())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus == control, qPrintable((focus ? focus->objectName() : u"nothing"_qs) +
                                                  u" for "_qs + control->objectName()));
            // Read just after the key, without waiting: the scroll has to be complete by the time
            // the focus has moved. contains() asks for the whole control, not just a part of it.
            const QRect shown(control->mapTo(&view, QPoint()), control->size());
            QVERIFY2(view.rect().contains(shown), qPrintable(control->objectName()));
        }
    }

    // The height a wrapped label needs depends on the width it was given, so it is asked again at
    // the final width, once the window is exposed.
    void theTitleAndSubtitleWrapInsteadOfBeingCut()
    {
        OnboardingView view(*m_store);
        view.resize(1000, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const char *name : {"title", "subtitle"}) {
            auto *label = view.findChild<QLabel *>(name);
            QVERIFY(label->wordWrap());
            QVERIFY(label->alignment() & Qt::AlignHCenter);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The label got all the height its wrapped lines need.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
        }
        auto *subtitle = view.findChild<QLabel *>("subtitle");
        // Two line heights prove that the subtitle really wraps at this size; with a single line
        // the height check above would say nothing about wrapping.
        QVERIFY(subtitle->height() >= 2 * subtitle->fontMetrics().lineSpacing());
        QCOMPARE(subtitle->font().pixelSize(), 14);
        QCOMPARE(view.findChild<QLabel *>("title")->font().pixelSize(), 28);
    }

    void eachPressOfTheDemoButtonStartsTheDemo()
    {
        OnboardingView view(*m_store);
        view.show();
        auto *demo = view.findChild<GlassButton *>("demo");
        QCOMPARE(demo->text(), u"Explorer en mode démo"_qs);
        demo->click();
        // Counted without a wait, so the demo has to start within the click itself. The store is
        // ready at once as well.
        QCOMPARE(m_harness->demoBackendsMade, 1);
        QVERIFY(m_store->isDemo());
        QCOMPARE(m_store->phase(), AppStore::Phase::ready);
        // Compared with an optional so that a missing key is not mistaken for a stored false.
        QCOMPARE(m_harness->defaults().boolean(demoModeKey), std::optional(true));
        // Never disabled: a second press starts a second demo.
        QVERIFY(demo->isEnabled());
        demo->click();
        QCOMPARE(m_harness->demoBackendsMade, 2);
        // The demo must run without a REST backend ever being made.
        QCOMPARE(m_harness->restBackendsMade, 0);
    }

    // The focused "Explorer en mode démo" takes Return and keypad Enter as it takes Space, as every button
    // of the program does.
    void theFocusedDemoButtonTakesReturn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // A real keypad Enter arrives with the keypad modifier, so a handler that accepts only
        // unmodified keys would fail this row.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void theFocusedDemoButtonTakesReturn()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OnboardingView view(*m_store);
        view.show();
        // The key is sent to the window and not to the button, so the window must be active for
        // its focused widget to receive it.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *demo = view.findChild<GlassButton *>("demo");
        demo->setFocus(Qt::TabFocusReason);
        // Through the window, as the desktop delivers a key.
        QTest::keyClick(view.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one demo per key: a button reacting both to the key itself and to a click made
        // from it would give 2.
        QTRY_COMPARE(m_harness->demoBackendsMade, 1);
        QVERIFY(m_store->isDemo());
    }

    // The issue is set before the view is built, as when the saved session could not be read at
    // launch. The view passes it on to the form inside the card.
    void anUnreadableSavedSessionIsToldInsideTheCard_aboveTheSite()
    {
        m_store->setCredentialsIssue(u"Le trousseau est verrouillé"_qs);
        OnboardingView view(*m_store);
        view.resize(1200, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget *warning = view.findChild<QWidget *>("credentialsWarning");
        QVERIFY(warning->isVisible());
        QVERIFY(view.card()->isAncestorOf(warning));
        // The point at y = height() is the first row below the warning, so equality with the top
        // of the site field still means that they do not overlap.
        const int warningBottom = warning->mapTo(&view, QPoint(0, warning->height())).y();
        const int siteTop = view.findChild<GlassField *>("site")->mapTo(&view, QPoint()).y();
        QVERIFY(warningBottom <= siteTop);
    }
};

// Provides the application object and runs every slot above; the .moc file below holds the
// meta-object code for the class defined here.
QTEST_MAIN(OnboardingViewTest)
#include "tst_onboardingview.moc"
