/*
 * Checks the bubble of one comment: its visibility tag, author, date, body and attachment strip,
 * both when built and after update() hands it a changed comment. Tests start from commentOf and
 * alter the fields they are about. The tag table is checked against VisibilityTag::lookFor first,
 * then against a bubble built from the same comment, so the rule and the widget must agree. The
 * width tests show the bubble and compare real geometry, which depends on the font. The locale set
 * in initTestCase applies to the whole run.
 */
#include "services/adf/ADFMarkdownDocument.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/CommentAttachmentStrip.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/DetailContext.h"
#include "views/detail/VisibilityTag.h"

#include <QLabel>
#include <QTimeZone>
#include <QtTest>

namespace {

// A null restrictedTo leaves the comment unrestricted. The test is isNull(), so an empty but
// non-null string would still set a restriction.
Comment commentOf(bool internal, const QString &restrictedTo)
{
    Comment comment;
    comment.id = u"10001"_qs;
    comment.author = JiraUser{u"u-1"_qs, u"Naima Kerouj"_qs, std::nullopt, std::nullopt};
    comment.created = QDateTime(QDate(2025, 3, 4), QTime(9, 30), QTimeZone("Europe/Paris"));
    comment.isInternal = internal;
    if (!restrictedTo.isNull())
        comment.restrictedTo = restrictedTo;
    comment.body = ADFMarkdown::document(u"Worker relancé."_qs);
    return comment;
}

} // namespace

class CommentBubbleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests. The expected date, with its French month
    // name, relies on this default whatever the machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // A null text means that no tag is expected.
    void tag_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QString>("restrictedTo");
        QTest::addColumn<bool>("serviceDesk");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("note");
        // The colour column is an int, so the enum values are converted here and the actual colour
        // is converted again when compared.
        const int internalColour = int(VisibilityTag::Colour::internalNote);
        const int accent = int(VisibilityTag::Colour::accent);
        const QString teamOnly = u"Visible uniquement par l'équipe, jamais par le client"_qs;
        // These three cases look the same in both kinds of project, so the loop gives six rows.
        // Only a public comment depends on serviceDesk, and it has its two rows below.
        for (const bool serviceDesk : {false, true}) {
            const QByteArray where = serviceDesk ? "service desk" : "ordinary";
            QTest::newRow(("internal, " + where).constData())
                << true << QString() << serviceDesk << u"Note interne"_qs << u"lock.fill"_qs << internalColour
                << teamOnly << true;
            // Being internal wins over the restriction: the group name appears in neither the text
            // nor the help.
            QTest::newRow(("internal and restricted, " + where).constData())
                << true << u"Developers"_qs << serviceDesk << u"Note interne"_qs << u"lock.fill"_qs
                << internalColour << teamOnly << true;
            QTest::newRow(("restricted, " + where).constData())
                << false << u"Developers"_qs << serviceDesk << u"Restreint · Developers"_qs << u"lock.fill"_qs
                << internalColour << u"Visible uniquement par « Developers »"_qs << true;
        }
        // The one tag on a comment that is not a note: it has the accent colour and isNote() stays
        // false.
        QTest::newRow("public, service desk")
            << false << QString() << true << u"Visible par le client"_qs << u"person.wave.2.fill"_qs << accent
            << u"Réponse partagée avec le demandeur"_qs << false;
        // The text must be QString() and not an empty literal, since tag() reads isNull(). The
        // symbol, colour and help are placeholders that are not compared when there is no look.
        QTest::newRow("public, ordinary: no tag")
            << false << QString() << false << QString() << QString() << 0 << QString() << false;
    }
    void tag()
    {
        QFETCH(bool, internal);
        QFETCH(QString, restrictedTo);
        QFETCH(bool, serviceDesk);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(int, colour);
        QFETCH(QString, help);
        QFETCH(bool, note);
        const Comment comment = commentOf(internal, restrictedTo);
        const std::optional<VisibilityTag::Look> look = VisibilityTag::lookFor(comment, serviceDesk);
        // A failed QCOMPARE leaves the test, so past this line look and text are either both there
        // or both absent.
        QCOMPARE(look.has_value(), !text.isNull());
        if (look) {
            QCOMPARE(look->text, text);
            QCOMPARE(look->symbol, symbol);
            QCOMPARE(int(look->colour), colour);
            QCOMPARE(look->help, help);
        }
        CommentBubble bubble(comment, serviceDesk, nullptr);
        QCOMPARE(bubble.isNote(), note);
        // The tag widget exists even without a look, so tag() can be dereferenced in every row. It
        // is then hidden and has no tooltip.
        QCOMPARE(bubble.tag()->isHidden(), !look.has_value());
        QCOMPARE(bubble.tag()->toolTip().isEmpty(), !look.has_value());
    }

    void bubbleShowsAuthorDateAndBody()
    {
        CommentBubble bubble(commentOf(false, QString()), false, nullptr);
        QCOMPARE(bubble.authorText(), u"Naima Kerouj"_qs);
        // The long date without its weekday, and the hour without seconds.
        QCOMPARE(bubble.dateHelp(), u"4 mars 2025 à 09:30"_qs);
        // body() is null for a comment without a body, so this has to come before the dereference
        // below.
        QVERIFY(bubble.body());
        // commentOf is called again and builds a separate but equal document, so the nodes are
        // compared by value.
        QCOMPARE(bubble.body()->node(), *commentOf(false, QString()).body);
        // Outside an issue's detail no attachment is known: the strip shows nothing.
        QVERIFY(bubble.attachmentStrip()->isHidden());
    }

    // The strip below the body follows the comment: an attachment it comes to refer to appears.
    void bubbleShowsTheAttachmentsItRefersTo()
    {
        Attachment log;
        log.id = u"30"_qs;
        log.filename = u"worker.log"_qs;
        log.mimeType = u"text/plain"_qs;
        log.size = 2048;
        log.contentURL = QUrl(u"https://exemple.atlassian.net/rest/api/3/attachment/content/30"_qs);
        DetailContext context;
        context.setAttachments({log});
        QWidget thread;
        // The thread widget owns the bubble. The context is declared before the thread and so
        // outlives both.
        auto *bubble = new CommentBubble(commentOf(false, QString()), false, &context, &thread);
        thread.show();
        // The base comment has no attachment ids and its body has no link, so the strip is empty
        // although the context knows a file.
        QVERIFY(bubble->attachmentStrip()->isHidden());

        Comment referring = commentOf(false, QString());
        referring.attachmentIDs = {u"30"_qs};
        bubble->update(referring, false);
        // isVisible() also needs the thread to be shown, which is why that happens before the
        // update.
        QVERIFY(bubble->attachmentStrip()->isVisible());
        QCOMPARE(bubble->attachmentStrip()->chips().size(), 1);
        QCOMPARE(bubble->attachmentStrip()->chips().first()->attachment().filename, u"worker.log"_qs);
    }

    void bubbleWithoutAuthorOrBody()
    {
        Comment comment = commentOf(false, QString());
        comment.author.reset();
        comment.body.reset();
        CommentBubble bubble(comment, false, nullptr);
        // A missing author gives a fallback name, not an empty label.
        QCOMPARE(bubble.authorText(), u"Inconnu"_qs);
        QVERIFY(!bubble.body());
        // A body arriving later is shown in place, and goes again.
        Comment edited = comment;
        // The original comment is left without a body, so that passing it again below checks the
        // removal.
        edited.body = ADFMarkdown::document(u"Ajouté"_qs);
        bubble.update(edited, false);
        QVERIFY(bubble.body());
        // body() goes from null to a view and back to null over these updates, so it is asked for
        // again after each one and no pointer is kept.
        bubble.update(comment, false);
        QVERIFY(!bubble.body());
    }

    // A body kept only as its beginning says so under it, as a description does; the rest of the comment came
    // whole, and says nothing.
    void bodyKeptAsItsBeginning_saysSo_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut") << true;
        QTest::newRow("whole") << false;
    }
    // The flag does not touch the document: the node is the same in both rows, and what changes is
    // a child named documentCut in the body view.
    void bodyKeptAsItsBeginning_saysSo()
    {
        QFETCH(bool, cut);
        Comment comment = commentOf(false, QString());
        comment.bodyCut = cut;
        CommentBubble bubble(comment, false, nullptr);
        QVERIFY(bubble.body());
        QCOMPARE(bubble.body()->node(), *comment.body);
        QCOMPARE(bubble.body()->findChild<QWidget *>(u"documentCut"_qs) != nullptr, cut);

        // The same comment read again whole (or cut) says it then.
        comment.bodyCut = !cut;
        // Only the flag differs from the comment shown before, so update() can't skip the body
        // just because its document is equal.
        bubble.update(comment, false);
        QCOMPARE(bubble.body()->findChild<QWidget *>(u"documentCut"_qs) != nullptr, !cut);
    }

    void tagAtTheInspectorsWidths_isWhole_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::addColumn<int>("width");
        // 0: after the date, 1: on its own line, -1: wherever it holds whole (depends on the font).
        QTest::addColumn<int>("ownLine");
        // 316 pixels: a bubble in the inspector at its least width, 380.
        QTest::newRow("service desk, least inspector") << false << 316 << 1;
        QTest::newRow("internal note, least inspector") << true << 316 << -1;
        QTest::newRow("service desk, wide inspector") << false << 600 << 0;
    }

    void tagAtTheInspectorsWidths_isWhole()
    {
        QFETCH(bool, internal);
        QFETCH(int, width);
        QFETCH(int, ownLine);
        Comment comment = commentOf(internal, QString());
        comment.author = JiraUser{u"u-2"_qs, u"Odile Marchal"_qs, std::nullopt, std::nullopt};
        // Every row is a service desk one, so the public comment has a tag to place too.
        CommentBubble bubble(comment, true, nullptr);
        bubble.resize(width, 200);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        const VisibilityTag *tag = bubble.tag();
        const QLabel *author = bubble.findChild<QLabel *>(u"author"_qs);
        QVERIFY(author);
        // The layout may settle after the window is exposed, so this retries. A width equal to the
        // size hint means the text is not cut.
        QTRY_COMPARE(tag->width(), tag->sizeHint().width());
        // The tag's position is mapped to the bubble first, so the check holds however deeply the
        // tag is nested.
        QVERIFY(bubble.rect().contains(QRect(tag->mapTo(&bubble, QPoint(0, 0)), tag->size())));
        // The author must not be squeezed to make room for the tag.
        QCOMPARE(author->width(), author->sizeHint().width());
        if (ownLine >= 0)
            QCOMPARE(tag->y() > author->geometry().bottom(), ownLine == 1);
        // Widened again, the tag returns after the date.
        bubble.resize(600, 200);
        // The row at 600 is already in this state. For a tag that had moved to its own line, this
        // checks that the move is undone.
        QTRY_COMPARE(tag->y() < author->geometry().bottom(), true);
    }

    void aLongGroupNameIsCutToOneLine()
    {
        // At 200 wide letters the name can't fit in a bubble of 420 pixels, whatever the usual
        // font.
        const QString group(200, u'G');
        CommentBubble bubble(commentOf(false, group), false, nullptr);
        bubble.resize(420, 200);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        QVERIFY(bubble.tag()->width() < 420);
        // A height equal to the hint means that the tag did not wrap to more lines.
        QCOMPARE(bubble.tag()->height(), bubble.tag()->sizeHint().height());
        // The look keeps the full group name, so the shortening belongs to the display and not to
        // the data.
        QCOMPARE(bubble.tag()->look()->text, u"Restreint · "_qs + group);
    }
};

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(CommentBubbleTest)
#include "tst_commentbubble.moc"
