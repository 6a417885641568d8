/*
 * Draws the status, priority and type icons into small transparent images and checks chosen pixels
 * against the theme's colours, then checks the labels, tool tips and size hints of the widgets.
 * The status and priority helpers go through render, which fixes the size and the empty
 * background, and opaque reads a pixel only where it is fully covered. The sample points are
 * picked to fall well inside or outside a shape. The accent colour is shared by the whole process,
 * so it is reset after every test.
 */
#include "views/components/PriorityIcon.h"
#include "views/components/StatusIcon.h"
#include "views/components/TypeIcon.h"
#include "views/theme/Theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

#include <numbers>

namespace {

// Some tests read fixed coordinates such as (11, 18), which fit this size only. Changing it means
// choosing those points again.
constexpr int side = 28;

// The callback receives the whole square to paint in. Since the image starts transparent, an alpha
// of 0 later means that the icon left that point empty.
QImage render(const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side));
    return image;
}

QImage status(const IssueStatus &value)
{
    return render([&](QPainter &painter, const QRectF &rect) { StatusIcon::paint(painter, rect, value); });
}

// Leaving out the tint lets the icon choose its own colour, which is not the same as passing a
// default QColor.
QImage priority(PriorityLevel level, std::optional<QColor> tint = std::nullopt)
{
    return render(
        [&](QPainter &painter, const QRectF &rect) { PriorityIcon::paint(painter, rect, level, tint); });
}

// A partly covered pixel gives 0. No opaque colour can equal that, as rgb() sets the top byte to
// 255, so an antialiased edge can never pass for a match.
QRgb opaque(const QImage &image, int x, int y)
{
    const QColor colour = image.pixelColor(x, y);
    return colour.alpha() == 255 ? colour.rgb() : 0;
}

// The share of points along the ring's middle line that are drawn.
double ringCoverage(const QImage &image)
{
    // Half the stroke width is taken off the outer radius, so the samples run along the middle of
    // the stroke, away from its soft edges.
    const double radius = side / 2.0 - StatusIcon::lineWidth(side) / 2;
    int drawn = 0;
    const int samples = 360;
    for (int i = 0; i < samples; ++i) {
        // There is one sample per degree, starting at 3 o'clock and going clockwise, because y
        // grows downwards in an image.
        const double angle = 2 * std::numbers::pi * i / samples;
        const int x = int(side / 2.0 + radius * std::cos(angle));
        const int y = int(side / 2.0 + radius * std::sin(angle));
        // The comparison adds 1 for a drawn point and 0 for a gap. Half coverage is the limit, so
        // faint edge pixels do not count.
        drawn += image.pixelColor(x, y).alpha() > 128;
    }
    return double(drawn) / samples;
}

// Statuses that share a third argument are told apart by their names: "Backlog" and "À faire" are
// both "new", yet one gets a dashed ring and the other a solid one. The names are therefore part
// of the test data and cannot be changed freely.
const IssueStatus backlog(u"1"_qs, u"Backlog"_qs, u"new"_qs);
const IssueStatus todo(u"2"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus working(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus reviewing(u"4"_qs, u"In Review"_qs, u"indeterminate"_qs);
const IssueStatus finished(u"5"_qs, u"Terminé"_qs, u"done"_qs);
const IssueStatus abandoned(u"6"_qs, u"Annulé"_qs, u"done"_qs);

} // namespace

class GlyphsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, and a failure here stops them all. It confirms how these
    // statuses are classified, so that a later pixel failure points to the drawing.
    void initTestCase()
    {
        QCOMPARE(backlog.category(), StatusCategory::backlog);
        QCOMPARE(reviewing.progress(), 0.75);
        QCOMPARE(working.progress(), 0.5);
        QCOMPARE(abandoned.category(), StatusCategory::cancelled);
    }
    // Runs after each test and each data row, even a failed one. The first check of
    // done_takesTheAccentAndFollowsIt counts on finding indigo.
    void cleanup() { Theme::publishAccent(AccentChoice::indigo); }

    void rings_dashedForBacklogSolidForTodo()
    {
        const QImage dashed = status(backlog);
        const QImage solid = status(todo);
        // The margin below 1 leaves room for a few samples that land on a softer pixel.
        QVERIFY(ringCoverage(solid) > 0.97);
        const double dashedCoverage = ringCoverage(dashed);
        // Bounds on both sides are needed: a solid ring would exceed the upper one, and a missing
        // ring would fall under the lower one.
        QVERIFY2(dashedCoverage > 0.35 && dashedCoverage < 0.75, qPrintable(QString::number(dashedCoverage)));
        QCOMPARE(opaque(solid, side / 2, 1), Theme::neutral().rgb());
        // Nothing inside the ring.
        QCOMPARE(solid.pixelColor(side / 2, side / 2).alpha(), 0);
    }

    void inProgress_sectorByProgress_data()
    {
        QTest::addColumn<IssueStatus>("value");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("leftFilled");
        QTest::newRow("half, yellow") << working << Theme::inProgress() << false;
        QTest::newRow("three quarters, green") << reviewing << Theme::review() << true;
    }
    void inProgress_sectorByProgress()
    {
        QFETCH(IssueStatus, value);
        QFETCH(QColor, colour);
        QFETCH(bool, leftFilled);
        const QImage image = status(value);
        // The point (14, 1) lies on the ring at 12 o'clock, so this checks the outline before the
        // sector inside it.
        QCOMPARE(opaque(image, side / 2, 1), colour.rgb());
        // The sector fills clockwise from 12 o'clock: the right half always, the left half only past one
        // half.
        QCOMPARE(opaque(image, side / 2 + 4, side / 2 + 2), colour.rgb());
        // The point (10, 16) lies between 6 and 9 o'clock, about 235 degrees clockwise from the
        // top. Half a turn ends at 180 and misses it, while three quarters end at 270 and cover
        // it.
        QCOMPARE(opaque(image, side / 2 - 4, side / 2 + 2) == colour.rgb(), leftFilled);
        // The upper left quarter stays empty under three quarters of a turn.
        QCOMPARE(image.pixelColor(side / 2 - 4, side / 2 - 4).alpha(), 0);
    }

    void done_takesTheAccentAndFollowsIt()
    {
        // The point is near the top of the disc, clear of the tick. Every call to status draws a
        // new image, so it shows the accent current at that moment.
        QCOMPARE(opaque(status(finished), side / 2, 3), Theme::color(AccentChoice::indigo).rgb());
        // The tick is white.
        QCOMPARE(opaque(status(finished), 11, 18), QColor(Qt::white).rgb());
        Theme::publishAccent(AccentChoice::orange);
        QCOMPARE(opaque(status(finished), side / 2, 3), Theme::color(AccentChoice::orange).rgb());
    }

    void cancelled_staysGrey()
    {
        // The accent is set to a colour other than grey first, so an icon that wrongly followed it
        // would be noticed.
        Theme::publishAccent(AccentChoice::green);
        const QImage image = status(abandoned);
        QCOMPARE(opaque(image, side / 2, 3), Theme::neutral().rgb());
        QCOMPARE(opaque(image, side / 2, side / 2), QColor(Qt::white).rgb());
    }

    void urgent_keepsItsOrange_data()
    {
        // The grey and blue rows show that a tint is ignored at this level, whereas the bars and
        // dashes tested below take it.
        QTest::addColumn<std::optional<QColor>>("tint");
        QTest::newRow("no tint") << std::optional<QColor>();
        QTest::newRow("grey tint") << std::optional<QColor>(Theme::neutral());
        QTest::newRow("blue tint") << std::optional<QColor>(QColor(Qt::blue));
    }
    void urgent_keepsItsOrange()
    {
        QFETCH(std::optional<QColor>, tint);
        const QImage image = priority(PriorityLevel::urgent, tint);
        QCOMPARE(opaque(image, 4, side / 2), Theme::urgent().rgb());
        QCOMPARE(opaque(image, side - 5, side - 9), Theme::urgent().rgb());
    }

    void bars_strongByLevel_data()
    {
        QTest::addColumn<PriorityLevel>("level");
        // One entry per bar, from left to right. A false entry means a faint bar, not a missing
        // one.
        QTest::addColumn<QList<bool>>("strong");
        QTest::newRow("high") << PriorityLevel::high << QList<bool>{true, true, true};
        QTest::newRow("medium") << PriorityLevel::medium << QList<bool>{true, true, false};
        QTest::newRow("low") << PriorityLevel::low << QList<bool>{true, false, false};
    }
    void bars_strongByLevel()
    {
        QFETCH(PriorityLevel, level);
        QFETCH(QList<bool>, strong);
        // The image stores channels multiplied by alpha and rounded, which can shift a colour when
        // it is read back. These values survive: at alpha 0.2 they are stored as 4, 8 and 40 and
        // return as 20, 40 and 200.
        const QColor tint(20, 40, 200);
        const QImage image = priority(level, tint);
        // Bars 0.22 wide, 0.1 apart, the row centred: their middles at 0.18, 0.5 and 0.82 of the size.
        for (int bar = 0; bar < 3; ++bar) {
            // On 28 pixels the middles fall at x = 5, 14 and 23. The row three pixels from the
            // bottom crosses even the shortest bar.
            const QColor seen = image.pixelColor(qRound(side * (0.18 + 0.32 * bar)), side - 3);
            // The mask drops the alpha byte, so the colour is compared here and the strength
            // separately below.
            QCOMPARE(seen.toRgb().rgb() & 0xffffff, tint.rgb() & 0xffffff);
            QVERIFY2(strong.at(bar) ? qAbs(seen.alphaF() - 0.82) < 0.02 : qAbs(seen.alphaF() - 0.2) < 0.02,
                     qPrintable(QStringLiteral("bar %1: %2").arg(bar).arg(seen.alphaF())));
        }
        // Bars grow from left to right: above the shortest, only the taller ones are drawn.
        QCOMPARE(image.pixelColor(qRound(side * 0.18), side / 2).alpha(), 0);
        // The right bar must reach almost to the top, while the left one, checked just above,
        // stops short of mid-height.
        QVERIFY(image.pixelColor(qRound(side * 0.82), 3).alpha() > 0);
    }

    void bars_withoutTintUseThePrimaryColour()
    {
        const QImage image = priority(PriorityLevel::high);
        // The paint call is given no palette and no tint, so the expected colour is the
        // application's own text colour. Alpha is masked out because the bars are translucent.
        QCOMPARE(image.pixelColor(qRound(side * 0.5), side - 3).toRgb().rgb() & 0xffffff,
                 QGuiApplication::palette().color(QPalette::WindowText).rgb() & 0xffffff);
    }

    void none_drawsThreeDashes_data()
    {
        QTest::addColumn<std::optional<QColor>>("tint");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("grey") << std::optional<QColor>() << Theme::neutral();
        QTest::newRow("tinted") << std::optional<QColor>(QColor(Qt::red)) << QColor(Qt::red);
    }
    void none_drawsThreeDashes()
    {
        QFETCH(std::optional<QColor>, tint);
        QFETCH(QColor, colour);
        const QImage image = priority(PriorityLevel::none, tint);
        // The dashes are read at x = 5, 14 and 23, halfway down. The gap checked next is at x = 9,
        // which is 0.34 of 28 rounded down, between the first two.
        for (const double middle : {0.18, 0.5, 0.82})
            QCOMPARE(opaque(image, qRound(side * middle), side / 2), colour.rgb());
        // Between the dashes, and above and below them, nothing.
        QCOMPARE(image.pixelColor(int(side * 0.34), side / 2).alpha(), 0);
        QCOMPARE(image.pixelColor(side / 2, side / 2 - 4).alpha(), 0);
    }

    void priorityLabels_data()
    {
        QTest::addColumn<PriorityLevel>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("urgent") << PriorityLevel::urgent << u"Urgente"_qs;
        QTest::newRow("high") << PriorityLevel::high << u"Haute"_qs;
        QTest::newRow("medium") << PriorityLevel::medium << u"Moyenne"_qs;
        QTest::newRow("low") << PriorityLevel::low << u"Basse"_qs;
        QTest::newRow("none") << PriorityLevel::none << u"Aucune priorité"_qs;
    }
    void priorityLabels()
    {
        QFETCH(PriorityLevel, level);
        QFETCH(QString, label);
        const PriorityIcon icon(level);
        QCOMPARE(icon.accessibleName(), label);
        QCOMPARE(icon.toolTip(), label);
        QCOMPARE(icon.sizeHint(), QSize(14, 14));
    }

    void statusLabels_data()
    {
        QTest::addColumn<IssueStatus>("value");
        QTest::addColumn<QString>("label");
        // This status is named "In Review" but shown as "En revue": a recognised status takes a
        // fixed label, while the next row keeps the name it was given.
        QTest::newRow("canonical group") << reviewing << u"En revue"_qs;
        QTest::newRow("own name") << IssueStatus(u"9"_qs, u"Prêt <pour> QA & co"_qs, u"new"_qs)
                                  << u"Prêt <pour> QA & co"_qs;
    }
    void statusLabels()
    {
        QFETCH(IssueStatus, value);
        QFETCH(QString, label);
        // The icon starts with another status on purpose. The labels checked below must come from
        // setStatus, not from the constructor.
        StatusIcon icon(todo);
        icon.setStatus(value);
        QCOMPARE(icon.accessibleName(), label);
        // Names from the tracker reach the tool tip as plain text.
        QCOMPARE(icon.toolTip(), label.toHtmlEscaped());
    }

    void typeSymbols_data()
    {
        QTest::addColumn<IssueType>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("epic") << IssueType{u"1"_qs, u"Epic"_qs, false, 1} << u"bolt.fill"_qs
                              << QColor::fromRgbF(0.6f, 0.36f, 0.9f);
        QTest::newRow("story") << IssueType{u"2"_qs, u"Story"_qs, false, 0} << u"bookmark.fill"_qs
                               << Theme::review();
        QTest::newRow("bug") << IssueType{u"3"_qs, u"Bug"_qs, false, 0} << u"ladybug.fill"_qs
                             << QColor::fromRgbF(0.92f, 0.3f, 0.3f);
        QTest::newRow("task") << IssueType{u"4"_qs, u"Tâche"_qs, false, 0} << u"checkmark.square.fill"_qs
                              << QColor::fromRgbF(0.25f, 0.55f, 0.95f);
        QTest::newRow("sub-task") << IssueType{u"5"_qs, u"Sous-tâche"_qs, true, -1}
                                  << u"arrow.turn.down.right"_qs << Theme::neutral();
        // A name that matches no known kind falls back to the grey disc. Its markup characters
        // also put the escaping of the tool tip to the test.
        QTest::newRow("other") << IssueType{u"6"_qs, u"Demande <d'aide>"_qs, false, 0} << u"circle.fill"_qs
                               << Theme::neutral();
    }
    void typeSymbols()
    {
        QFETCH(IssueType, type);
        QFETCH(QString, symbol);
        QFETCH(QColor, colour);
        QCOMPARE(TypeIcon::symbolName(type.kind()), symbol);
        // Comparing rgba values works at 8 bits per channel. QColor keeps 16, so comparing the
        // objects themselves could fail on differences too small to see.
        QCOMPARE(TypeIcon::color(type.kind()).rgba(), colour.rgba());
        const TypeIcon icon(type, 12);
        // The hint is 14 square although 12 is passed to the constructor.
        QCOMPARE(icon.sizeHint(), QSize(14, 14));
        QCOMPARE(icon.toolTip(), type.name.toHtmlEscaped());
    }

    void otherType_isAGreyDisc()
    {
        const IssueType other{u"6"_qs, u"Demande"_qs, false, 0};
        // Confirms the kind first, so that a change in how names are recognised is not mistaken
        // for a drawing fault.
        QCOMPARE(other.kind(), IssueType::Kind::other);
        const QImage image =
            render([&](QPainter &painter, const QRectF &rect) { TypeIcon::paint(painter, rect, other); });
        QCOMPARE(opaque(image, side / 2, side / 2), Theme::neutral().rgb());
        // The clear corner shows that the shape is a disc and not a filled square.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
};

QTEST_MAIN(GlyphsTest)
#include "tst_glyphs.moc"
