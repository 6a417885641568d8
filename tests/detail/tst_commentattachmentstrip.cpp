/*
 * Checks which attachments of an issue count as referred to by a comment, and how the strip of
 * chips shows them. A table feeds comments built from ids and an optional ADF body to
 * referencedAttachments and compares the resulting ids, order included. The widget tests then tie
 * a strip to a DetailContext, change the comment, the attachments or the previewer, and look at
 * the chips. The helpers and the rows share site and issueFiles, so changing an id or a name there
 * changes the expected results.
 */
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/CommentAttachmentStrip.h"
#include "views/detail/DetailContext.h"

#include "support/NodeFixture.h"
#include "support/PreviewerHarness.h"

#include <QtTest>

namespace {

// Must stay above issueFiles: stripFile reads it while that list is initialised, and globals of
// one source file are initialised from top to bottom.
const QString site = u"https://example.atlassian.net"_qs;

// The content address is built from the name and holds no id, so b.png ends in /files/b.png. A
// link to it can be matched by comparing addresses, not by reading an id out of the path.
Attachment stripFile(const QString &id, const QString &name, const QString &mime = u"application/pdf"_qs)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = name;
    attachment.mimeType = mime;
    attachment.size = 12;
    attachment.contentURL = QUrl(site + u"/files/"_qs + name);
    return attachment;
}

// Rows use 99 and 555 as ids unknown to the issue, so neither may be added here. The last name has
// a space and an accent, for the rows that compare encoded and typed addresses.
const QList<Attachment> issueFiles = {stripFile(u"10"_qs, u"a.pdf"_qs),
                                      stripFile(u"11"_qs, u"b.png"_qs, u"image/png"_qs),
                                      stripFile(u"12"_qs, u"c.log"_qs), stripFile(u"13"_qs, u"d.txt"_qs),
                                      stripFile(u"14"_qs, u"mon plan é.png"_qs, u"image/png"_qs)};

// A paragraph holding a link to each address, then a media of each id.
ADFNode bodyWith(const QStringList &links, const QStringList &media = {})
{
    // The paragraph is appended even when links is empty, so a body with one media holds an empty
    // paragraph followed by one mediaSingle.
    ADFNode paragraph(u"paragraph"_qs);
    for (const QString &link : links) {
        ADFNode text(u"text"_qs);
        text.setText(u"lien"_qs);
        // The address sits in the mark's href while the text is the same word for every link, so a
        // match can't come from the visible text.
        text.setMarks(QList{ADFMark::fromJson(
            QJsonObject{{u"type"_qs, u"link"_qs}, {u"attrs"_qs, QJsonObject{{u"href"_qs, link}}}})});
        paragraph.editContent().append(text);
    }
    ADFNode document(u"doc"_qs);
    document.editContent().append(paragraph);
    for (const QString &id : media) {
        ADFNode one(u"media"_qs);
        // The id is on the media, one level inside its mediaSingle, so finding it takes a walk
        // below the document's direct children.
        one.setAttribute(u"kestreluxAttachmentID"_qs, JSONValue(id));
        ADFNode single(u"mediaSingle"_qs);
        single.editContent().append(one);
        document.editContent().append(single);
    }
    return document;
}

// A body of nullopt is a comment without a body, which is not the same as an empty document. The
// comment id is fixed, so a strip given a second comment from here sees the same id with other
// content.
Comment commentWith(QStringList ids, std::optional<ADFNode> body)
{
    Comment comment;
    comment.id = u"c1"_qs;
    comment.attachmentIDs = std::move(ids);
    comment.body = std::move(body);
    return comment;
}

// Order and duplicates are kept, so comparing the result also checks the sequence and that nothing
// comes twice.
QStringList idsOf(const QList<Attachment> &attachments)
{
    QStringList ids;
    for (const Attachment &attachment : attachments)
        ids.append(attachment.id);
    return ids;
}

} // namespace

class CommentAttachmentStripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheAttachmentsACommentRefersTo_data()
    {
        QTest::addColumn<Comment>("comment");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("nothing") << commentWith({}, std::nullopt) << QStringList();
        // 12 comes before 10 although the issue lists 10 first: the comment's order wins.
        QTest::newRow("its own, in order")
            << commentWith({u"12"_qs, u"10"_qs}, std::nullopt) << QStringList{u"12"_qs, u"10"_qs};
        QTest::newRow("an id twice") << commentWith({u"11"_qs, u"11"_qs}, std::nullopt)
                                     << QStringList{u"11"_qs};
        QTest::newRow("an id the issue no longer has")
            << commentWith({u"99"_qs, u"10"_qs}, std::nullopt) << QStringList{u"10"_qs};
        // The content address of 13 ends in /files/d.txt, so this link can match only through the
        // id in its path.
        QTest::newRow("a link to an attachment address")
            << commentWith({}, bodyWith({site + u"/rest/api/3/attachment/content/13"_qs}))
            << QStringList{u"13"_qs};
        QTest::newRow("a secure attachment address, its first id")
            << commentWith({}, bodyWith({site + u"/secure/attachment/12/c.log"_qs})) << QStringList{u"12"_qs};
        QTest::newRow("a link equal to a content address")
            << commentWith({}, bodyWith({site + u"/files/b.png"_qs})) << QStringList{u"11"_qs};
        // The typed and the percent-encoded spelling must both find 14, so the comparison can't be
        // one of raw strings.
        QTest::newRow("a link equal to a content address, encoded")
            << commentWith({}, bodyWith({site + u"/files/mon%20plan%20%C3%A9.png"_qs}))
            << QStringList{u"14"_qs};
        QTest::newRow("a link equal to a content address, as typed")
            << commentWith({}, bodyWith({site + u"/files/mon plan é.png"_qs})) << QStringList{u"14"_qs};
        // The first link has the path of b.png on another host, the second the right host with a
        // path that names no attachment. Neither may match.
        QTest::newRow("any other link")
            << commentWith({}, bodyWith({u"https://example.com/files/b.png"_qs, site + u"/browse/WEB-1"_qs}))
            << QStringList();
        // The links give 10 then 12, but 12 is already there as the comment's own id, so the
        // result is 12, 10.
        QTest::newRow("own first, then links, each once")
            << commentWith({u"12"_qs}, bodyWith({site + u"/attachment/thumbnail/10"_qs,
                                                 site + u"/attachment/content/12"_qs}))
            << QStringList{u"12"_qs, u"10"_qs};
        QTest::newRow("a link to an id of another issue")
            << commentWith({}, bodyWith({site + u"/attachment/content/555"_qs})) << QStringList();
        // 10 is dropped because the body shows it as media. 11 is both an own id and a link, and
        // stays once.
        QTest::newRow("inline media are left out")
            << commentWith({u"10"_qs, u"11"_qs}, bodyWith({site + u"/attachment/content/11"_qs}, {u"10"_qs}))
            << QStringList{u"11"_qs};
        QTest::newRow("its only attachment shown inline")
            << commentWith({u"10"_qs}, bodyWith({}, {u"10"_qs})) << QStringList();
    }
    void findsTheAttachmentsACommentRefersTo()
    {
        QFETCH(Comment, comment);
        QFETCH(QStringList, shown);
        QCOMPARE(idsOf(referencedAttachments(comment, issueFiles)), shown);
    }

    void showsAChipPerAttachmentAndNothingWithoutThem()
    {
        QWidget bubble;
        DetailContext context;
        context.setAttachments(issueFiles);
        auto *strip =
            new CommentAttachmentStrip(commentWith({u"10"_qs}, bodyWith({}, {u"10"_qs})), &context, &bubble);
        // The parent has to be shown first: isVisible() is false for a child of a hidden widget,
        // while isHidden() tells whether the strip itself was hidden.
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        // The comment's one attachment is already shown inline, so there is no chip and the strip
        // hides itself.
        QVERIFY(strip->isHidden());
        QVERIFY(strip->chips().isEmpty());

        strip->setComment(commentWith({u"12"_qs, u"11"_qs}, std::nullopt));
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->chips().size(), 2);
        AttachmentChip *first = strip->chips().first();
        QCOMPARE(first->attachment().id, u"12"_qs);
        QVERIFY(first->toolTip().contains(u"c.log · clic pour l'aperçu"_qs));
        QVERIFY(!first->showsPicture());
        // A picture with an address shows it; the chip's text column never passes 180.
        QVERIFY(strip->chips().at(1)->showsPicture());
        // The sum is 229 pixels, 180 of them for the text column.
        for (AttachmentChip *chip : strip->chips())
            QVERIFY(chip->sizeHint().width() <= 5 + 28 + 7 + 180 + 5 + 4);

        // An attachment deleted from the issue leaves every strip.
        context.setAttachments({issueFiles.at(0), issueFiles.at(1)});
        // Changing the context is enough, without another setComment: the comment refers to 12 and
        // 11, the context now holds 10 and 11, so 11 is left.
        QCOMPARE(strip->chips().size(), 1);
        context.setAttachments({});
        QVERIFY(strip->isHidden());
    }

    void aLongNameKeepsTheChipNarrow()
    {
        DetailContext context;
        Attachment longName =
            stripFile(u"20"_qs, u"compte-rendu-de-la-réunion-du-comité-de-pilotage-mars.pdf"_qs);
        context.setAttachments({longName});
        QWidget bubble;
        auto *strip = new CommentAttachmentStrip(commentWith({u"20"_qs}, std::nullopt), &context, &bubble);
        QCOMPARE(strip->chips().size(), 1);
        // An exact width here, where the test above checks an upper bound: this name is long
        // enough to fill the text column to its limit of 180.
        QCOMPARE(strip->chips().first()->sizeHint().width(), 5 + 28 + 7 + 180 + 5 + 4);
    }

    void aClickPreviewsWhenThereIsAPreviewer()
    {
        // Declared before the previewer, context and bubble so that it is destroyed after them.
        PreviewerHarness harness;
        const std::unique_ptr<AttachmentPreviewer> previewer = harness.makePreviewer();
        DetailContext context;
        context.setAttachments(issueFiles);
        QWidget bubble;
        auto *strip = new CommentAttachmentStrip(commentWith({u"13"_qs}, std::nullopt), &context, &bubble);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        // Without a previewer nothing happens.
        QTest::mouseClick(strip->chips().first(), Qt::LeftButton);
        QVERIFY(harness.backend().held(u"download"_qs).isEmpty());
        // The strip already exists at this point, so its chips have to pick up a previewer that is
        // set on the context later.
        context.setPreviewer(previewer.get());
        // The chip's corners are cut round: a click there misses it.
        QTest::mouseClick(strip->chips().first(), Qt::LeftButton, {}, QPoint(1, 1));
        // The previewer is set by now, so an empty id means that the click missed the chip.
        QCOMPARE(previewer->loadingId(), std::optional<QString>());
        QTest::mouseClick(strip->chips().first(), Qt::LeftButton);
        // The id is expected as soon as the click returns, while the download request may reach
        // the backend later, hence the retrying comparison below.
        QCOMPARE(previewer->loadingId(), std::optional(u"13"_qs));
        QTRY_COMPARE(harness.backend().held(u"download"_qs).size(), 1);
    }
};

QTEST_MAIN(CommentAttachmentStripTest)
#include "tst_commentattachmentstrip.moc"
