/*
 * Paints option rows and reads their pixels to check the place, size, colour and strength of icon,
 * title, subtitle, digit key and tick. Most tests call OptionRow::paint() through rendered(), on a
 * transparent image where a pixel with alpha is one the row painted; positions come from the row's
 * own constants. The last two go through an OptionListView: one paints rows with the list's
 * delegate, the other shows the view and waits for a photo served by a FakeTracker. The accent is
 * shared by the process and read at painting, so a test publishes it before it renders.
 */
#include "support/FakeTracker.h"
#include "views/components/Avatar.h"
#include "views/components/ImageLoader.h"
#include "views/components/KeyCap.h"
#include "views/components/OptionIconView.h"
#include "views/components/OptionListView.h"
#include "views/components/OptionRow.h"
#include "views/components/TypeIcon.h"
#include "views/theme/Theme.h"

#include <QBuffer>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

constexpr int rowWidth = 290;
// The icon's square starts after the row's padding; its centre is a pixel corner.
const QPoint iconCentre(OptionRow::padding + OptionIconView::side / 2, OptionRow::height / 2);

// Fixed colours, so that the expected pixels do not depend on the desktop's theme.
QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(20, 20, 30));
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    return palette;
}

// The title is kept to two letters so that it ends well before x = 100, from where the tests
// expect clear space up to the tick or key.
OptionItem itemWith(OptionIcon icon, bool selected = false, std::optional<QString> shortcut = std::nullopt)
{
    return OptionItem{u"row"_qs,           u"Ab"_qs, std::nullopt, std::move(icon), selected,
                      std::move(shortcut), false,    [] {}};
}

QImage rendered(const OptionItem &item, bool showsShortcut = true)
{
    QImage image(rowWidth, OptionRow::height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill, the tests on alpha would read
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    OptionRow::paint(painter, image.rect(), item, false, lightPalette(), showsShortcut);
    return image;
}

// Compares red, green and blue and ignores alpha, which callers check apart where it matters. The
// tolerance leaves room for smoothed edges.
bool near(QColor a, QColor b, int tolerance = 14)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// QRect's bottom() and right() are the last row and column inside it, hence <=. The area has to
// lie within the image, since a pixel outside has no valid colour to count.
int paintedIn(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return count;
}

// For rows that paint a background of their own, where every pixel has alpha and paintedIn() could
// not tell the key from the rest.
int differing(const QImage &image, const QRect &area, QColor background)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) != background ? 1 : 0;
    return count;
}

JiraUser user(const QString &id, const QString &name, std::optional<QUrl> avatar = std::nullopt)
{
    return JiraUser{id, name, std::nullopt, std::move(avatar)};
}

// One flat colour, so the sampled pixel is the same however the picture is scaled or cropped.
QByteArray pngOf(QColor color)
{
    QImage image(QSize(8, 8), QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the paint events an object receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

const IssueStatus finished(u"5"_qs, u"Terminé"_qs, u"done"_qs);
const IssueStatus todo(u"2"_qs, u"À faire"_qs, u"new"_qs);

} // namespace

class OptionRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Puts the accent back after each data row too, or the last one published would carry over
    // into later tests.
    void cleanup() { Theme::publishAccent(AccentChoice::indigo); }

    // Each kind of icon is drawn in its colour, centred in the icon square and no larger than its size.
    void eachIconKindIsDrawnAtItsSize_data()
    {
        // Each row gives two pixels: inside must show the expected colour, and outside, just past
        // the icon's edge, must be almost clear. Together they bound the size from both sides.
        QTest::addColumn<OptionIcon>("icon");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("outside");

        // Offsets from the icon's centre; the pixel at offset (dx, dy) has its middle at (dx + ½, dy + ½).
        QTest::newRow("to do status: a neutral ring 14 across")
            << OptionIcon{OptionIcon::Status{todo}} << QPoint(0, -7) << Theme::neutral() << QPoint(0, -8);
        // A badge 14 across reaches 7 from the centre. The sample at (-6, 5) has its middle at
        // (-5.5, 5.5), inside the badge near a corner and away from the centre; the one at (-8, 0)
        // has it at -7.5, outside.
        QTest::newRow("urgent priority: the orange badge 14 across")
            << OptionIcon{OptionIcon::Priority{PriorityLevel::urgent}} << QPoint(-6, 5) << Theme::urgent()
            << QPoint(-8, 0);
        // The radius is 9: a pixel with its middle at 8.5 lies on the ring, one at 10.5 lies
        // beyond it. The ring is dashed, so the first must also fall on a dash.
        QTest::newRow("unassigned: the neutral dashed ring 18 across")
            << OptionIcon{OptionIcon::User{std::nullopt}} << QPoint(8, 0) << Theme::neutral()
            << QPoint(10, 0);
        QTest::newRow("user without photo: the user's disc 18 across")
            << OptionIcon{OptionIcon::User{user(u"u-7"_qs, u"Zoé Martin"_qs)}} << QPoint(0, 7)
            << Avatar::discColor(u"u-7"_qs) << QPoint(0, 9);
        // The radius is 4, so the centre is filled and a pixel with its middle at 5.5 is clear.
        QTest::newRow("label: a dot of 8 in the label's palette colour")
            << OptionIcon{OptionIcon::Label{u"frontend"_qs}} << QPoint(0, 0) << Theme::labelColor(u"frontend")
            << QPoint(5, 0);
        QTest::newRow("other type: its symbol 12 across")
            << OptionIcon{OptionIcon::Type{IssueType{u"9"_qs, u"Demande"_qs}}} << QPoint(0, 0)
            << TypeIcon::color(IssueType::Kind::other) << QPoint(6, 0);
        QTest::newRow("project: the badge 16 across in the project's colour")
            << OptionIcon{OptionIcon::Project{Project{u"1"_qs, u"MOB"_qs, u"Mobile"_qs, {}, {}, false}}}
            << QPoint(-6, 5) << Theme::projectColor(u"MOB") << QPoint(8, 0);
        // Half of 13 is 6.5, and the pixel outside has its middle at 7.5.
        QTest::newRow("symbol: 13 across in the text colour")
            << OptionIcon{OptionIcon::Symbol{u"circle.fill"_qs}} << QPoint(0, 0)
            << lightPalette().color(QPalette::WindowText) << QPoint(7, 0);
    }
    void eachIconKindIsDrawnAtItsSize()
    {
        QFETCH(OptionIcon, icon);
        QFETCH(QPoint, inside);
        QFETCH(QColor, colour);
        QFETCH(QPoint, outside);

        const QImage row = rendered(itemWith(icon));

        const QColor drawn = row.pixelColor(iconCentre + inside);
        // The limit is 100 and not 255 because the symbol is drawn at 0.55 strength, about 140.
        QVERIFY2(drawn.alpha() > 100, qPrintable(u"alpha %1"_qs.arg(drawn.alpha())));
        // The image is not premultiplied, so a translucent pixel still reads as its full colour
        // and can be compared.
        QVERIFY2(near(drawn, colour), qPrintable(drawn.name() + u" for "_qs + colour.name()));
        // Allows a little smoothing at the edge instead of asking for exactly 0.
        QVERIFY2(row.pixelColor(iconCentre + outside).alpha() < 40, "the icon is no larger than its size");
        // Nothing of the icon spills out of its square into the row's padding or the gap before the title.
        const int frameLeft = OptionRow::padding;
        QCOMPARE(paintedIn(row, QRect(0, 0, frameLeft, OptionRow::height)), 0);
        QCOMPARE(
            paintedIn(row, QRect(frameLeft + OptionIconView::side, 0, OptionRow::spacing, OptionRow::height)),
            0);
    }

    void theSymbolTakesTheSecondaryStyle()
    {
        const QImage row = rendered(itemWith(OptionIcon{OptionIcon::Symbol{u"circle.fill"_qs}}));
        const int alpha = row.pixelColor(iconCentre).alpha();
        // 0.55 × 255 is 140.25, rounded to 140. The centre of a filled circle is fully covered, so
        // its alpha is the strength of the style alone, with no edge smoothing mixed in.
        QVERIFY2(qAbs(alpha - qRound(0.55 * 255)) <= 3, qPrintable(QString::number(alpha)));
    }

    void noIconLeavesTheSquareClear()
    {
        const QImage row = rendered(itemWith(OptionIcon{OptionIcon::None{}}));
        // The gap after the square is clear as well: the title does not move left when there is no
        // icon, so titles line up between rows with and without one.
        QCOMPARE(paintedIn(row, QRect(0, 0, OptionRow::padding + OptionIconView::side + OptionRow::spacing,
                                      OptionRow::height)),
                 0);
    }

    void theDoneStatusTakesTheCurrentAccent_data()
    {
        QTest::addColumn<AccentChoice>("accent");
        QTest::newRow("indigo") << AccentChoice::indigo;
        QTest::newRow("orange") << AccentChoice::orange;
        QTest::newRow("green") << AccentChoice::green;
    }
    void theDoneStatusTakesTheCurrentAccent()
    {
        QFETCH(AccentChoice, accent);
        // Has to come before the rendering, which takes the colour current at that moment.
        Theme::publishAccent(accent);

        const QImage row = rendered(itemWith(OptionIcon{OptionIcon::Status{finished}}));

        // Above the tick, inside the disc.
        const QColor disc = row.pixelColor(iconCentre + QPoint(0, -6));
        // A tolerance of 6 is enough well inside the disc, where no edge is smoothed.
        QVERIFY2(near(disc, Theme::color(accent), 6), qPrintable(disc.name()));
        QCOMPARE(disc.alpha(), 255);
    }

    // From the right: the digit key, then the tick of the current value.
    void theKeyAndTheTickShowOnTheRight_data()
    {
        // The key needs both a shortcut and showsShortcut; the tick depends on selected alone.
        QTest::addColumn<bool>("selected");
        QTest::addColumn<std::optional<QString>>("shortcut");
        QTest::addColumn<bool>("showsShortcut");
        QTest::addColumn<bool>("keyShown");
        QTest::addColumn<bool>("tickShown");

        QTest::newRow("shortcut") << false << std::optional<QString>(u"3"_qs) << true << true << false;
        QTest::newRow("shortcut not live")
            << false << std::optional<QString>(u"3"_qs) << false << false << false;
        QTest::newRow("no shortcut") << false << std::optional<QString>() << true << false << false;
        QTest::newRow("selected with a shortcut")
            << true << std::optional<QString>(u"3"_qs) << true << true << true;
        QTest::newRow("selected without a shortcut")
            << true << std::optional<QString>() << true << false << true;
    }
    void theKeyAndTheTickShowOnTheRight()
    {
        QFETCH(bool, selected);
        QFETCH(std::optional<QString>, shortcut);
        QFETCH(bool, showsShortcut);
        QFETCH(bool, keyShown);
        QFETCH(bool, tickShown);

        const QImage row = rendered(itemWith(OptionIcon{}, selected, shortcut), showsShortcut);

        const QSize key = KeyCap::sizeFor(u"3"_qs);
        // The right end of whatever comes last, be it key or tick.
        const int right = rowWidth - OptionRow::padding;
        // Where only the key can be: its left part, clear of a tick at the far right.
        const QRect keyOnly(right - key.width(), 0, key.width() - OptionRow::checkSide - 1,
                            OptionRow::height);
        // With a key, the tick moves left by the key's width and the gap; without one, it takes
        // the far right itself.
        const int tickRight = keyShown ? right - key.width() - OptionRow::spacing : right;
        const QRect tick(tickRight - OptionRow::checkSide, 0, OptionRow::checkSide, OptionRow::height);
        QCOMPARE(paintedIn(row, keyOnly) > 0, keyShown);
        QCOMPARE(paintedIn(row, tick) > 0, tickShown);
        if (keyShown) {
            // The key is centred on the row, and a gap of 10 parts it from the tick.
            const int top = (OptionRow::height - key.height()) / 2;
            // One pixel below the computed top is painted and two above it is clear, which pins
            // the key's upper edge.
            QVERIFY(row.pixelColor(keyOnly.center().x(), top + 1).alpha() > 0);
            QCOMPARE(row.pixelColor(keyOnly.center().x(), top - 2).alpha(), 0);
            // One pixel is left out at either end of the gap, so smoothed edges of tick and key do
            // not count.
            QCOMPARE(paintedIn(row, QRect(tickRight + 1, 0, OptionRow::spacing - 2, OptionRow::height)), 0);
        }
        // Between the title and whatever is on the right: nothing.
        const int rightmost = tickShown ? tick.left() : (keyShown ? right - key.width() : right);
        // Starts at 100, past the short title, and stops just before the leftmost thing on the
        // right, or before the padding when there is neither key nor tick.
        QCOMPARE(paintedIn(row, QRect(100, 0, rightmost - 1 - 100, OptionRow::height)), 0);
    }

    void theSubtitleFollowsTheTitleInTheSecondaryStyle()
    {
        OptionItem item = itemWith(OptionIcon{});
        item.title = u"Ab"_qs;
        // The same row without a subtitle shows that the area after the title is clear by itself,
        // so pixels found there later belong to the subtitle.
        const QImage alone = rendered(item);
        item.subtitle = u"Moi"_qs;
        const QImage withSubtitle = rendered(item);

        const int textLeft = OptionRow::padding + OptionIconView::side + OptionRow::spacing;
        // Measured in the 13 font, which has to be the one the title is drawn in: with another,
        // titleEnd would miss the real end of the title.
        const int titleEnd = textLeft + QFontMetrics(Theme::font(13)).horizontalAdvance(u"Ab"_qs);
        const QRect afterTitle(titleEnd + 1, 0, 60, OptionRow::height);
        QCOMPARE(paintedIn(alone, afterTitle), 0);
        QVERIFY(paintedIn(withSubtitle, afterTitle) > 0);
        // The subtitle starts a gap of 10 after the title, and is fainter than it.
        QCOMPARE(paintedIn(withSubtitle, QRect(titleEnd + 1, 0, OptionRow::spacing - 2, OptionRow::height)),
                 0);
        // The strongest pixel is looked for because most pixels of small text are only partly
        // covered and would seem faint in any style.
        int strongest = 0;
        for (int y = 0; y < OptionRow::height; ++y)
            for (int x = afterTitle.left(); x <= afterTitle.right(); ++x)
                strongest = std::max(strongest, withSubtitle.pixelColor(x, y).alpha());
        // The limit is 140 + 2 = 142; a subtitle at full strength could go up to 255.
        QVERIFY2(strongest <= qRound(0.55 * 255) + 2, qPrintable(QString::number(strongest)));
    }

    // In a list, a row shows its digit key only while the query is empty, since only then does the digit run
    // it.
    void theListShowsDigitKeysOnlyWithAnEmptyQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("typed") << u"a"_qs << false;
        QTest::newRow("spaces") << u"  "_qs << false;
    }
    void theListShowsDigitKeysOnlyWithAnEmptyQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, shown);
        QList<OptionItem> items{itemWith(OptionIcon{}, false, u"1"_qs), itemWith(OptionIcon{})};
        // Both titles contain an "a", so both rows stay listed for each of the three queries and
        // index 1 remains valid.
        items[0].title = u"Alpha"_qs;
        // itemWith() gives every item the id "row", so the second gets one of its own.
        items[1].id = u"other"_qs;
        items[1].title = u"Bravo"_qs;
        OptionListView view(u"Statut…"_qs, items, [] {});
        view.resize(rowWidth, 200);
        view.findChild<QLineEdit *>()->setText(query);
        QListView *list = view.findChild<QListView *>();

        // Paints through the list's own delegate, since that is what decides whether the digit key
        // shows. The view is never put on screen.
        const auto rowImage = [&](int row) {
            QImage image(rowWidth, OptionRow::height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.palette = lightPalette();
            list->itemDelegate()->paint(&painter, option, view.rows().index(row));
            return image;
        };
        const QRect keyArea(rowWidth - OptionRow::padding - KeyCap::sizeFor(u"1"_qs).width(), 0,
                            KeyCap::sizeFor(u"1"_qs).width(), OptionRow::height);
        // The first row is highlighted: the key shows as pixels unlike the row's own background.
        const QImage first = rowImage(0);
        // The background is sampled at x = 200, between the short title and the key.
        QCOMPARE(differing(first, keyArea, first.pixelColor(200, OptionRow::height / 2)) > 0, shown);
        // This row has no shortcut and no highlight, so its key area stays transparent whatever
        // the query.
        QCOMPARE(paintedIn(rowImage(1), keyArea), 0);
    }

    void anAvatarRowRepaintsWhenThePhotoArrives()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        ScriptedReply slow = ScriptedReply::bytes(200, pngOf(Qt::magenta), "image/png");
        // The delay keeps the photo away long enough to look at the row without it and to install
        // the counter.
        slow.delay = 100ms;
        // The reply must be queued before the view is shown, because painting the row is what can
        // ask for the photo.
        tracker.enqueue("GET", u"avatars/lea.png"_qs, slow);
        const JiraUser lea = user(u"u-9"_qs, u"Léa Petit"_qs, tracker.url(u"avatars/lea.png"_qs));

        OptionListView view(
            u"Assigner à…"_qs,
            {OptionItem{u"assignee:u-9"_qs, lea.name, std::nullopt, OptionIcon{OptionIcon::User{lea}}, false,
                        std::nullopt, false, [] {}}},
            [] {});
        view.resize(rowWidth, 120);
        view.show();
        // A window that is not exposed gets no paint events, and the wait for a repaint would then
        // run out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView *list = view.findChild<QListView *>();
        // Slightly below the icon's centre, in viewport coordinates, to match the images grabbed
        // from the viewport.
        const QPoint icon = list->visualRect(view.rows().index(0)).topLeft() + iconCentre + QPoint(0, 3);

        // This grab paints the viewport too, so it comes before the counter is installed.
        QVERIFY(list->viewport()->grab().toImage().pixelColor(icon) != QColor(Qt::magenta));
        PaintCounter counter;
        list->viewport()->installEventFilter(&counter);
        // -1 means the picture has not arrived; 0 is a valid count, as it may arrive before any
        // paint is counted.
        int paintsAtArrival = -1;
        connect(&ImageLoader::shared(), &ImageLoader::imageReady, &counter,
                [&] { paintsAtArrival = counter.paints; });

        // The viewport repaints by itself once the picture has landed; the grab only reads the result.
        QTRY_VERIFY(paintsAtArrival >= 0);
        // Strictly more than at arrival, so paints made while the photo was still missing do not
        // pass for the repaint.
        QTRY_VERIFY(counter.paints > paintsAtArrival);
        // A grab would paint the photo even if the list had never refreshed, so it has to follow
        // the wait.
        QCOMPARE(list->viewport()->grab().toImage().pixelColor(icon), QColor(Qt::magenta));
        // The row was painted several times, yet the photo was requested once.
        QCOMPARE(tracker.requests().size(), 1);
    }
};

QTEST_MAIN(OptionRowTest)
#include "tst_optionrow.moc"
