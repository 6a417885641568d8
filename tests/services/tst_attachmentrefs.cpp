/*
 * Checks that AttachmentRefs::ids collects attachment ids from a text by looking for known paths
 * followed by digits. The result lists an id once, at the place of its first appearance, and is
 * empty when nothing matches.
 */
#include "services/AttachmentRefs.h"

#include <QtTest>

class AttachmentRefsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ids_data()
    {
        // The optional lets a row tell absent text from empty text, though both must give an empty
        // list.
        QTest::addColumn<std::optional<QString>>("html");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("each id once, in order of first appearance")
            << std::optional(u"<p><img src=\"/secure/attachment/10001/a.png\"></p>"
                             "<a href=\"https://x.atlassian.net/rest/api/3/attachment/content/10002\">b</a>"
                             "<img src=\"/secure/attachment/10001/a.png\">"_qs)
            << QStringList{u"10001"_qs, u"10002"_qs};
        QTest::newRow("thumbnail") << std::optional(u"<img src=\"/rest/api/3/attachment/thumbnail/77\">"_qs)
                                   << QStringList{u"77"_qs};
        // Ids 3, 1, 3, 2 give 3, 1, 2: duplicates go but nothing is sorted. The paths stand
        // outside any tag, so the match doesn't depend on markup.
        QTest::newRow("later first appearance comes later")
            << std::optional(
                   u"/attachment/content/3 /secure/attachment/1 /attachment/content/3 /attachment/thumbnail/2"_qs)
            << QStringList{u"3"_qs, u"1"_qs, u"2"_qs};
        QTest::newRow("thumbnail without digits")
            << std::optional(u"<img src=\"/attachment/thumbnail/\">"_qs) << QStringList();
        QTest::newRow("case-sensitive")
            << std::optional(u"<img src=\"/Secure/Attachment/1\">"_qs) << QStringList();
        QTest::newRow("path must start with a slash")
            << std::optional(u"secure/attachment/5"_qs) << QStringList();
        // The first lacks "secure" before it or "content" or "thumbnail" after it; the second
        // lacks "attachment".
        QTest::newRow("other attachment paths")
            << std::optional(u"/attachment/10001 /secure/thumbnail/3"_qs) << QStringList();
        // The id ends at the first character that is no digit, here the x.
        QTest::newRow("all the digits")
            << std::optional(u"/secure/attachment/123456789x"_qs) << QStringList{u"123456789"_qs};
        // Arabic-Indic digits match too and are returned as written, not converted to ASCII.
        QTest::newRow("any decimal digit, as the rule reads")
            << std::optional(u"/secure/attachment/\u0661\u0662"_qs) << QStringList{u"\u0661\u0662"_qs};
        QTest::newRow("empty text") << std::optional(QString()) << QStringList();
        QTest::newRow("absent text") << std::optional<QString>() << QStringList();
    }
    void ids()
    {
        QFETCH(std::optional<QString>, html);
        QFETCH(QStringList, expected);
        QCOMPARE(AttachmentRefs::ids(html), expected);
    }
};

QTEST_APPLESS_MAIN(AttachmentRefsTest)
#include "tst_attachmentrefs.moc"
