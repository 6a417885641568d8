#include "services/jira/ContentEncoding.h"

#include <QtTest>

#include <zlib.h>

using Outcome = ContentEncoding::Expanded::Outcome;

namespace {

// The body compressed by zlib in the format its window names: 15 + 16 for gzip, 15 for a zlib stream, -15
// for a bare deflate stream.
QByteArray deflated(const QByteArray &body, int window)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(int(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

constexpr int gzip = 15 + 16;
constexpr int zlibStream = 15;
constexpr int bare = -15;

const QByteArray text = QByteArray("{\"issues\":[], \"texte\": \"déjà vu\"}").repeated(1000);

} // namespace

Q_DECLARE_METATYPE(Outcome)

class ContentEncodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expand_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("expanded");
        const qint64 room = 1024 * 1024;
        QTest::newRow("gzip") << deflated(text, gzip) << QByteArray("gzip") << room << Outcome::whole << text;
        QTest::newRow("gzip, spelled otherwise")
            << deflated(text, gzip) << QByteArray(" X-GZip ") << room << Outcome::whole << text;
        QTest::newRow("gzip in two members") << deflated(text, gzip) + deflated("fin", gzip)
                                             << QByteArray("gzip") << room << Outcome::whole << text + "fin";
        QTest::newRow("a zlib stream called gzip")
            << deflated(text, zlibStream) << QByteArray("gzip") << room << Outcome::whole << text;
        QTest::newRow("deflate") << deflated(text, zlibStream) << QByteArray("deflate") << room
                                 << Outcome::whole << text;
        QTest::newRow("deflate sent bare")
            << deflated(text, bare) << QByteArray("deflate") << room << Outcome::whole << text;
        QTest::newRow("exactly the bound")
            << deflated(text, gzip) << QByteArray("gzip") << qint64(text.size()) << Outcome::whole << text;
        QTest::newRow("a byte past the bound") << deflated(text, gzip) << QByteArray("gzip")
                                               << qint64(text.size() - 1) << Outcome::tooLong << QByteArray();
        QTest::newRow("far past the bound") << deflated(QByteArray(64 * 1024 * 1024, ' '), gzip)
                                            << QByteArray("gzip") << room << Outcome::tooLong << QByteArray();
        const QByteArray whole = deflated(text, gzip);
        QTest::newRow("cut short") << whole.left(whole.size() / 2) << QByteArray("gzip") << room
                                   << Outcome::broken << QByteArray();
        QTest::newRow("not compressed")
            << text << QByteArray("gzip") << room << Outcome::broken << QByteArray();
        QTest::newRow("an encoding never asked for")
            << deflated(text, gzip) << QByteArray("br") << room << Outcome::broken << QByteArray();
        QTest::newRow("two encodings in a row")
            << deflated(deflated(text, gzip), gzip) << QByteArray("gzip, gzip") << room << Outcome::broken
            << QByteArray();
        QTest::newRow("no body") << QByteArray() << QByteArray("gzip") << room << Outcome::whole
                                 << QByteArray();
        for (const char *encoding : {"br", "zstd", "gzip, gzip", "x-inconnu"})
            QTest::addRow("no body, %s", encoding)
                << QByteArray() << QByteArray(encoding) << room << Outcome::whole << QByteArray();
        QTest::newRow("identity") << text << QByteArray("identity") << room << Outcome::whole << text;
        QTest::newRow("identity past the bound")
            << text << QByteArray("identity") << qint64(10) << Outcome::tooLong << QByteArray();
    }
    void expand()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, maxBytes);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, expanded);
        QVERIFY(!body.isEmpty() || expanded.isEmpty());

        const ContentEncoding::Expanded result = ContentEncoding::expand(body, encoding, maxBytes);

        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.bytes, expanded);
    }
};

QTEST_APPLESS_MAIN(ContentEncodingTest)
#include "tst_contentencoding.moc"
