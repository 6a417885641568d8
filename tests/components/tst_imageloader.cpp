/*
 * Runs an image loader against real HTTP servers on this machine that answer from a script and
 * record what they were asked. A test queues replies, asks for a picture either as an awaited task
 * or as a request announced by signal, then compares the picture, the cache and the recorded
 * requests. Servers and loader are made anew for each test row, so cache, credentials and cookies
 * start empty. The subjects are sharing and caching, where credentials and cookies may travel,
 * which local files may be read, and limits on size, memory and time.
 */
#include "support/FakeTracker.h"
#include "support/PictureFiles.h"
#include "support/Settled.h"
#include "views/components/ImageLoader.h"

#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

// Test columns store their values through Qt's meta-type system, so the types used in them are
// declared to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(ImageLoader::Bound)

namespace {

// Kept as bytes because recorded headers are compared as bytes; authorize() is given the same text
// as a QString.
const QByteArray header = "Basic c2VjcmV0";

// One flat colour fills the picture, so pixel (0, 0) is enough to tell which scripted reply a test
// received.
QByteArray pngBytes(QColor color)
{
    return PictureFiles::png(QSize(4, 3), color);
}

ScriptedReply picture(QColor color = Qt::red)
{
    return ScriptedReply::bytes(200, pngBytes(color), "image/png");
}

// What happens between a picture on the site that sets a cookie and the next picture.
enum class CookieStep
{
    nothing,
    anotherPort,
    // The address asked for is still on the site's own port; only the redirect leads to the other
    // one.
    redirectToAnotherPort,
    signOut,
    // Another header is set for the same site with no sign-out in between.
    secondAccount,
};

QString withPorts(QString text, quint16 port, quint16 otherPort)
{
    return text.replace(u"{port}"_qs, QString::number(port))
        .replace(u"{other}"_qs, QString::number(otherPort));
}

} // namespace

// Has to follow the enum's definition and, like the declarations above, stay outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CookieStep)

class ImageLoaderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // A second server on the same host. Only the port tells the two apart, which makes them
    // different origins.
    std::unique_ptr<FakeTracker> m_otherPort;
    std::unique_ptr<ImageLoader> m_loader;

    // Waits for the task to finish and returns its picture, asking without a bound. A refused or
    // failed picture comes back as a null QImage, so callers test isNull() before they trust a
    // pixel.
    QImage load(const QUrl &url) { return settle(m_loader->image(url)).result(); }

private Q_SLOTS:
    void init();
    void cleanup();

    void twoCallersTogether_shareOneRequest();
    void cachedPicture_isServedWithoutARequest();
    void failures_giveNothingAndAreAskedAgain_data();
    void failures_giveNothingAndAreAskedAgain();
    void addressesThatAreNotWeb_areRefusedBeforeTheNetwork_data();
    void addressesThatAreNotWeb_areRefusedBeforeTheNetwork();
    void header_goesOnlyToTheSiteOrigin_data();
    void header_goesOnlyToTheSiteOrigin();
    void header_isNotSentOverPlainHttpOffThisMachine();
    void redirect_offTheSite_dropsTheHeader();
    void credentialsRule_data();
    void credentialsRule();
    void request_announcesTheArrivalOnce();
    void request_failureIsNotAnnounced();
    void localFiles_areReadOnlyInsideTheAllowedFolder_data();
    void localFiles_areReadOnlyInsideTheAllowedFolder();
    void withdrawingTheFolder_dropsItsPictures();
    void pictureBombs_areDecodedAtTheirPlaceOrRefused_data();
    void pictureBombs_areDecodedAtTheirPlaceOrRefused();
    void lyingHeaders_areHeldToTheBoundsOnceDecoded_data();
    void lyingHeaders_areHeldToTheBoundsOnceDecoded();
    void bodyPastTheBound_isGivenUp_data();
    void bodyPastTheBound_isGivenUp();
    void decodedPictures_stayWithinTheBudget_leastRecentlyUsedFirst();
    void smallerPictureCached_isFetchedAgainForALargerPlace();
    void cookie_goesOnlyToItsOriginWithinItsSession_data();
    void cookie_goesOnlyToItsOriginWithinItsSession();
    void slowPictures_neverHoldBackTheOthers();
    void pictureThatNeverEnds_isGivenUpAtItsDeadline();
};

// Qt Test runs this before each data row, not just once for each test function.
void ImageLoaderTest::init()
{
    // Pictures follow the system's proxies whatever the process as a whole does, a choice of each build of
    // Qt.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    m_tracker = std::make_unique<FakeTracker>();
    m_otherPort = std::make_unique<FakeTracker>();
    // When a check fails in init(), Qt Test skips the test function itself and goes on to
    // cleanup().
    QVERIFY(m_tracker->start());
    QVERIFY(m_otherPort->start());
    m_loader = std::make_unique<ImageLoader>();
}

void ImageLoaderTest::cleanup()
{
    // Set by the proxy test alone. It is undone here because a failed check returns from that test
    // early, and the variable would otherwise reach the tests after it.
    qunsetenv("http_proxy");
    // The loader goes before the servers, since it may still hold open requests:
    // slowPictures_neverHoldBackTheOthers ends with eight of them unanswered.
    m_loader.reset();
    m_otherPort.reset();
    m_tracker.reset();
}

void ImageLoaderTest::twoCallersTogether_shareOneRequest()
{
    ScriptedReply slow = picture(Qt::blue);
    // The delay keeps the first request open while the second caller arrives, so the cache cannot
    // be what serves it.
    slow.delay = 100ms;
    m_tracker->enqueue("GET", u"avatar/a.png"_qs, slow);
    const QUrl url = m_tracker->url(u"avatar/a.png"_qs);

    // Both tasks are started before either is waited for. Settling the first one before the second
    // call would test the cache instead of the sharing.
    QCoro::Task<QImage> first = m_loader->image(url);
    QCoro::Task<QImage> second = m_loader->image(url);
    // A QCoro task can be moved but not copied, hence the std::move into settle().
    const QImage a = settle(std::move(first)).result();
    const QImage b = settle(std::move(second)).result();

    QCOMPARE(m_tracker->requests().size(), 1);
    QCOMPARE(a.size(), QSize(4, 3));
    QCOMPARE(b.size(), QSize(4, 3));
    QCOMPARE(a.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(b.pixelColor(0, 0), QColor(Qt::blue));
}

void ImageLoaderTest::cachedPicture_isServedWithoutARequest()
{
    const QUrl url = m_tracker->url(u"avatar/b.png"_qs);
    // cached() only looks: it gives a null picture for an unknown address and starts no request,
    // as the count of one at the end confirms.
    QVERIFY(m_loader->cached(url).isNull());
    m_tracker->enqueue("GET", u"avatar/b.png"_qs, picture(Qt::green));
    QCOMPARE(load(url).pixelColor(0, 0), QColor(Qt::green));

    QCOMPARE(m_loader->cached(url).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(load(url).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(m_tracker->requests().size(), 1);
    // Exactly that address: another query is another picture.
    QVERIFY(m_loader->cached(m_tracker->url(u"avatar/b.png?size=48"_qs)).isNull());
}

void ImageLoaderTest::failures_giveNothingAndAreAskedAgain_data()
{
    QTest::addColumn<ScriptedReply>("failure");
    // The error statuses carry a real picture: only the status may decide.
    QTest::newRow("not found") << ScriptedReply::bytes(404, pngBytes(Qt::red), "image/png");
    QTest::newRow("forbidden") << ScriptedReply::bytes(403, pngBytes(Qt::red), "image/png");
    QTest::newRow("server error") << ScriptedReply::bytes(500, pngBytes(Qt::red), "image/png");
    // Status 200 with a body that does not decode: here the status cannot be the reason for
    // refusing, only the content.
    QTest::newRow("not a picture") << ScriptedReply::bytes(200, "<html>login</html>", "text/html");
    QTest::newRow("empty body") << ScriptedReply::bytes(200, QByteArray(), "image/png");
    QTest::newRow("connection dropped") << ScriptedReply::garbage(QByteArray());
}

// A failure must leave no trace. If the loader remembered it, the second load would give nothing,
// although the server by then has a good picture to offer.
void ImageLoaderTest::failures_giveNothingAndAreAskedAgain()
{
    QFETCH(ScriptedReply, failure);
    const QUrl url = m_tracker->url(u"avatar/c.png"_qs);
    m_tracker->enqueue("GET", u"avatar/c.png"_qs, failure);

    QVERIFY(load(url).isNull());
    QVERIFY(m_loader->cached(url).isNull());

    // Qt itself may ask once more when a connection drops before any answer: count from here.
    const qsizetype asked = m_tracker->requests().size();
    m_tracker->enqueue("GET", u"avatar/c.png"_qs, picture(Qt::yellow));
    QCOMPARE(load(url).pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(m_tracker->requests().size(), asked + 1);
}

// The rows name a kind and not an address, because the real addresses need the running server's
// port and a file in a temporary folder.
void ImageLoaderTest::addressesThatAreNotWeb_areRefusedBeforeTheNetwork_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << u"file"_qs;
    QTest::newRow("data") << u"data"_qs;
    QTest::newRow("javascript") << u"javascript"_qs;
    QTest::newRow("ftp") << u"ftp"_qs;
    QTest::newRow("no host") << u"nohost"_qs;
}

void ImageLoaderTest::addressesThatAreNotWeb_areRefusedBeforeTheNetwork()
{
    QFETCH(QString, kind);
    // Every one of these names a real picture that the network layer itself would happily read.
    QTemporaryDir folder;
    QFile file(folder.filePath(u"secret.png"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::red));
    file.close();
    const QHash<QString, QUrl> urls{
        {u"file"_qs, QUrl::fromLocalFile(file.fileName())},
        {u"data"_qs, QUrl(u"data:image/png;base64,"_qs + QString::fromLatin1(pngBytes(Qt::red).toBase64()))},
        {u"javascript"_qs, QUrl(u"javascript:alert(1)"_qs)},
        {u"ftp"_qs, QUrl(u"ftp://127.0.0.1:%1/a.png"_qs.arg(m_tracker->port()))},
        {u"nohost"_qs, QUrl(u"http:///a.png"_qs)},
    };
    const QUrl url = urls.value(kind);
    // The spy has to exist before the first load, as it records only signals emitted after it is
    // connected.
    QSignalSpy arrivals(m_loader.get(), &ImageLoader::imageReady);

    QVERIFY(load(url).isNull());
    // The second way in is tried as well: both the awaited call and the announced request must
    // refuse the address.
    m_loader->request(url);
    // An absence cannot be waited for, so the event loop runs for 50 ms to give a wrongly started
    // request or signal time to show itself.
    QTest::qWait(50);
    QVERIFY(m_loader->cached(url).isNull());
    QCOMPARE(arrivals.size(), 0);
    QCOMPARE(m_tracker->requests().size(), 0);
}

void ImageLoaderTest::header_goesOnlyToTheSiteOrigin_data()
{
    QTest::addColumn<std::optional<QString>>("site");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("carried");
    // The type is spelled out because a row's values must match the column type exactly; a plain
    // QString in this column would stop the test at run time.
    const std::optional<QString> loopbackSite = u"http://127.0.0.1:{port}"_qs;
    QTest::newRow("the site's origin") << loopbackSite << u"http://127.0.0.1:{port}/a.png"_qs << true;
    QTest::newRow("another host") << loopbackSite << u"http://localhost:{port}/a.png"_qs << false;
    QTest::newRow("another host, the other way") << std::optional<QString>(u"http://localhost:{port}"_qs)
                                                 << u"http://127.0.0.1:{port}/a.png"_qs << false;
    QTest::newRow("another port") << loopbackSite << u"http://127.0.0.1:{other}/a.png"_qs << false;
    // Without a port, http means port 80, so this site is a different origin from the server's own
    // port.
    QTest::newRow("the site without its port")
        << std::optional<QString>(u"http://127.0.0.1"_qs) << u"http://127.0.0.1:{port}/a.png"_qs << false;
    QTest::newRow("the site over https") << std::optional<QString>(u"https://127.0.0.1:{port}"_qs)
                                         << u"http://127.0.0.1:{port}/a.png"_qs << false;
    QTest::newRow("cleared by the store")
        << std::optional<QString>() << u"http://127.0.0.1:{port}/a.png"_qs << false;
}

void ImageLoaderTest::header_goesOnlyToTheSiteOrigin()
{
    QFETCH(std::optional<QString>, site);
    QFETCH(QString, address);
    QFETCH(bool, carried);
    const quint16 port = m_tracker->port();
    const quint16 other = m_otherPort->port();
    // The store first signs in, then (for the last row) signs out, as it does through its seam.
    m_loader->authorize(m_tracker->site(), QString::fromLatin1(header));
    if (site)
        m_loader->authorize(QUrl(withPorts(*site, port, other)), QString::fromLatin1(header));
    else
        m_loader->authorize(std::nullopt, std::nullopt);
    // Either server may be the one asked, depending on the row, so both have a picture ready.
    m_tracker->enqueueNext(picture());
    m_otherPort->enqueueNext(picture());

    QVERIFY(!load(QUrl(withPorts(address, port, other))).isNull());

    // Joining both records lets one check cover all rows: exactly one request was made, whichever
    // server got it.
    const QList<RecordedRequest> all = m_tracker->requests() + m_otherPort->requests();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().hasHeader("Authorization"), carried);
    if (carried)
        QCOMPARE(all.first().header("Authorization"), header);
}

// The request goes to a host that is not on this machine by name, yet it reaches the fake server
// through the proxy setting, so the headers can be read there.
void ImageLoaderTest::header_isNotSentOverPlainHttpOffThisMachine()
{
    // A site at https://example.test: its pictures spelled with http would carry the token in the clear.
    // The fake tracker stands in as the desktop's proxy, which sees the request as it would travel.
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(m_tracker->port()));
    m_loader->authorize(QUrl(u"https://example.test"_qs), QString::fromLatin1(header));
    m_tracker->enqueueNext(picture());

    QVERIFY(!load(QUrl(u"http://example.test/a.png"_qs)).isNull());

    QCOMPARE(m_tracker->requests().size(), 1);
    // The Host header proves that the request was meant for example.test and merely passed through
    // the proxy. Without this, a missing Authorization header could have another cause.
    QCOMPARE(m_tracker->lastRequest().header("Host"), QByteArray("example.test"));
    QVERIFY(!m_tracker->lastRequest().hasHeader("Authorization"));
}

// One load runs through four addresses, and the header is looked at on each of them in turn.
void ImageLoaderTest::redirect_offTheSite_dropsTheHeader()
{
    const quint16 port = m_tracker->port();
    m_loader->authorize(m_tracker->site(), QString::fromLatin1(header));
    // On the site, then off it (another host of the same machine), then back on it: once the header has been
    // left behind it stays behind.
    m_tracker->enqueue("GET", u"a"_qs, ScriptedReply::redirect(302, m_tracker->url(u"b"_qs)));
    m_tracker->enqueue("GET", u"b"_qs,
                       ScriptedReply::redirect(302, QUrl(u"http://localhost:%1/c"_qs.arg(port))));
    m_tracker->enqueue("GET", u"c"_qs, ScriptedReply::redirect(307, m_tracker->url(u"d"_qs)));
    m_tracker->enqueue("GET", u"d"_qs, picture(Qt::cyan));

    QCOMPARE(load(m_tracker->url(u"a"_qs)).pixelColor(0, 0), QColor(Qt::cyan));

    QCOMPARE(m_tracker->requestLines(), QStringList({u"GET a"_qs, u"GET b"_qs, u"GET c"_qs, u"GET d"_qs}));
    QList<bool> carried;
    for (const RecordedRequest &request : m_tracker->requests())
        carried.append(request.hasHeader("Authorization"));
    // The last address is on the site again. Judging each hop by itself would give true, true,
    // false, true; the expected false shows that the decision depends on the path taken so far.
    QCOMPARE(carried, QList<bool>({true, true, false, false}));
}

// These rows ask the rule directly and send nothing, so they can use hosts that do not exist.
// Scheme, host and port must all match after default ports, letter case and host spelling have
// been evened out.
void ImageLoaderTest::credentialsRule_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("carried");
    const QString site = u"https://jira.example.com"_qs;
    QTest::newRow("https site") << site << u"https://jira.example.com/a.png"_qs << true;
    QTest::newRow("https, the default port spelled")
        << site << u"https://jira.example.com:443/a.png"_qs << true;
    QTest::newRow("site spelled with its default port")
        << u"https://jira.example.com:443"_qs << u"https://jira.example.com/a.png"_qs << true;
    QTest::newRow("another port") << site << u"https://jira.example.com:8443/a.png"_qs << false;
    QTest::newRow("site on a port") << u"https://jira.example.com:8443"_qs
                                    << u"https://jira.example.com:8443/a.png"_qs << true;
    QTest::newRow("site on a port, address without")
        << u"https://jira.example.com:8443"_qs << u"https://jira.example.com/a.png"_qs << false;
    QTest::newRow("http off this machine") << site << u"http://jira.example.com/a.png"_qs << false;
    // Host and port are equal here and only the scheme differs, so comparing those two alone would
    // wrongly answer yes.
    QTest::newRow("http on port 443")
        << u"https://jira.example.com:443"_qs << u"http://jira.example.com:443/a.png"_qs << false;
    QTest::newRow("a content network") << site << u"https://cdn.example.com/a.png"_qs << false;
    // The site's name is the tail of the address's host. Subdomains do not count as the site, so
    // an "ends with" comparison would be wrong.
    QTest::newRow("a longer host") << u"https://example.com"_qs << u"https://jira.example.com/a.png"_qs
                                   << false;
    QTest::newRow("a host ending like the site")
        << u"https://example.com"_qs << u"https://evilexample.com/a.png"_qs << false;
    // What stands before the @ is user information; the host is evil.test, although the text
    // begins with the site's address.
    QTest::newRow("user information") << site << u"https://jira.example.com@evil.test/a.png"_qs << false;
    QTest::newRow("letter case") << site << u"https://JIRA.Example.com/a.png"_qs << true;
    // The same host in its ASCII form and in its Unicode form, so the two must be compared in one
    // common form.
    QTest::newRow("international host")
        << u"https://xn--bcher-kva.example"_qs << u"https://bücher.example/a.png"_qs << true;
    QTest::newRow("a file") << site << u"file://jira.example.com/a.png"_qs << false;
    // An IPv6 host holds colons itself: the port must never be read out of the host's text.
    QTest::newRow("ipv6 loopback over http")
        << u"http://[::1]:8080"_qs << u"http://[::1]:8080/a.png"_qs << true;
    QTest::newRow("ipv6 site on a port")
        << u"https://[2001:db8::1]:8443"_qs << u"https://[2001:db8::1]:8443/a.png"_qs << true;
    // Joining host and port with a colon gives "2001:db8::1:8443" for the site, which is also the
    // text of this address's host. Host and port have to be compared as separate values.
    QTest::newRow("ipv6, the port inside another host")
        << u"https://[2001:db8::1]:8443"_qs << u"https://[2001:db8::1:8443]/a.png"_qs << false;
    // Now the port matches too, which leaves the host as the only difference.
    QTest::newRow("ipv6, the port inside another host on the site's port")
        << u"https://[2001:db8::1]:8443"_qs << u"https://[2001:db8::1:8443]:8443/a.png"_qs << false;
    QTest::newRow("ipv6, the default port")
        << u"https://[2001:db8::1]"_qs << u"https://[2001:db8::1]:443/a.png"_qs << true;
    QTest::newRow("ipv6, a longer host")
        << u"https://[2001:db8::1]"_qs << u"https://[2001:db8::1:443]/a.png"_qs << false;
    // Both spell the same IPv6 address, one with the zeros written out.
    QTest::newRow("ipv6, spelled at length")
        << u"https://[2001:db8::1]"_qs << u"https://[2001:0db8:0:0:0:0:0:1]/a.png"_qs << true;
    QTest::newRow("ipv6 loopback, another port")
        << u"http://[::1]:8080"_qs << u"http://[::1:8080]/a.png"_qs << false;
}

void ImageLoaderTest::credentialsRule()
{
    QFETCH(QString, site);
    QFETCH(QString, address);
    QFETCH(bool, carried);
    m_loader->authorize(QUrl(site), QString::fromLatin1(header));
    QCOMPARE(m_loader->mayReceiveCredentials(QUrl(address)), carried);

    // The site alone is not enough: with no header to send, the answer is no for the very address
    // that was just judged.
    m_loader->authorize(QUrl(site), std::nullopt);
    QVERIFY(!m_loader->mayReceiveCredentials(QUrl(address)));
}

// Two requests for the same address before it arrives lead to one fetch and one signal, which
// carries the address so that a listener can tell which picture it was.
void ImageLoaderTest::request_announcesTheArrivalOnce()
{
    const QUrl url = m_tracker->url(u"avatar/d.png"_qs);
    ScriptedReply slow = picture(Qt::magenta);
    slow.delay = 50ms;
    m_tracker->enqueue("GET", u"avatar/d.png"_qs, slow);
    QSignalSpy arrivals(m_loader.get(), &ImageLoader::imageReady);

    m_loader->request(url);
    m_loader->request(url);
    QVERIFY(m_loader->cached(url).isNull());
    QVERIFY(arrivals.wait(5000));

    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.first().first().toUrl(), url);
    QCOMPARE(m_loader->cached(url).pixelColor(0, 0), QColor(Qt::magenta));
    // Asking for a cached picture neither fetches nor announces it again, so a view must look at
    // cached() first and not wait for a signal.
    m_loader->request(url);
    QTest::qWait(50);
    QCOMPARE(m_tracker->requests().size(), 1);
    QCOMPARE(arrivals.size(), 1);
}

void ImageLoaderTest::request_failureIsNotAnnounced()
{
    const QUrl url = m_tracker->url(u"avatar/e.png"_qs);
    QSignalSpy arrivals(m_loader.get(), &ImageLoader::imageReady);
    // Connected before the request is made, so that the server's signal cannot be missed.
    QSignalSpy answered(m_tracker.get(), &FakeTracker::requestReceived);

    m_loader->request(url);
    QVERIFY(answered.wait(5000));
    // The server has the request at this point, but its answer still has to travel back and be
    // handled before a missing signal means anything.
    QTest::qWait(100);

    QCOMPARE(arrivals.size(), 0);
    QVERIFY(m_loader->cached(url).isNull());
}

void ImageLoaderTest::localFiles_areReadOnlyInsideTheAllowedFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("folderAllowed");
    // The colour of the picture that loads; invalid when none may load.
    QTest::addColumn<QColor>("expected");
    QTest::newRow("inside") << u"demo/in.png"_qs << true << QColor(Qt::green);
    QTest::newRow("in a subfolder") << u"demo/sub/deep.png"_qs << true << QColor(Qt::blue);
    QTest::newRow("link to a file inside") << u"demo/link-in.png"_qs << true << QColor(Qt::green);
    QTest::newRow("no folder allowed") << u"demo/in.png"_qs << false << QColor();
    QTest::newRow("dot-dot out") << u"demo/../outside.png"_qs << true << QColor();
    // Climbs from demo/sub to the root and down again to demo/in.png. What counts is where the
    // path ends up, so refusing every ".." would be too strict.
    QTest::newRow("dot-dot out and back") << u"demo/sub/../../demo/in.png"_qs << true << QColor(Qt::green);
    QTest::newRow("link to a file outside") << u"demo/link-out.png"_qs << true << QColor();
    // demo/folder-out links to the root folder, so this names the outside.png beside demo.
    // Checking whether the last part is a link would miss it, because the link is in the middle of
    // the path.
    QTest::newRow("link to a folder outside") << u"demo/folder-out/outside.png"_qs << true << QColor();
    // "demo-other" begins with "demo", so comparing the start of the text without a separator
    // would let it in.
    QTest::newRow("sibling sharing the name's start") << u"demo-other/x.png"_qs << true << QColor();
    QTest::newRow("the folder itself") << u"demo"_qs << true << QColor();
    QTest::newRow("missing") << u"demo/gone.png"_qs << true << QColor();
}

void ImageLoaderTest::localFiles_areReadOnlyInsideTheAllowedFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, folderAllowed);
    QFETCH(QColor, expected);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath(u"demo/sub"_qs));
    QVERIFY(dir.mkpath(u"demo-other"_qs));
    // Leaving the lambda destroys the QFile, which closes and flushes it, so the picture is
    // complete on disk before the loader reads it.
    const auto write = [&](const QString &name, QColor color) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(color));
    };
    write(u"demo/in.png"_qs, Qt::green);
    write(u"demo/sub/deep.png"_qs, Qt::blue);
    write(u"outside.png"_qs, Qt::red);
    write(u"demo-other/x.png"_qs, Qt::red);
    QVERIFY(QFile::link(dir.filePath(u"demo/in.png"_qs), dir.filePath(u"demo/link-in.png"_qs)));
    QVERIFY(QFile::link(dir.filePath(u"outside.png"_qs), dir.filePath(u"demo/link-out.png"_qs)));
    QVERIFY(QFile::link(root.path(), dir.filePath(u"demo/folder-out"_qs)));
    if (folderAllowed)
        m_loader->allowLocalFolder(dir.filePath(u"demo"_qs));
    // The address keeps every ".." as written: the loader itself must see through it.
    const QUrl url = QUrl::fromLocalFile(root.path() + u'/' + path);
    // Guards the test itself: if building the address had already resolved the "..", the dot-dot
    // rows would pass without testing the loader.
    QCOMPARE(url.toLocalFile().contains(u".."_qs), path.contains(u".."_qs));
    QSignalSpy arrivals(m_loader.get(), &ImageLoader::imageReady);

    const QImage loaded = load(url);

    QCOMPARE(loaded.isNull(), !expected.isValid());
    // The rule and the load must agree: allowedLocalFile() gives a path exactly for those rows
    // whose picture loads.
    QCOMPARE(m_loader->allowedLocalFile(url).has_value(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(loaded.pixelColor(0, 0), expected);
        QCOMPARE(m_loader->cached(url).pixelColor(0, 0), expected);
        // A local picture is announced like a fetched one, even when it was asked for through
        // image().
        QCOMPARE(arrivals.size(), 1);
    } else {
        m_loader->request(url);
        QTest::qWait(50);
        QVERIFY(m_loader->cached(url).isNull());
        QCOMPARE(arrivals.size(), 0);
    }
}

// Taking the permission back must also reach what is already in memory. Otherwise a picture read
// earlier could still be shown from the cache after its folder was closed.
void ImageLoaderTest::withdrawingTheFolder_dropsItsPictures()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"in.png"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::green));
    file.close();
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    m_loader->allowLocalFolder(folder.path());
    QVERIFY(!load(url).isNull());

    m_loader->allowLocalFolder(std::nullopt);

    QVERIFY(m_loader->cached(url).isNull());
    QVERIFY(load(url).isNull());
}

void ImageLoaderTest::pictureBombs_areDecodedAtTheirPlaceOrRefused_data()
{
    QTest::addColumn<QSize>("announced");
    QTest::addColumn<ImageLoader::Bound>("bound");
    // Invalid when the picture must be refused.
    QTest::addColumn<QSize>("decoded");
    // With KeepAspectRatioByExpanding the picture fills the whole place and may stick out on one
    // side; with KeepAspectRatio it stays inside the place on both.
    const auto cover = [](int width, int height) {
        return ImageLoader::Bound{QSize(width, height), Qt::KeepAspectRatioByExpanding};
    };
    const auto fit = [](int width, int height) {
        return ImageLoader::Bound{QSize(width, height), Qt::KeepAspectRatio};
    };
    // 5700 × 5700 is 124 MiB decoded, 139 KB on the wire.
    QTest::newRow("avatar") << QSize(5700, 5700) << cover(64, 64) << QSize(64, 64);
    // Covering 400 × 300 needs the larger of 400/5700 and 300/3000, which is 0.1, so 5700 × 3000
    // becomes 570 × 300.
    QTest::newRow("thumbnail, cropped to its tile")
        << QSize(5700, 3000) << cover(400, 300) << QSize(570, 300);
    // Fitting takes the smaller scale, here 680/5700, so a square picture ends at the place's
    // height.
    QTest::newRow("document media") << QSize(5700, 5700) << fit(1120, 680) << QSize(680, 680);
    // A bound left at its defaults does not mean unlimited: the sides are still held to 4096.
    QTest::newRow("no place given") << QSize(5700, 5700) << ImageLoader::Bound{} << QSize(4096, 4096);
    QTest::newRow("small pictures are never enlarged") << QSize(40, 30) << cover(64, 64) << QSize(40, 30);
    // 36 million pixels against the 32.5 million of 5700 × 5700. A small place does not help,
    // because the announced size is refused before any scaling matters.
    QTest::newRow("avatar past the bound") << QSize(6000, 6000) << cover(64, 64) << QSize();
    QTest::newRow("thumbnail past the bound") << QSize(20000, 20000) << cover(400, 300) << QSize();
    // Only 400 high, but 40 million pixels in all, so looking at one side or at the height would
    // not be enough.
    QTest::newRow("media past the bound, a long strip") << QSize(100000, 400) << fit(1120, 680) << QSize();
}

void ImageLoaderTest::pictureBombs_areDecodedAtTheirPlaceOrRefused()
{
    QFETCH(QSize, announced);
    QFETCH(ImageLoader::Bound, bound);
    QFETCH(QSize, decoded);
    const QUrl url = m_tracker->url(u"bomb.png"_qs);
    m_tracker->enqueue("GET", u"bomb.png"_qs,
                       ScriptedReply::bytes(200,
                                            PictureFiles::blankGreyPng(announced.width(), announced.height()),
                                            "image/png"));
    QSignalSpy arrivals(m_loader.get(), &ImageLoader::imageReady);

    const QImage picture = settle(m_loader->image(url, bound)).result();

    QCOMPARE(picture.isNull(), !decoded.isValid());
    // The cache holds what the caller received: the reduced picture, or nothing after a refusal.
    QCOMPARE(m_loader->cached(url).isNull(), !decoded.isValid());
    if (decoded.isValid()) {
        QCOMPARE(picture.size(), decoded);
        QCOMPARE(m_loader->cached(url).size(), decoded);
    }
    QCOMPARE(arrivals.size(), decoded.isValid() ? 1 : 0);
    QVERIFY(m_loader->cachedBytes() <= ImageLoader::cacheBudget);
}

// The announced size cannot be relied on in these rows, so the limits have to be applied again to
// the picture that actually comes out of the decoder.
void ImageLoaderTest::lyingHeaders_areHeldToTheBoundsOnceDecoded_data()
{
    QTest::addColumn<QSize>("decodesTo");
    QTest::addColumn<ImageLoader::Bound>("bound");
    // Invalid when the picture must be refused.
    QTest::addColumn<QSize>("handedOn");
    const ImageLoader::Bound avatar{QSize(64, 64), Qt::KeepAspectRatioByExpanding};
    // Each announces 1 × 1 pixel; 5700 × 5700 is 124 MiB decoded, more than the whole budget, from 35 bytes.
    QTest::newRow("avatar") << QSize(5700, 5700) << avatar << QSize(64, 64);
    // The width decides: 1120/5700 is about 0.1965, and 3000 times that is 589.5, giving 1120 ×
    // 589.
    QTest::newRow("document media") << QSize(5700, 3000)
                                    << ImageLoader::Bound{QSize(1120, 680), Qt::KeepAspectRatio}
                                    << QSize(1120, 589);
    QTest::newRow("no place given") << QSize(5700, 5700) << ImageLoader::Bound{} << QSize(4096, 4096);
    QTest::newRow("past the bound") << QSize(6000, 6000) << avatar << QSize();
}

void ImageLoaderTest::lyingHeaders_areHeldToTheBoundsOnceDecoded()
{
    QFETCH(QSize, decodesTo);
    QFETCH(ImageLoader::Bound, bound);
    QFETCH(QSize, handedOn);
    const QUrl url = m_tracker->url(u"liar.gif"_qs);
    m_tracker->enqueue("GET", u"liar.gif"_qs,
                       ScriptedReply::bytes(200, PictureFiles::lyingGif(decodesTo), "image/gif"));

    const QImage picture = settle(m_loader->image(url, bound)).result();

    // A null QImage reports its size as 0 × 0, while a default QSize is -1 × -1, so the refused
    // row has to be translated before comparing.
    QCOMPARE(picture.size(), handedOn.isValid() ? handedOn : QSize(0, 0));
    QCOMPARE(m_loader->cached(url).size(), picture.size());
    QVERIFY(m_loader->cachedBytes() <= ImageLoader::cacheBudget);
}

void ImageLoaderTest::bodyPastTheBound_isGivenUp_data()
{
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<bool>("shown");
    // A picture followed by bytes its decoder ignores: only the length of the body can refuse it.
    QTest::newRow("within the bound") << qint64(1024 * 1024) << true;
    // The padding alone equals the bound, so the few bytes of the picture in front of it push the
    // body over.
    QTest::newRow("past the bound") << ImageLoader::maxBodyBytes << false;
}

void ImageLoaderTest::bodyPastTheBound_isGivenUp()
{
    QFETCH(qint64, padding);
    QFETCH(bool, shown);
    const QUrl url = m_tracker->url(u"long.png"_qs);
    m_tracker->enqueue(
        "GET", u"long.png"_qs,
        ScriptedReply::bytes(200, pngBytes(Qt::green) + QByteArray(padding, '\0'), "image/png"));

    QCOMPARE(load(url).isNull(), !shown);
    QCOMPARE(m_loader->cached(url).isNull(), !shown);
}

// Fills the cache well beyond its budget while one picture stays in use, which tells eviction by
// last use from eviction by age.
void ImageLoaderTest::decodedPictures_stayWithinTheBudget_leastRecentlyUsedFirst()
{
    const ImageLoader::Bound place{QSize(2000, 2000), Qt::KeepAspectRatio};
    const QByteArray bomb = PictureFiles::blankGreyPng(2400, 2400);
    const auto address = [this](int i) { return m_tracker->url(u"media/%1.png"_qs.arg(i)); };
    m_tracker->enqueue("GET", u"media/0.png"_qs, ScriptedReply::bytes(200, bomb, "image/png"));
    const QImage first = settle(m_loader->image(address(0), place)).result();
    QCOMPARE(first.size(), QSize(2000, 2000));
    // Enough pictures to hold the budget three times over.
    const int count = static_cast<int>(3 * ImageLoader::cacheBudget / first.sizeInBytes()) + 1;

    // The count comes from the size of the first decoded picture, so it follows the pixel format
    // and the budget if either changes.
    for (int i = 1; i < count; ++i) {
        m_tracker->enqueue("GET", u"media/%1.png"_qs.arg(i), ScriptedReply::bytes(200, bomb, "image/png"));
        QVERIFY(!settle(m_loader->image(address(i), place)).result().isNull());
        // The first picture is looked at again and again: it stays, older ones go.
        QVERIFY(!m_loader->cached(address(0)).isNull());
        QVERIFY(m_loader->cachedBytes() <= ImageLoader::cacheBudget);
    }

    // The lower limit matters as well: a cache that emptied itself whenever it was full would
    // satisfy the upper one.
    QVERIFY(m_loader->cachedBytes() > ImageLoader::cacheBudget / 2);
    // Picture 1 was not looked at again after its arrival and is gone, though it is newer than
    // picture 0, which every round kept alive through cached().
    QVERIFY(m_loader->cached(address(1)).isNull());
    QVERIFY(!m_loader->cached(address(count - 1)).isNull());
    // One request for each picture: the repeated looks at picture 0 were answered from memory.
    QCOMPARE(m_tracker->requests().size(), count);
}

void ImageLoaderTest::smallerPictureCached_isFetchedAgainForALargerPlace()
{
    const QUrl url = m_tracker->url(u"avatar/f.png"_qs);
    const QByteArray large = PictureFiles::png(QSize(256, 256), Qt::blue);
    // Two replies are queued for one address; the second is used only if the loader really asks
    // again.
    m_tracker->enqueue("GET", u"avatar/f.png"_qs, ScriptedReply::bytes(200, large, "image/png"));
    m_tracker->enqueue("GET", u"avatar/f.png"_qs, ScriptedReply::bytes(200, large, "image/png"));
    const ImageLoader::Bound small{QSize(32, 32), Qt::KeepAspectRatioByExpanding};
    const ImageLoader::Bound larger{QSize(96, 96), Qt::KeepAspectRatioByExpanding};

    QCOMPARE(settle(m_loader->image(url, small)).result().size(), QSize(32, 32));
    // A smaller place is served from the cache.
    QCOMPARE(settle(m_loader->image(url, {QSize(24, 24), Qt::KeepAspectRatioByExpanding})).result().size(),
             QSize(32, 32));
    // The 32 × 32 picture already covers 24 × 24 and is handed out as it is, without being scaled
    // down again.
    QCOMPARE(m_tracker->requests().size(), 1);

    // 32 pixels are too few for a place of 96, and scaling them up would blur, so the original is
    // fetched anew. The larger result then takes the smaller one's place in the cache.
    QCOMPARE(settle(m_loader->image(url, larger)).result().size(), QSize(96, 96));
    QCOMPARE(m_loader->cached(url).size(), QSize(96, 96));
    QCOMPARE(m_tracker->requests().size(), 2);
}

void ImageLoaderTest::cookie_goesOnlyToItsOriginWithinItsSession_data()
{
    QTest::addColumn<CookieStep>("step");
    QTest::addColumn<bool>("carried");
    QTest::newRow("its own origin, the same session") << CookieStep::nothing << true;
    // Cookies by their standard do not distinguish ports, so an ordinary cookie jar would send
    // this one along. The loader has to separate them by origin itself.
    QTest::newRow("another port of its host") << CookieStep::anotherPort << false;
    QTest::newRow("another port, through a redirect") << CookieStep::redirectToAnotherPort << false;
    QTest::newRow("after signing out") << CookieStep::signOut << false;
    QTest::newRow("a second account on the same site") << CookieStep::secondAccount << false;
}

void ImageLoaderTest::cookie_goesOnlyToItsOriginWithinItsSession()
{
    QFETCH(CookieStep, step);
    QFETCH(bool, carried);
    m_loader->authorize(m_tracker->site(), QString::fromLatin1(header));
    ScriptedReply avatar = picture(Qt::red);
    // Two cookies with Path=/ match any later address on the host, so the path cannot be the
    // reason when one is held back.
    avatar.headers.append({QByteArray("Set-Cookie"), QByteArray("JSESSIONID=s3ss10n; Path=/")});
    avatar.headers.append({QByteArray("Set-Cookie"), QByteArray("pic=1; Path=/")});
    m_tracker->enqueue("GET", u"avatar/a.png"_qs, avatar);
    QVERIFY(!load(m_tracker->url(u"avatar/a.png"_qs)).isNull());

    // The server that ends up delivering the second picture; for the redirect it is the other
    // port, although the request starts at the site.
    FakeTracker *next = step == CookieStep::anotherPort || step == CookieStep::redirectToAnotherPort
                            ? m_otherPort.get()
                            : m_tracker.get();
    QUrl address = next->url(u"avatar/b.png"_qs);
    // The order counts: the address on the other port first serves as the redirect's target and is
    // only then replaced by the one on the site.
    if (step == CookieStep::redirectToAnotherPort) {
        m_tracker->enqueue("GET", u"avatar/moved.png"_qs, ScriptedReply::redirect(302, address));
        address = m_tracker->url(u"avatar/moved.png"_qs);
    }
    if (step == CookieStep::signOut)
        m_loader->authorize(std::nullopt, std::nullopt);
    // The site stays the same and only the header changes, which must end the session just as
    // signing out does.
    if (step == CookieStep::secondAccount)
        m_loader->authorize(m_tracker->site(), u"Basic b3RoZXI="_qs);
    next->enqueue("GET", u"avatar/b.png"_qs, picture(Qt::green));

    QCOMPARE(load(address).pixelColor(0, 0), QColor(Qt::green));

    // Read from the delivering server, so in the redirect row this is the request after the hop
    // and not the one that was redirected.
    const RecordedRequest asked = next->lastRequest();
    QCOMPARE(asked.path, u"avatar/b.png"_qs);
    QCOMPARE(asked.hasHeader("Cookie"), carried);
    // Both cookies come back in a single header, in the order in which they were set.
    if (carried)
        QCOMPARE(asked.header("Cookie"), QByteArray("JSESSIONID=s3ss10n; pic=1"));
}

void ImageLoaderTest::slowPictures_neverHoldBackTheOthers()
{
    // Eight avatars that never answer, more than the connections Qt opens to one host at once.
    constexpr int slow = 8;
    for (int i = 0; i < slow; ++i) {
        m_tracker->enqueue("GET", u"slow/%1.png"_qs.arg(i), ScriptedReply::silence());
        m_loader->request(m_tracker->url(u"slow/%1.png"_qs.arg(i)));
    }
    // All eight must be under way at once. With a limit on connections to one host, some would
    // wait in line and this count would not be reached.
    QTRY_COMPARE_WITH_TIMEOUT(m_tracker->requests().size(), slow, 10'000);

    for (int i = 0; i < 3; ++i) {
        m_tracker->enqueue("GET", u"fast/%1.png"_qs.arg(i), picture(Qt::blue));
        QCOMPARE(load(m_tracker->url(u"fast/%1.png"_qs.arg(i))).pixelColor(0, 0), QColor(Qt::blue));
    }
    // The silent requests are still open, so the fast pictures did not merely get through after
    // the slow ones had been given up.
    QVERIFY(m_loader->isLoading());
}

void ImageLoaderTest::pictureThatNeverEnds_isGivenUpAtItsDeadline()
{
    // A byte every 50 ms: never silent for long, never done.
    m_loader = std::make_unique<ImageLoader>(std::chrono::milliseconds(400));
    const QUrl url = m_tracker->url(u"slow.png"_qs);
    // Bytes that keep arriving would restart a timeout that measures silence, so only a limit on
    // the whole transfer can end this one.
    m_tracker->enqueue("GET", u"slow.png"_qs, ScriptedReply::trickle(50ms));
    m_loader->request(url);
    QVERIFY(m_loader->isLoading());

    // The 10 seconds are the test's own patience; the loader should be done soon after its 400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!m_loader->isLoading(), 10'000);
    QVERIFY(m_loader->cached(url).isNull());
    // Nothing of it is kept: asked again, it is fetched again.
    m_tracker->enqueue("GET", u"slow.png"_qs, picture(Qt::green));
    QCOMPARE(load(url).pixelColor(0, 0), QColor(Qt::green));
}

// Supplies main() with an application object, which the sockets, timers and signals of these tests
// need for their event loop.
QTEST_MAIN(ImageLoaderTest)
#include "tst_imageloader.moc"
