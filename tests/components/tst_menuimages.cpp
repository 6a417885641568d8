/*
 * Checks the 16-point pictures of statuses and priorities: which text key names them, that
 * MenuIconCache holds them under that key, and what they look like. The key tests compare strings,
 * the sharing tests compare QIcon::cacheKey() to tell a reused picture from a new one, and the
 * pixel tests render an icon at twice the resolution and sample it. The accent and the cache are
 * shared by the whole process, and a status key ends in the accent current at the call, so the
 * order of publishing and asking matters.
 */
#include "views/components/MenuIconCache.h"
#include "views/components/PriorityIcon.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Theme.h"

#include <QtTest>

namespace {

const IssueStatus backlog(u"1"_qs, u"Backlog"_qs, u"new"_qs);
const IssueStatus todo(u"2"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus open(u"20"_qs, u"Open"_qs, u"new"_qs);
const IssueStatus working(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus reviewing(u"4"_qs, u"In Review"_qs, u"indeterminate"_qs);
const IssueStatus testing(u"40"_qs, u"En test"_qs, u"indeterminate"_qs);
const IssueStatus finished(u"5"_qs, u"Terminé"_qs, u"done"_qs);
const IssueStatus abandoned(u"6"_qs, u"Annulé"_qs, u"done"_qs);

// At a ratio of 2.0, 16 points give 32 pixels, so pixel coordinates in the tests are twice the
// points.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16), 2.0).toImage();
}

} // namespace

class MenuImagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and data row; without it, a test that publishes another accent would
    // change the keys expected by the next one.
    void cleanup() { Theme::publishAccent(AccentChoice::indigo); }

    void statusKeys_data()
    {
        QTest::addColumn<IssueStatus>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("backlog") << backlog << u"status-backlog-0.0-indigo"_qs;
        QTest::newRow("to do") << todo << u"status-todo-0.0-indigo"_qs;
        QTest::newRow("in progress") << working << u"status-inProgress-0.5-indigo"_qs;
        QTest::newRow("review") << reviewing << u"status-inProgress-0.75-indigo"_qs;
        QTest::newRow("done") << finished << u"status-done-0.0-indigo"_qs;
        QTest::newRow("cancelled") << abandoned << u"status-cancelled-0.0-indigo"_qs;
    }
    void statusKeys()
    {
        QFETCH(IssueStatus, status);
        QFETCH(QString, key);
        QCOMPARE(StatusIcon::menuImageKey(status), key);
    }

    void statusKeys_nameTheAccent()
    {
        Theme::publishAccent(AccentChoice::graphite);
        QCOMPARE(StatusIcon::menuImageKey(finished), u"status-done-0.0-graphite"_qs);
    }

    void priorityKeys_data()
    {
        QTest::addColumn<PriorityLevel>("level");
        QTest::addColumn<QString>("key");
        QTest::newRow("urgent") << PriorityLevel::urgent << u"priority-0"_qs;
        QTest::newRow("high") << PriorityLevel::high << u"priority-1"_qs;
        QTest::newRow("medium") << PriorityLevel::medium << u"priority-2"_qs;
        QTest::newRow("low") << PriorityLevel::low << u"priority-3"_qs;
        QTest::newRow("none") << PriorityLevel::none << u"priority-4"_qs;
    }
    void priorityKeys()
    {
        QFETCH(PriorityLevel, level);
        QFETCH(QString, key);
        QCOMPARE(PriorityIcon::menuImageKey(level), key);
        const QIcon icon = PriorityIcon::menuImage(level);
        // Asking for the key alone proves nothing about the cache, so the picture is made first.
        // The second request must then return that same picture, not an equal copy: two separately
        // made icons have different cache keys.
        QVERIFY(MenuIconCache::contains(key));
        QCOMPARE(PriorityIcon::menuImage(level).cacheKey(), icon.cacheKey());
    }

    void statusImages_sharedByLook()
    {
        // Two statuses of one category and progress share one picture.
        const QIcon first = StatusIcon::menuImage(reviewing);
        // Id and name differ here (4 and 40), so a cache keyed by either would make two pictures.
        QCOMPARE(StatusIcon::menuImage(testing).cacheKey(), first.cacheKey());
        QCOMPARE(StatusIcon::menuImage(open).cacheKey(), StatusIcon::menuImage(todo).cacheKey());
        // Same category, but progress 0.5 against 0.75.
        QVERIFY(StatusIcon::menuImage(working).cacheKey() != first.cacheKey());
    }

    void statusImages_paddedAtTwiceTheResolution()
    {
        const QImage image = picture(StatusIcon::menuImage(finished));
        QCOMPARE(image.size(), QSize(32, 32));
        // One point of padding: the outermost two pixel rows stay clear, the disc starts just inside.
        QCOMPARE(image.pixelColor(16, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(16, 1).alpha(), 0);
        // Pixel row 4 is 2 points down, one point inside the disc.
        QCOMPARE(image.pixelColor(16, 4).rgb(), Theme::color(AccentChoice::indigo).rgb());
    }

    void doneImage_followsTheAccent()
    {
        const QIcon indigo = StatusIcon::menuImage(finished);
        Theme::publishAccent(AccentChoice::pink);
        // Publishing an accent draws nothing by itself. The cache outlives each test, so this line
        // needs the pink picture not to have been requested earlier in the run.
        QVERIFY(!MenuIconCache::contains(u"status-done-0.0-pink"_qs));
        const QIcon pink = StatusIcon::menuImage(finished);
        QVERIFY(pink.cacheKey() != indigo.cacheKey());
        QVERIFY(MenuIconCache::contains(u"status-done-0.0-pink"_qs));
        QCOMPARE(picture(pink).pixelColor(16, 4).rgb(), Theme::color(AccentChoice::pink).rgb());
        // The pictures made for another accent stay.
        QVERIFY(MenuIconCache::contains(u"status-done-0.0-indigo"_qs));
        Theme::publishAccent(AccentChoice::indigo);
        // Back on indigo, the first picture is found again, not redrawn.
        QCOMPARE(StatusIcon::menuImage(finished).cacheKey(), indigo.cacheKey());
    }

    void priorityImages_greyBarsOrangeBadge()
    {
        const QImage medium = picture(PriorityIcon::menuImage(PriorityLevel::medium));
        QCOMPARE(medium.size(), QSize(32, 32));
        // The first bar's middle, 1 + 0.18 × 14 points from the left, near the bottom of the glyph.
        const QColor bar = medium.pixelColor(qRound((1 + 0.18 * 14) * 2), (1 + 13) * 2 - 3);
        QCOMPARE(bar.toRgb().rgb() & 0xffffff, Theme::neutral().rgb() & 0xffffff);
        const QImage urgent = picture(PriorityIcon::menuImage(PriorityLevel::urgent));
        QCOMPARE(urgent.pixelColor(6, 16).rgb(), Theme::urgent().rgb());
    }
};

QTEST_MAIN(MenuImagesTest)
#include "tst_menuimages.moc"
