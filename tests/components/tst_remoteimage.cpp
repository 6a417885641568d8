/*
 * Checks a picture view against a scripted server: each test queues replies by path, gives a view
 * one of those addresses, then reads the view's state, the pixels it draws or the number of
 * requests that arrived. The server is new for each test, but the image loader is reached through
 * a shared instance, so the tests use different paths and a picture cached by one cannot answer
 * for another. Replies must be queued before the view or the loader asks for them.
 */
#include "support/FakeTracker.h"
#include "support/PictureFiles.h"
#include "support/Settled.h"
#include "views/components/ImageLoader.h"
#include "views/components/RemoteImage.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The delay holds the reply back, which gives a test time to look at the view while its load is
// still under way.
ScriptedReply pictureReply(QSize size, QColor color, std::chrono::milliseconds delay = 0ms)
{
    ScriptedReply reply = ScriptedReply::bytes(200, PictureFiles::png(size, color), "image/png");
    reply.delay = delay;
    return reply;
}

// The turning indicator, the one child the view has.
QWidget *spinnerOf(const RemoteImage &view)
{
    // The indicator is hidden, not deleted, when loading ends, so the tests can still ask the
    // returned widget whether it is visible.
    return view.findChild<QWidget *>();
}

} // namespace

class RemoteImageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;

private Q_SLOTS:
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
    }

    void cleanup() { m_tracker.reset(); }

    void loadsOnceShown_withTheIndicatorMeanwhile()
    {
        // With the reply held for 150 ms, the indicator can still be seen right after show().
        m_tracker->enqueue("GET", u"pictures/a.png"_qs, pictureReply(QSize(8, 6), Qt::blue, 150ms));
        RemoteImage view(m_tracker->url(u"pictures/a.png"_qs), RemoteImage::ContentMode::fit);
        view.resize(40, 40);
        // Gives a request sent too early time to arrive: a view that has its address and size but
        // was never shown must not load.
        QTest::qWait(50);
        QCOMPARE(m_tracker->requests().size(), 0);

        view.show();
        QVERIFY(spinnerOf(view)->isVisible());
        QTRY_VERIFY(!view.image().isNull());

        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(!view.failed());
        QVERIFY(!spinnerOf(view)->isVisible());
        QCOMPARE(m_tracker->requests().size(), 1);
    }

    void errorStatus_showsThePhotoSymbol()
    {
        // The body is a valid picture, so only the 404 status can make the view fail.
        m_tracker->enqueue("GET", u"pictures/b.png"_qs,
                           ScriptedReply::bytes(404, PictureFiles::png(QSize(8, 6), Qt::red), "image/png"));
        RemoteImage view(m_tracker->url(u"pictures/b.png"_qs), RemoteImage::ContentMode::fill);
        view.resize(40, 40);
        view.show();

        QTRY_VERIFY(view.failed());
        QVERIFY(view.image().isNull());
        QVERIFY(!spinnerOf(view)->isVisible());
        // The symbol, small and faint, at the centre; the rest is the background.
        const QImage drawn = view.grab().toImage();
        const QColor background = drawn.pixelColor(1, 1);
        bool marked = false;
        // The view is 40 pixels wide and high, so rows and columns 12 to 27 are the 16-pixel
        // square around its centre. One pixel there that differs from the corner is enough to show
        // that a symbol was drawn.
        for (int y = 12; y < 28 && !marked; ++y) {
            for (int x = 12; x < 28 && !marked; ++x)
                marked = drawn.pixelColor(x, y) != background;
        }
        QVERIFY(marked);
        QCOMPARE(drawn.pixelColor(38, 38), background);
        QCOMPARE(m_tracker->requests().size(), 1);
    }

    void cachedPicture_isDrawnAtOnce()
    {
        const QUrl url = m_tracker->url(u"pictures/c.png"_qs);
        m_tracker->enqueue("GET", u"pictures/c.png"_qs, pictureReply(QSize(8, 6), Qt::green));
        // Waits until the shared loader holds the picture. The view made next then has its image
        // before it is shown, and the request count stays at 1.
        QVERIFY(!settle(ImageLoader::shared().image(url)).result().isNull());

        RemoteImage view(url, RemoteImage::ContentMode::fit);
        QVERIFY(!view.image().isNull());
        view.show();
        QVERIFY(!spinnerOf(view)->isVisible());
        QCOMPARE(m_tracker->requests().size(), 1);
    }

    // After a failure the symbol stays while the next address loads; the indicator does not come back.
    void failureStaysUntilTheNextAddressHasLoaded()
    {
        m_tracker->enqueue("GET", u"pictures/d.png"_qs, ScriptedReply::empty(500));
        // The delay keeps the second address pending while the checks just after setUrl() run.
        m_tracker->enqueue("GET", u"pictures/e.png"_qs, pictureReply(QSize(8, 6), Qt::yellow, 150ms));
        RemoteImage view(m_tracker->url(u"pictures/d.png"_qs), RemoteImage::ContentMode::fit);
        view.show();
        QTRY_VERIFY(view.failed());

        view.setUrl(m_tracker->url(u"pictures/e.png"_qs));
        QVERIFY(view.failed());
        QVERIFY(!spinnerOf(view)->isVisible());
        QTRY_VERIFY(!view.image().isNull());

        QVERIFY(!view.failed());
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::yellow));
    }

    // A wide picture fills a square by its height, cropped at the sides and at the rounded corners; fitted,
    // it leaves bands above and below.
    void contentModes_fillAndFit_data()
    {
        QTest::addColumn<RemoteImage::ContentMode>("mode");
        QTest::addColumn<bool>("bandsAboveAndBelow");
        QTest::newRow("fill") << RemoteImage::ContentMode::fill << false;
        QTest::newRow("fit") << RemoteImage::ContentMode::fit << true;
    }

    void contentModes_fillAndFit()
    {
        QFETCH(RemoteImage::ContentMode, mode);
        QFETCH(bool, bandsAboveAndBelow);
        // The mode is part of the path, so each row loads its own picture instead of finding the
        // other row's in the cache.
        const QString path = u"pictures/wide-%1.png"_qs.arg(int(mode));
        m_tracker->enqueue("GET", path, pictureReply(QSize(80, 40), Qt::red));
        RemoteImage view(m_tracker->url(path), mode);
        view.setCornerRadius(12);
        view.resize(60, 60);
        view.show();
        QTRY_VERIFY(!view.image().isNull());

        const QImage drawn = view.grab().toImage();
        const QColor background = view.palette().color(QPalette::Window);
        QCOMPARE(drawn.pixelColor(30, 30), QColor(Qt::red));
        // Filling scales 80 by 40 up to 120 by 60, so rows 3 and 56 are red. Fitting scales it
        // down to 60 by 30, which leaves 15 rows free above and below, and both rows lie in those
        // bands.
        QCOMPARE(drawn.pixelColor(30, 3) == QColor(Qt::red), !bandsAboveAndBelow);
        QCOMPARE(drawn.pixelColor(30, 56) == QColor(Qt::red), !bandsAboveAndBelow);
        // The left edge at mid-height is red in both modes: a fitted picture spans the full width,
        // and the 12-pixel corner rounding does not reach row 30.
        QCOMPARE(drawn.pixelColor(1, 30), QColor(Qt::red));
        // The rounded corner is cut off.
        QCOMPARE(drawn.pixelColor(0, 0), background);
    }
};

QTEST_MAIN(RemoteImageTest)
#include "tst_remoteimage.moc"
