/*
 * Checks how a media node of a rich-text document becomes a widget: which of the issue's
 * attachments it stands for, whether it is drawn as a picture, a file button or a label, and what
 * a click or a key press then does. The first tests call the static steps matchMedia, entryFor and
 * unmatchedText on table rows. The later ones build views on a DetailContext, which carries the
 * attachments and the previewer to them. Tests that measure, click or use the keyboard show their
 * window first, because layout, exposure and focus depend on it.
 */
#include "views/components/GlassToolButton.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/ADFMediaView.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/DetailContext.h"

#include "support/NodeFixture.h"
#include "support/PreviewerHarness.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The two flags decide which addresses the attachment gets, and the rows for entryFor rest on
// that: an image/png with both flags off is not drawn as a picture. By default there is a content
// address, no thumbnail and a PDF type, so a plain call makes a file button.
Attachment mediaFile(const QString &id, const QString &name, const QString &mime = u"application/pdf"_qs,
                     bool content = true, bool thumbnail = false)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = name;
    attachment.mimeType = mime;
    attachment.size = 1200;
    if (content)
        attachment.contentURL = QUrl(u"https://example.atlassian.net/attachment/content/"_qs + id);
    if (thumbnail)
        attachment.thumbnailURL = QUrl(u"https://example.atlassian.net/attachment/thumbnail/"_qs + id);
    return attachment;
}

// An absent attribute and an empty one are different inputs. std::nullopt leaves the attribute off
// the node, while QString() sets it to an empty string. unmatchedText answers the two differently,
// so the parameters have to stay optional.
ADFNode mediaNode(std::optional<QString> id, std::optional<QString> alt)
{
    ADFNode node(u"media"_qs);
    if (id)
        node.setAttribute(u"kestreluxAttachmentID"_qs, JSONValue(*id));
    if (alt)
        node.setAttribute(u"alt"_qs, JSONValue(*alt));
    return node;
}

// The order matters. The names of 10 and 12 differ only in case and 10 comes first, so one list
// shows both that an exact name beats an earlier inexact one and that the earlier one wins when
// neither is exact. With the two swapped, the exact-name row would pass even for a search that
// ignores case throughout.
const QList<Attachment> issueFiles = {
    mediaFile(u"10"_qs, u"Rapport.PDF"_qs),
    mediaFile(u"11"_qs, u"capture.png"_qs, u"image/png"_qs),
    mediaFile(u"12"_qs, u"rapport.pdf"_qs),
};

} // namespace

class ADFMediaViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesTheAttachmentAMediaStandsFor_data()
    {
        QTest::addColumn<ADFNode>("media");
        QTest::addColumn<QString>("matched");

        QTest::newRow("no attributes") << ADFNode(u"media"_qs) << QString();
        QTest::newRow("the id") << mediaNode(u"11"_qs, std::nullopt) << u"11"_qs;
        // Id 11 is capture.png, while the alt names rapport.pdf, which is file 12. The expected 11
        // means that a known id takes precedence over the alt.
        QTest::newRow("the id over an alt naming another file")
            << mediaNode(u"11"_qs, u"rapport.pdf"_qs) << u"11"_qs;
        QTest::newRow("an unknown id falls back on the alt")
            << mediaNode(u"99"_qs, u"CAPTURE.png"_qs) << u"11"_qs;
        // A search ignoring case would stop at Rapport.PDF and give 10. Exact names have to be
        // tried over the whole list first, which reaches 12.
        QTest::newRow("an exact name later wins over one of another case")
            << mediaNode(std::nullopt, u"rapport.pdf"_qs) << u"12"_qs;
        // RAPPORT.pdf equals neither Rapport.PDF nor rapport.pdf exactly. Ignoring case it equals
        // both, and the first in list order, 10, is taken.
        QTest::newRow("case ignored when no name is exact")
            << mediaNode(std::nullopt, u"RAPPORT.pdf"_qs) << u"10"_qs;
        QTest::newRow("an empty alt never matches") << mediaNode(std::nullopt, QString()) << QString();
        QTest::newRow("an unknown id and no alt") << mediaNode(u"99"_qs, std::nullopt) << QString();
        QTest::newRow("an alt naming no file") << mediaNode(std::nullopt, u"autre.txt"_qs) << QString();
    }
    void matchesTheAttachmentAMediaStandsFor()
    {
        QFETCH(ADFNode, media);
        QFETCH(QString, matched);
        const std::optional<Attachment> match = ADFMediaView::matchMedia(media, issueFiles);
        // No match is compared as an empty string, which is no id of the list, so one column
        // serves both outcomes.
        QCOMPARE(match ? match->id : QString(), matched);
        QVERIFY(!ADFMediaView::matchMedia(media, {}));
    }

    void drawsEachMatchByItsKind_data()
    {
        QTest::addColumn<std::optional<Attachment>>("match");
        QTest::addColumn<ADFMediaView::Entry>("entry");

        QTest::newRow("a picture with its content")
            << std::optional(mediaFile(u"1"_qs, u"a.png"_qs, u"image/png"_qs))
            << ADFMediaView::Entry::picture;
        QTest::newRow("a picture with only a thumbnail")
            << std::optional(mediaFile(u"1"_qs, u"a.png"_qs, u"image/png"_qs, false, true))
            << ADFMediaView::Entry::picture;
        QTest::newRow("a picture without address")
            << std::optional(mediaFile(u"1"_qs, u"a.png"_qs, u"image/png"_qs, false, false))
            << ADFMediaView::Entry::fileButton;
        // The content address is there, as in the first row, so only the capitals turn this one
        // into a file button: the type is compared with its case.
        QTest::newRow("a type in capitals") << std::optional(mediaFile(u"1"_qs, u"a.png"_qs, u"IMAGE/PNG"_qs))
                                            << ADFMediaView::Entry::fileButton;
        QTest::newRow("a document") << std::optional(mediaFile(u"1"_qs, u"a.pdf"_qs))
                                    << ADFMediaView::Entry::fileButton;
        QTest::newRow("nothing") << std::optional<Attachment>() << ADFMediaView::Entry::unmatched;
    }
    void drawsEachMatchByItsKind()
    {
        QFETCH(std::optional<Attachment>, match);
        QFETCH(ADFMediaView::Entry, entry);
        QCOMPARE(ADFMediaView::entryFor(match), entry);
    }

    void labelsAMediaThatMatchesNothing_data()
    {
        QTest::addColumn<ADFNode>("media");
        QTest::addColumn<QString>("text");
        // The French sentence replaces an alt that is absent, not one that is blank. Without the
        // attribute the text is that sentence; with an empty alt the text stays empty.
        QTest::newRow("no alt") << mediaNode(u"99"_qs, std::nullopt)
                                << u"Pièce jointe (à ouvrir dans Jira)"_qs;
        QTest::newRow("an empty alt") << mediaNode(std::nullopt, QString()) << QString();
        QTest::newRow("an alt") << mediaNode(std::nullopt, u"schéma.svg"_qs) << u"schéma.svg"_qs;
    }
    void labelsAMediaThatMatchesNothing()
    {
        QFETCH(ADFNode, media);
        QFETCH(QString, text);
        QCOMPARE(ADFMediaView::unmatchedText(media), text);
    }

    void aGroupDrawsEachMediaAndASingleSkipsItsCaption()
    {
        DetailContext context;
        context.setAttachments(issueFiles);
        const ADFNode group = nodeOf(R"({"type":"mediaGroup","content":[
            {"type":"media","attrs":{"kestreluxAttachmentID":"10"}},
            {"type":"media","attrs":{"alt":"capture.png"}},
            {"type":"media","attrs":{"alt":"inconnu.bin"}}]})");
        ADFMediaView groupView(group, &context);
        QCOMPARE(groupView.entries(), (QList{ADFMediaView::Entry::fileButton, ADFMediaView::Entry::picture,
                                             ADFMediaView::Entry::unmatched}));
        // At 700 wide the view has more room than a picture may take, so the 560 checked below is
        // the entries' own limit and not the window's. Positions are read only after the view is
        // exposed, once its layout has placed the entries.
        groupView.resize(700, 600);
        groupView.show();
        QVERIFY(QTest::qWaitForWindowExposed(&groupView));
        const QList<QWidget *> entries = groupView.entryWidgets();
        QCOMPARE(entries.size(), 3);
        // QRect::bottom() is the last row inside the rectangle, not the one after it, hence the
        // extra 1. An entry at y 0 with a height of 40 has its bottom at 39; the next one at y 48
        // gives 48 - 39 - 1 = 8.
        QCOMPARE(entries.at(1)->y() - entries.at(0)->geometry().bottom() - 1, 8);
        QCOMPARE(entries.at(2)->y() - entries.at(1)->geometry().bottom() - 1, 8);
        // Every entry starts at the left edge, and a picture keeps within 560 by 340.
        for (QWidget *entry : entries) {
            QCOMPARE(entry->x(), 0);
            QVERIFY(entry->width() <= 560 && entry->height() <= 340);
        }
        QVERIFY(entries.at(1)->toolTip().contains(u"capture.png · clic pour l'aperçu"_qs));

        const ADFNode single = nodeOf(R"({"type":"mediaSingle","content":[
            {"type":"media","attrs":{"alt":"capture.png"}},
            {"type":"caption","content":[{"type":"text","text":"Légende"}]}]})");
        ADFMediaView singleView(single, &context);
        // The caption is a sibling of the media in the content list, so two children must still
        // give a single entry.
        QCOMPARE(singleView.entries(), QList{ADFMediaView::Entry::picture});
    }

    void theRendererDrawsMediaThroughItsDetail()
    {
        DetailContext context;
        context.setAttachments(issueFiles);
        const ADFNode document = nodeOf(R"({"type":"doc","content":[
            {"type":"paragraph","content":[{"type":"text","text":"Voir :"}]},
            {"type":"mediaSingle","content":[{"type":"media","attrs":{"kestreluxAttachmentID":"12"}}]}]})");
        ADFContentView inDetail(document, 8, false, &context);
        auto *media = inDetail.findChild<ADFMediaView *>();
        QVERIFY(media);
        QCOMPARE(media->entries(), QList{ADFMediaView::Entry::fileButton});

        // Outside a detail (release notes), nothing matches.
        ADFContentView outside(document, 8, false, nullptr);
        media = outside.findChild<ADFMediaView *>();
        QVERIFY(media);
        QCOMPARE(media->entries(), QList{ADFMediaView::Entry::unmatched});
        // The document is the one that matched file 12 above. Without a context there is no list
        // to look the id up in, and the node has no alt, so the label shows the fallback sentence.
        auto *label = media->findChild<QLabel *>(u"mediaText"_qs);
        QVERIFY(label);
        QCOMPARE(label->text(), u"Pièce jointe (à ouvrir dans Jira)"_qs);
    }

    // The view is built before the context has any attachments, then the list is filled, extended
    // and emptied. The view has to redo its match on each of these changes without being rebuilt
    // by its owner.
    void entriesFollowTheIssuesAttachments()
    {
        DetailContext context;
        const ADFNode media = mediaNode(std::nullopt, u"rapport.pdf"_qs);
        ADFMediaView view(media, &context);
        QCOMPARE(view.entries(), QList{ADFMediaView::Entry::unmatched});
        context.setAttachments(issueFiles);
        QCOMPARE(view.entries(), QList{ADFMediaView::Entry::fileButton});
        // Kept to compare the pointer after the next change. The same widget must still be there,
        // since a new one would lose the focus or a press in progress even if it looked the same.
        QWidget *button = view.entryWidgets().value(0);
        // An unrelated change keeps the entry as it is.
        context.setAttachments(issueFiles + QList{mediaFile(u"13"_qs, u"autre.txt"_qs)});
        QCOMPARE(view.entryWidgets().value(0), button);
        context.setAttachments({});
        QCOMPARE(view.entries(), QList{ADFMediaView::Entry::unmatched});
    }

    void aClickPreviewsThroughTheDetailsPreviewer()
    {
        // Locals are destroyed in reverse order: the view, then the context, then the previewer
        // the context was given as a raw pointer, then the harness. Keep the declarations in this
        // order so that nothing outlives what it points to.
        PreviewerHarness harness;
        const std::unique_ptr<AttachmentPreviewer> previewer = harness.makePreviewer();
        DetailContext context;
        context.setAttachments(issueFiles);
        context.setPreviewer(previewer.get());
        ADFMediaView view(mediaNode(u"10"_qs, std::nullopt), &context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *button = qobject_cast<GlassToolButton *>(view.entryWidgets().value(0));
        QVERIFY(button);
        QCOMPARE(button->text(), u"Rapport.PDF"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        // The previewer fetches that attachment's file.
        QCOMPARE(previewer->loadingId(), std::optional(u"10"_qs));
        // The marker is already set when the click returns, but the request may reach the backend
        // later, so this comparison waits for it.
        QTRY_COMPARE(harness.backend().held(u"download"_qs).size(), 1);

        // Without a previewer a click does nothing.
        context.setPreviewer(nullptr);
        ADFMediaView alone(mediaNode(u"12"_qs, std::nullopt), &context);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        QTest::mouseClick(alone.entryWidgets().value(0), Qt::LeftButton);
        // The first download was never answered and is still held. A count of 1 therefore means
        // that the second click added none.
        QCOMPARE(harness.backend().held(u"download"_qs).size(), 1);
    }

    // A picture in a document is reached by Tab as a picture link is in a browser, wears the ring, and Space
    // or Return previews it as a click does.
    void aPictureIsPreviewedFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void aPictureIsPreviewedFromTheKeyboard()
    {
        QFETCH(int, key);
        PreviewerHarness harness;
        const std::unique_ptr<AttachmentPreviewer> previewer = harness.makePreviewer();
        DetailContext context;
        context.setAttachments(issueFiles);
        context.setPreviewer(previewer.get());
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *view = new ADFMediaView(mediaNode(u"11"_qs, std::nullopt), &context);
        column->addWidget(before);
        column->addWidget(view);
        window.show();
        // An exposed window is not enough here. A widget has the focus only while its window is
        // active, so hasFocus() below would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *picture = view->entryWidgets().value(0);
        QVERIFY(picture);
        // The field takes the focus before the picture is grabbed, so the first image is surely
        // drawn without the ring. Tab then moves from the field to the picture, and the second
        // image has to differ from the first.
        before->setFocus(Qt::TabFocusReason);
        const QImage atRest = picture->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(picture->hasFocus());
        QVERIFY(picture->grab().toImage() != atRest);
        QTest::keyClick(picture, Qt::Key(key));

        QCOMPARE(previewer->loadingId(), std::optional(u"11"_qs));
    }
};

QTEST_MAIN(ADFMediaViewTest)
#include "tst_adfmediaview.moc"
