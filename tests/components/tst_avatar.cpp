/*
 * Checks how a user's picture is drawn and fetched: a dashed placeholder for nobody, initials on a
 * disc coloured from the id, and the photo once it has arrived. Drawing is tested by painting into
 * a transparent image and sampling pixels; fetching by real widgets and a list delegate whose
 * photo addresses lead to a FakeTracker that answers from a script and records its requests.
 * ImageLoader and MenuIconCache are reached statically and are not reset between tests, so the
 * tests that fetch use different picture paths.
 */
#include "support/FakeTracker.h"
#include "support/PictureFiles.h"
#include "views/components/Avatar.h"
#include "views/components/ImageLoader.h"
#include "views/components/MenuIconCache.h"

#include <QBuffer>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The buffer writes into the local byte array, and has to be open for writing before the image can
// be saved to it.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Red on the left half, blue on the right: wider than tall, so filling a circle crops its sides.
QImage twoHalves(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    return image;
}

// One flat colour survives scaling and cropping unchanged, so a test can compare a pixel inside
// the disc exactly.
ScriptedReply photo(QColor color)
{
    QImage image(QSize(8, 8), QImage::Format_ARGB32);
    image.fill(color);
    return ScriptedReply::bytes(200, pngBytes(image), "image/png");
}

// Left without an address, the user has no photo to fetch, and the avatar falls back to initials.
JiraUser user(const QString &id, const QString &name, std::optional<QUrl> avatar = std::nullopt)
{
    return JiraUser{id, name, std::nullopt, std::move(avatar)};
}

// The avatar's frame is the whole image. Since the image starts out transparent, an alpha of 0 in
// the result means that nothing was drawn there, which is how the tests find the outside of the
// disc.
QImage painted(const std::optional<JiraUser> &who, const QImage &photo, int size = 40)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Avatar::paint(painter, QRectF(0, 0, size, size), who, photo);
    return image;
}

// Opacity is compared along with the colour, so a transparent pixel never passes for an opaque one
// unless the tolerance is huge.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// QRect's bottom and right are the last pixels inside it, hence the inclusive bounds: QRect(12, 0,
// 16, 2) covers x 12 to 27 and y 0 to 1, 32 pixels. The area must lie within the image.
int countWhere(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Grabbing renders the widget at once, without waiting for a paint event, so the colour is that of
// its present state. The point is looked up in the grab's own pixels, which match the widget's
// coordinates at a pixel ratio of 1.
QColor centreOf(QWidget &widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point);
}

// Paints each row's user as an avatar, the way list delegates do.
class AvatarRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int paints = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The base class declares paint const, so the count needs the cast. The delegate itself is
        // created non-const, which makes writing through it valid.
        ++const_cast<AvatarRowDelegate *>(this)->paints;
        const QRectF frame(option.rect.topLeft(), QSizeF(option.rect.height(), option.rect.height()));
        // Asking for the photo is part of painting: with no photo at hand yet, the null image
        // makes this paint show initials, and a later paint shows the picture.
        Avatar::paint(*painter, frame, rowUser, Avatar::photoToPaint(*painter, frame, rowUser));
    }
    // Rows of 30 give an avatar frame of 30 × 30, whose middle is at (15, 15) from the row's
    // corner.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 30}; }

    std::optional<JiraUser> rowUser;
};

} // namespace

class AvatarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;

private Q_SLOTS:
    void init();
    void cleanup();

    void placeholder_isADashedRingAroundThePerson();
    void initials_sitOnTheUsersDisc();
    void photo_fillsTheCircleAndIsCropped();
    void hue_dependsOnlyOnTheId_data();
    void hue_dependsOnlyOnTheId();
    void toolTip_showsTheNameAsWritten_data();
    void toolTip_showsTheNameAsWritten();
    void twoAvatarsOfOneUser_shareOneRequest();
    void failedPhoto_leavesTheInitialsAndIsAskedAgainWhenShown();
    void noAddress_showsInitialsWithoutARequest();
    void newAddress_dropsTheOldPhoto();
    void delegate_repaintsWhenThePhotoArrives();
    void menuImage_isRenderedOncePerUserWithoutThePhoto();
    void manyHugePhotos_keepOnlyWhatTheirDiscsShow_data();
    void manyHugePhotos_keepOnlyWhatTheirDiscsShow();
};

// A new tracker for each test starts the request count at zero. If it fails to start, Qt Test
// skips the test function.
void AvatarTest::init()
{
    m_tracker = std::make_unique<FakeTracker>();
    QVERIFY(m_tracker->start());
}

void AvatarTest::cleanup()
{
    m_tracker.reset();
}

void AvatarTest::placeholder_isADashedRingAroundThePerson()
{
    const QImage image = painted(std::nullopt, QImage());
    // About 143 on each channel.
    const QColor neutral = QColor::fromRgbF(0.56, 0.56, 0.56);

    // Along the top of the ring, dashes and gaps alternate.
    const QRect ringTop(12, 0, 16, 2);
    // The strip is 32 pixels. Antialiasing leaves the dashes partly transparent, so they are
    // recognised by a loose grey, red equal to blue, and a moderate opacity rather than by an
    // exact colour.
    QVERIFY(countWhere(image, ringTop, [&](QColor c) {
                return c.alpha() > 80 && qAbs(c.red() - neutral.red()) < 30 && c.red() == c.blue();
            }) > 3);
    QVERIFY(countWhere(image, ringTop, [](QColor c) { return c.alpha() < 20; }) > 3);
    // Between the ring and the person, nothing; the person itself is grey.
    QCOMPARE(image.pixelColor(20, 6).alpha(), 0);
    QVERIFY(countWhere(image, QRect(11, 11, 18, 18), [&](QColor c) { return near(c, neutral, 8); }) > 20);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void AvatarTest::initials_sitOnTheUsersDisc()
{
    const JiraUser zoe = user(u"u-moi"_qs, u"Zoé Martin"_qs);
    const QImage image = painted(zoe, QImage());
    const QColor disc = Avatar::discColor(zoe.id);

    // Low in the disc, beneath the letters, the background shows alone. The tolerance leaves room
    // for the shading from top to bottom.
    QVERIFY2(near(image.pixelColor(20, 37), disc, 14), qPrintable(image.pixelColor(20, 37).name()));
    // Lighter towards the top, and round.
    QVERIFY(image.pixelColor(20, 3).valueF() > image.pixelColor(20, 37).valueF());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(39, 39).alpha(), 0);
    // White letters in the middle.
    QVERIFY(countWhere(image, QRect(8, 10, 24, 20), [](QColor c) { return near(c, Qt::white, 30); }) > 10);
}

void AvatarTest::photo_fillsTheCircleAndIsCropped()
{
    const JiraUser zoe = user(u"u-moi"_qs, u"Zoé Martin"_qs);
    // 80 × 40 fills a 40 × 40 circle at its own scale: only its middle half shows, red then blue.
    const QImage image = painted(zoe, twoHalves(QSize(80, 40)));

    // Columns 20 to 59 of the photo show, so its seam at column 40 falls at x = 20. The samples at
    // 17 and 23 stay clear of the seam, where the two colours could blend.
    QCOMPARE(image.pixelColor(8, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(17, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(23, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(32, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    QCOMPARE(image.pixelColor(38, 38).alpha(), 0);
    // The photo replaces the initials: neither red nor blue comes near white, so a single white
    // pixel would be a letter showing through.
    QCOMPARE(countWhere(image, image.rect(), [](QColor c) { return near(c, Qt::white, 30); }), 0);
}

void AvatarTest::hue_dependsOnlyOnTheId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("hue");
    // The hues are written down as numbers so that a change in how they are derived from the id is
    // noticed: users would otherwise change colour.
    QTest::newRow("demo user") << u"u-moi"_qs << 358;
    QTest::newRow("customer") << u"u-client"_qs << 123;
    QTest::newRow("cloud account id") << u"5b10ac8d82e05b22cc7d4ef5"_qs << 28;
    QTest::newRow("one letter") << u"a"_qs << 190;
    QTest::newRow("empty id") << QString() << 341;
    QTest::newRow("accented") << u"Zoé"_qs << 143;
}

void AvatarTest::hue_dependsOnlyOnTheId()
{
    QFETCH(QString, id);
    QFETCH(int, hue);
    const QColor colour = Avatar::discColor(id);
    QCOMPARE(colour.hsvHue(), hue);
    // Saturation and value are kept as fractions of limited precision, so they are compared as
    // whole percentages, 0.42 as 42.
    QCOMPARE(qRound(colour.hsvSaturationF() * 100), 42);
    QCOMPARE(qRound(colour.valueF() * 100), 72);
    QCOMPARE(colour.alpha(), 255);
    // The name plays no part.
    QCOMPARE(painted(user(id, u"Un"_qs), QImage()).pixelColor(20, 37),
             painted(user(id, u"Deux Autres"_qs), QImage()).pixelColor(20, 37));
}

void AvatarTest::toolTip_showsTheNameAsWritten_data()
{
    QTest::addColumn<std::optional<JiraUser>>("who");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nobody") << std::optional<JiraUser>() << u"Non assigné"_qs;
    QTest::newRow("a name") << std::optional<JiraUser>(user(u"1"_qs, u"Zoé Martin"_qs)) << u"Zoé Martin"_qs;
    QTest::newRow("markup in a name")
        << std::optional<JiraUser>(user(u"2"_qs, u"<b>Ève</b> & Cie"_qs)) << u"<b>Ève</b> & Cie"_qs;
    QTest::newRow("an entity in a name")
        << std::optional<JiraUser>(user(u"3"_qs, u"A &amp; B"_qs)) << u"A &amp; B"_qs;
}

void AvatarTest::toolTip_showsTheNameAsWritten()
{
    QFETCH(std::optional<JiraUser>, who);
    QFETCH(QString, shown);
    Avatar avatar(who, 18);
    const QString tip = avatar.toolTip();
    QCOMPARE(tip, Avatar::toolTipFor(who));
    // Tool tips guess between plain and rich text: this one must be read as rich text, escaped.
    QVERIFY(Qt::mightBeRichText(tip));
    // Reading the tip back through a document undoes the escaping. An entity already present in
    // the name needs its ampersand escaped again, or the document would decode it and the text
    // would differ from the name.
    QTextDocument document;
    document.setHtml(tip);
    QCOMPARE(document.toPlainText(), shown);
}

void AvatarTest::twoAvatarsOfOneUser_shareOneRequest()
{
    ScriptedReply slow = photo(Qt::green);
    // The delay keeps the first request unanswered while the second avatar asks for the same
    // address, and leaves time to see the initials below.
    slow.delay = 80ms;
    m_tracker->enqueue("GET", u"avatars/shared.png"_qs, slow);
    const JiraUser zoe = user(u"u-1"_qs, u"Zoé Martin"_qs, m_tracker->url(u"avatars/shared.png"_qs));
    QWidget window;
    auto *first = new Avatar(zoe, 24, &window);
    auto *second = new Avatar(zoe, 24, &window);
    second->move(30, 0);
    window.show();

    QVERIFY(near(centreOf(*first, {12, 20}), Avatar::discColor(zoe.id), 20));
    QTRY_COMPARE(centreOf(*first, {12, 12}), QColor(Qt::green));
    QTRY_COMPARE(centreOf(*second, {12, 12}), QColor(Qt::green));
    // Both avatars turned green on a single request, so the second one joined the first's load or
    // used its result.
    QCOMPARE(m_tracker->requests().size(), 1);
}

void AvatarTest::failedPhoto_leavesTheInitialsAndIsAskedAgainWhenShown()
{
    m_tracker->enqueue("GET", u"avatars/missing.png"_qs, ScriptedReply::empty(404));
    const JiraUser zoe = user(u"u-2"_qs, u"Zoé Martin"_qs, m_tracker->url(u"avatars/missing.png"_qs));
    Avatar avatar(zoe, 24);
    avatar.show();
    QTRY_COMPARE(m_tracker->requests().size(), 1);
    // The tracker has recorded the request, but its 404 may still be on the way; the wait lets it
    // reach the avatar before the initials are checked.
    QTest::qWait(50);
    QVERIFY(near(centreOf(avatar, {12, 21}), Avatar::discColor(zoe.id), 20));

    m_tracker->enqueue("GET", u"avatars/missing.png"_qs, photo(Qt::yellow));
    // Showing the avatar again is what makes it ask again. The new reply must be queued first, or
    // the second request would not find it.
    avatar.hide();
    avatar.show();
    QTRY_COMPARE(centreOf(avatar, {12, 12}), QColor(Qt::yellow));
    // Two requests in all, one per showing: the failure did not set off retries of its own.
    QCOMPARE(m_tracker->requests().size(), 2);
}

void AvatarTest::noAddress_showsInitialsWithoutARequest()
{
    const JiraUser zoe = user(u"u-3"_qs, u"Zoé Martin"_qs);
    Avatar avatar(zoe, 24);
    avatar.show();
    // Gives a request sent by mistake the time to reach the tracker, so that the count of zero
    // means something.
    QTest::qWait(50);
    QVERIFY(near(centreOf(avatar, {12, 21}), Avatar::discColor(zoe.id), 20));
    QCOMPARE(m_tracker->requests().size(), 0);
    QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    QVERIFY(Avatar::photoToPaint(painter, QRectF(0, 0, 24, 24), zoe).isNull());
}

void AvatarTest::newAddress_dropsTheOldPhoto()
{
    m_tracker->enqueue("GET", u"avatars/old.png"_qs, photo(Qt::red));
    ScriptedReply later = photo(Qt::blue);
    // Holds back the second photo long enough to look at the avatar between the two.
    later.delay = 200ms;
    m_tracker->enqueue("GET", u"avatars/new.png"_qs, later);
    JiraUser zoe = user(u"u-4"_qs, u"Zoé Martin"_qs, m_tracker->url(u"avatars/old.png"_qs));
    Avatar avatar(zoe, 24);
    avatar.show();
    QTRY_COMPARE(centreOf(avatar, {12, 12}), QColor(Qt::red));

    zoe.avatarURL = m_tracker->url(u"avatars/new.png"_qs);
    avatar.setUser(zoe);
    // The old photo must go as soon as the address changes, not when the new one arrives;
    // otherwise red would still show here.
    QVERIFY(near(centreOf(avatar, {12, 21}), Avatar::discColor(zoe.id), 20));
    QTRY_COMPARE(centreOf(avatar, {12, 12}), QColor(Qt::blue));

    // Without a user the avatar goes back to its placeholder, and the count below shows that this
    // asks for nothing.
    avatar.setUser(std::nullopt);
    const QImage empty = avatar.grab().toImage();
    QCOMPARE(countWhere(empty, empty.rect(), [](QColor c) { return c == QColor(Qt::blue); }), 0);
    QCOMPARE(m_tracker->requests().size(), 2);
}

void AvatarTest::delegate_repaintsWhenThePhotoArrives()
{
    ScriptedReply slow = photo(Qt::magenta);
    slow.delay = 100ms;
    m_tracker->enqueue("GET", u"avatars/row.png"_qs, slow);
    const JiraUser zoe = user(u"u-5"_qs, u"Zoé Martin"_qs, m_tracker->url(u"avatars/row.png"_qs));

    QStandardItemModel model;
    model.appendRow(new QStandardItem(u"ZOE-1"_qs));
    QListView view;
    auto *delegate = new AvatarRowDelegate(&view);
    delegate->rowUser = zoe;
    view.setItemDelegate(delegate);
    view.setModel(&model);
    // A delegate is not a widget and cannot update itself when a photo arrives, so the viewport it
    // paints on is registered instead.
    Avatar::repaintWhenPhotosArrive(view.viewport());
    view.resize(220, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect row = view.visualRect(model.index(0, 0));
    const QPoint middle = row.topLeft() + QPoint(15, 15);
    QTRY_VERIFY(delegate->paints > 0);
    // The reply is held for 100 ms, so the row is looked at while it still has no photo.
    QVERIFY(view.viewport()->grab().toImage().pixelColor(middle) != QColor(Qt::magenta));
    const int before = delegate->paints;

    QTRY_COMPARE(view.viewport()->grab().toImage().pixelColor(middle), QColor(Qt::magenta));
    QVERIFY(delegate->paints > before);
    // The row was painted several times, some of them during the load, and each paint asked for
    // the photo; still, one request went out.
    QCOMPARE(m_tracker->requests().size(), 1);
}

void AvatarTest::menuImage_isRenderedOncePerUserWithoutThePhoto()
{
    // The photo is already cached: menus still show the initials.
    m_tracker->enqueue("GET", u"avatars/menu.png"_qs, photo(Qt::green));
    const JiraUser zoe = user(u"u-menu"_qs, u"Zoé Martin"_qs, m_tracker->url(u"avatars/menu.png"_qs));
    // Waits, with the event loop running, until the loader has the photo. Without this, initials
    // in the menu could simply mean that the photo was late.
    QVERIFY(!QCoro::waitFor(ImageLoader::shared().image(*zoe.avatarURL)).isNull());
    QVERIFY(!MenuIconCache::contains(u"avatar-u-menu"_qs));

    const QIcon first = Avatar::menuImage(zoe);
    QVERIFY(MenuIconCache::contains(u"avatar-u-menu"_qs));
    // Copies of one QIcon share a cache key, while a fresh rendering would get a new one, so equal
    // keys prove that the icon was reused.
    QCOMPARE(Avatar::menuImage(zoe).cacheKey(), first.cacheKey());
    // Renamed later, the user keeps the first rendering.
    QCOMPARE(Avatar::menuImage(user(u"u-menu"_qs, u"Autre Nom"_qs)).cacheKey(), first.cacheKey());

    // At a pixel ratio of 2, 18 × 18 becomes 36 × 36 pixels. The disc leaves a margin inside them:
    // (18, 1) is still transparent, and (18, 32) has the disc's colour, not the photo's green.
    const QImage picture = first.pixmap(QSize(18, 18), 2.0).toImage();
    QCOMPARE(picture.size(), QSize(36, 36));
    QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(picture.pixelColor(18, 1).alpha(), 0);
    QVERIFY(near(picture.pixelColor(18, 32), Avatar::discColor(zoe.id), 16));

    // Nobody has an entry of its own, so the placeholder and a user's initials are never mixed up.
    QVERIFY(!MenuIconCache::contains(u"avatar-none"_qs));
    const QIcon nobody = Avatar::menuImage(std::nullopt);
    QVERIFY(MenuIconCache::contains(u"avatar-none"_qs));
    QCOMPARE(Avatar::menuImage(std::nullopt).cacheKey(), nobody.cacheKey());
    QVERIFY(nobody.cacheKey() != first.cacheKey());
}

void AvatarTest::manyHugePhotos_keepOnlyWhatTheirDiscsShow_data()
{
    QTest::addColumn<QSize>("decodesTo");
    QTest::addColumn<bool>("shown");
    // Each announces one pixel; 3000 × 3000 is 34 MiB once decoded, 1.3 GiB for the forty.
    QTest::newRow("a GIF whose header lies") << QSize(3000, 3000) << true;
    // At four bytes a pixel, 6000 × 6000 would take 144 million bytes, about 137 MiB for one
    // photo.
    QTest::newRow("a GIF whose header lies, past the bound") << QSize(6000, 6000) << false;
}

// As the comments of an issue whose forty authors have such photos.
void AvatarTest::manyHugePhotos_keepOnlyWhatTheirDiscsShow()
{
    QFETCH(QSize, decodesTo);
    QFETCH(bool, shown);
    constexpr int count = 40;
    constexpr int side = 24;
    const QByteArray body = PictureFiles::lyingGif(decodesTo);
    QWidget window;
    for (int i = 0; i < count; ++i) {
        // The size and the index make every address different, so no two avatars share a load and
        // forty requests are expected from each row of the table.
        const QString path = u"avatars/huge-%1-%2.gif"_qs.arg(decodesTo.width()).arg(i);
        m_tracker->enqueue("GET", path, ScriptedReply::bytes(200, body, "image/gif"));
        auto *avatar =
            new Avatar(user(u"u-%1"_qs.arg(i), u"Zoé Martin"_qs, m_tracker->url(path)), side, &window);
        // Ten to a row, 26 pixels apart: avatar 13 goes to column 3 of row 1, at (78, 26).
        avatar->move((i % 10) * (side + 2), (i / 10) * (side + 2));
    }
    window.show();
    // Both conditions are needed: the loader is also idle before it starts, and a recorded request
    // may still be waiting for its answer or its decoding.
    QTRY_VERIFY_WITH_TIMEOUT(m_tracker->requests().size() == count && !ImageLoader::shared().isLoading(),
                             30'000);
    QCoreApplication::processEvents();

    // Each photo is kept at its disc's pixels, not at the size it decodes to; one past the bound not at all.
    const int pixels = qCeil(side * window.devicePixelRatioF());
    for (const Avatar *avatar : window.findChildren<Avatar *>()) {
        QCOMPARE(avatar->photo().isNull(), !shown);
        if (shown)
            QCOMPARE(avatar->photo().size(), QSize(pixels, pixels));
    }
    // At a ratio of 1 and four bytes a pixel, forty photos of 24 × 24 come to 92,160 bytes.
    QVERIFY(ImageLoader::shared().cachedBytes() <= ImageLoader::cacheBudget);
}

QTEST_MAIN(AvatarTest)
#include "tst_avatar.moc"
