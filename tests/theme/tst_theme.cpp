/*
 * Pins the colours, fonts and row heights of the theme to literal values and checks that open
 * windows follow a change of accent or appearance. Lookups are compared directly, while the
 * repaint tests show a small widget that asks for its colour each time it paints and records the
 * answer. The published accent and the Theme instance are shared by the whole process, so each
 * test ends by publishing indigo again. Repaints arrive through the event loop, which is why those
 * tests poll instead of comparing at once.
 */
#include "models/AppearanceMode.h"
#include "models/StableHash.h"
#include "platform/AppearancePalettes.h"
#include "views/theme/Appearance.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>
#include <QtTest>

namespace {

// Takes channels from 0 to 1. The comparisons go through rgba(), which has 8 bits a channel, so
// 0.56 counts as 143.
QColor rgbF(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue);
}

// Paints its whole surface with a colour it asks for at paint time, and remembers what it painted.
class Swatch : public QWidget
{
public:
    // The function receives the widget itself, so a test can have it read the widget's own palette
    // instead of a global one.
    explicit Swatch(std::function<QColor(const QWidget &)> colour)
        : m_colour(std::move(colour))
    {
        resize(40, 40);
    }

    // Invalid until the first paint, so a comparison with a real colour cannot succeed before the
    // widget has been painted.
    QColor painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is asked for here and not kept from construction: the recorded value changes
        // only if a change really leads to a new paint event.
        painted = m_colour(*this);
        QPainter(this).fillRect(rect(), painted);
    }

private:
    std::function<QColor(const QWidget &)> m_colour;
};

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Also runs between data rows. accent_isIndigoUntilPublished depends on it, since the last row
    // of accentColours publishes graphite just before.
    void cleanup() { Theme::publishAccent(AccentChoice::indigo); }

    void fixedColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("in progress") << Theme::inProgress() << QColor(240, 191, 0);
        QTest::newRow("review") << Theme::review() << QColor(38, 181, 117);
        QTest::newRow("urgent") << Theme::urgent() << QColor(250, 111, 54);
        QTest::newRow("neutral") << Theme::neutral() << rgbF(0.56f, 0.56f, 0.56f);
        QTest::newRow("internal note") << Theme::internalNote() << rgbF(0.93f, 0.62f, 0.10f);
    }
    void fixedColours()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, expected);
        // Compared as 8-bit values because QColor's own equality looks at 16-bit channels, where a
        // colour built from floats can differ from the same one built from integers.
        QCOMPARE(colour.rgba(), expected.rgba());
    }

    void accentColours_data()
    {
        // The rows hold the raw text, so they check the mapping from text to choice as well as the
        // colours.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("indigo") << "indigo" << QColor(94, 106, 210);
        QTest::newRow("blue") << "blue" << rgbF(0.16f, 0.50f, 0.96f);
        QTest::newRow("purple") << "purple" << rgbF(0.60f, 0.36f, 0.90f);
        QTest::newRow("pink") << "pink" << rgbF(0.90f, 0.30f, 0.56f);
        QTest::newRow("orange") << "orange" << rgbF(0.95f, 0.50f, 0.16f);
        QTest::newRow("green") << "green" << rgbF(0.16f, 0.66f, 0.42f);
        QTest::newRow("graphite") << "graphite" << rgbF(0.45f, 0.47f, 0.53f);
    }
    void accentColours()
    {
        QFETCH(QString, raw);
        QFETCH(QColor, expected);
        const auto choice = accentChoiceFromRaw(raw);
        QVERIFY(choice);
        // Looking up a choice's colour needs no publishing; only accent() and done(), checked
        // after the publish, follow the current choice.
        QCOMPARE(Theme::color(*choice).rgba(), expected.rgba());
        Theme::publishAccent(*choice);
        QCOMPARE(Theme::accent().rgba(), expected.rgba());
        QCOMPARE(Theme::done().rgba(), expected.rgba());
    }

    void accent_isIndigoUntilPublished()
    {
        QCOMPARE(Theme::accentChoice(), AccentChoice::indigo);
        QCOMPARE(Theme::accent(), QColor(94, 106, 210));
    }

    void accent_announcesOnlyRealChanges()
    {
        QSignalSpy changed(&Theme::instance(), &Theme::changed);
        // Indigo is already current here thanks to cleanup(), so this publish changes nothing and
        // must stay silent.
        Theme::publishAccent(AccentChoice::indigo);
        QCOMPARE(changed.count(), 0);
        Theme::publishAccent(AccentChoice::pink);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Theme::accentChoice(), AccentChoice::pink);
    }

    void paletteIndices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("project");
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("label bug") << "bug" << false << 3 << rgbF(0.86f, 0.25f, 0.45f);
        QTest::newRow("project MOB") << "MOB" << true << 6 << rgbF(0.85f, 0.66f, 0.10f);
        QTest::newRow("project WEB") << "WEB" << true << 2 << rgbF(0.94f, 0.45f, 0.22f);
    }
    void paletteIndices()
    {
        QFETCH(QString, text);
        QFETCH(bool, project);
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QCOMPARE(project ? Theme::projectPaletteIndex(text) : Theme::labelPaletteIndex(text), index);
        QCOMPARE((project ? Theme::projectColor(text) : Theme::labelColor(text)).rgba(), colour.rgba());
    }

    // The two rules pick differently from the same hash: the project's divides it by 7 first.
    void paletteIndices_labelAndProjectRulesDiffer()
    {
        for (const QString &text : {u"bug"_qs, u"MOB"_qs, u"design"_qs, u"WEB"_qs}) {
            const qint64 hash = stableHash(text);
            QCOMPARE(Theme::labelPaletteIndex(text), int(hash % 8));
            // Division and remainder have the same precedence and run from left to right. A hash
            // of 50 would give label index 50 % 8 = 2, but project index 50 / 7 = 7, then 7 % 8 =
            // 7.
            QCOMPARE(Theme::projectPaletteIndex(text), int(hash / 7 % 8));
        }
        // Proves that at least one sample tells the two rules apart; if the indices were equal for
        // each text, swapping the rules would go unnoticed.
        QVERIFY(Theme::labelPaletteIndex(u"MOB") != Theme::projectPaletteIndex(u"MOB"));
    }

    void textStyles_followThePalette_data()
    {
        // The style travels as an int, which needs no meta-type declaration, and is cast back when
        // it is used.
        QTest::addColumn<int>("style");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("primary") << int(TextStyle::primary) << 1.0;
        QTest::newRow("secondary") << int(TextStyle::secondary) << 0.55;
        QTest::newRow("tertiary") << int(TextStyle::tertiary) << 0.3;
    }
    void textStyles_followThePalette()
    {
        QFETCH(int, style);
        QFETCH(qreal, opacity);
        for (const QPalette &palette : {AppearancePalettes::light(), AppearancePalettes::dark()}) {
            const QColor colour = Theme::text(palette, TextStyle(style));
            // rgb() leaves the alpha out, so this checks that the style keeps the palette's text
            // colour, and the next line checks the opacity alone.
            QCOMPARE(colour.rgb(), palette.color(QPalette::WindowText).rgb());
            // The tolerance allows for rounding of the alpha: 0.55 in 8 bits is 140 / 255, about
            // 0.549.
            QVERIFY(qAbs(colour.alphaF() - opacity) < 0.01);
        }
    }

    void fonts_areSizedInPixels()
    {
        QCOMPARE(Theme::font(13).pixelSize(), 13);
        // Pixel sizes are whole numbers, and a half goes up: 10.5 becomes 11.
        QCOMPARE(Theme::font(10.5, QFont::Medium).pixelSize(), 11);
        QCOMPARE(Theme::font(10.5, QFont::Medium).weight(), QFont::Medium);
        QCOMPARE(Theme::calloutFont().pixelSize(), 12);
    }

    void rowHeights_byDensity()
    {
        QCOMPARE(Theme::issueRowHeight(RowDensity::comfortable), 38);
        // Compact takes 7 pixels off an issue row but 6 off a group header, so neither height can
        // be derived from the other with a shared offset.
        QCOMPARE(Theme::issueRowHeight(RowDensity::compact), 31);
        QCOMPARE(Theme::groupHeaderHeight(RowDensity::comfortable), 36);
        QCOMPARE(Theme::groupHeaderHeight(RowDensity::compact), 30);
    }

    void accentChange_repaintsAnOpenWindow()
    {
        Swatch swatch([](const QWidget &) { return Theme::accent(); });
        swatch.show();
        // A window gets no paint event before it is exposed, so the colour is compared only after
        // this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&swatch));
        QTRY_COMPARE(swatch.painted, Theme::color(AccentChoice::indigo));
        Theme::publishAccent(AccentChoice::green);
        QTRY_COMPARE(swatch.painted, Theme::color(AccentChoice::green));
        // grab() renders the widget afresh, so it says nothing about the repaint, which the line
        // above has proved; it checks that the colour really reaches the surface.
        QCOMPARE(swatch.grab().toImage().pixelColor(20, 20).rgb(), Theme::color(AccentChoice::green).rgb());
    }

    void appearanceChange_repaintsAnOpenWindow()
    {
        // Created ahead of the style checks, which expect the application's style to be a proxy
        // over Fusion.
        Appearance appearance;
        const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name().toLower(), u"fusion"_qs);
        // Disabled texts are drawn flat: an etched shadow shows in the dark look.
        QCOMPARE(style->styleHint(QStyle::SH_EtchDisabledText), 0);
        // Read before the first apply(), as the reference for the return to the system look; read
        // later, it would be the dark or the light colour.
        const QColor desktopWindow = QApplication::palette().color(QPalette::Window);
        Swatch swatch([](const QWidget &widget) { return widget.palette().color(QPalette::Window); });
        swatch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swatch));
        QSignalSpy changed(&Theme::instance(), &Theme::changed);

        appearance.apply(AppearanceMode::dark);
        QTRY_COMPARE(swatch.painted, AppearancePalettes::dark().color(QPalette::Window));
        // Counted after the polling has turned the event loop, so a second announcement delivered
        // in the meantime would show up here.
        QCOMPARE(changed.count(), 1);
        appearance.apply(AppearanceMode::light);
        QTRY_COMPARE(swatch.painted, AppearancePalettes::light().color(QPalette::Window));
        appearance.apply(AppearanceMode::system);
        // The system mode has to bring back the colour found at the start, not keep the light one
        // applied just before.
        QTRY_COMPARE(swatch.painted, desktopWindow);
    }
};

// Widgets and application styles need a full QApplication, which this macro creates when the
// widgets module is in use.
QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
