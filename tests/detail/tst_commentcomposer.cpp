/*
 * Drives the issue comment box as a user would, with keys and clicks, and then reads what the
 * composer, the session store and the scripted backend hold. Tests that need a live composer build
 * a ComposerOnStore, whose store feeds the composer and whose backend records what it asks. A send
 * goes from the editor to a held addComment call, which the test answers or fails by its index
 * before it looks at the text left behind. Mentions come first from the people of the issue, then
 * from held searchUsers calls that start after a short delay. The functions that turn attachments
 * into Markdown links are also called on their own, without a window.
 */
#include "services/JiraError.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "views/components/Reveal.h"
#include "views/detail/CommentComposer.h"
#include "views/mentions/MentionController.h"
#include "views/mentions/MentionSuggestions.h"
#include "views/theme/Motion.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <chrono>

namespace {

// Basile and Baptiste share the prefix "Ba", so "@Ba" offers both and gives the arrow keys two
// rows to move over, while "bas" leaves only Basile.
const JiraUser basile{u"u-basile"_qs, u"Basile Trenet"_qs, std::nullopt, std::nullopt};
const JiraUser baptiste{u"u-baptiste"_qs, u"Baptiste Roy"_qs, u"b.roy@example.com"_qs, std::nullopt};
// She is not on the issue, so the list can show her only once a searchUsers call has been answered
// with her.
const JiraUser odile{u"u-odile"_qs, u"Odile Marchal"_qs, std::nullopt, std::nullopt};

// The name serves as the id too. A null url makes an attachment without an address, the case in
// which no link can be made.
Attachment attachmentOf(const QString &name, const QString &url)
{
    Attachment attachment;
    attachment.id = name;
    attachment.filename = name;
    // Only a null string leaves the address unset, so tests write QString() for an attachment
    // without one.
    if (!url.isNull())
        attachment.contentURL = QUrl(url);
    return attachment;
}

// A composer of SUP-1 in a shown window, on a ready session of the scripted backend, with two people known
// for the issue.
struct ComposerOnStore
{
    // The order of the members matters: the store is built on the harness, and destruction runs
    // backwards, so the window goes first with its composer, then the store, then the harness.
    StoreHarness harness;
    StoreInSession store{harness};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window, its Qt parent. A test may delete it and put another in its place, since
    // a deleted child leaves its parent's list.
    CommentComposer *composer = nullptr;

    // Puts the issue in the store before it builds the composer, which is given only keys and has
    // to find the people of the issue through the store.
    explicit ComposerOnStore(bool allowsInternal)
    {
        Issue issue;
        issue.id = u"id-1"_qs;
        issue.key = u"SUP-1"_qs;
        issue.projectKey = u"SUP"_qs;
        // The assignee and the reporter are the people offered without a search; the tests expect
        // them in this order, Basile at row 0 and Baptiste at row 1.
        issue.assignee = basile;
        issue.reporter = baptiste;
        store.setIssues({issue});
        composer = new CommentComposer(store, u"SUP-1"_qs, u"SUP"_qs, allowsInternal, window.get());
        // Short enough that the 60 ms waits below cover the delay three times: a search that has
        // not started by then was not going to start.
        composer->mentions()->setSearchDelay(std::chrono::milliseconds(20));
        // The window has no layout, so the composer keeps exactly this size. The height test
        // relies on it, because the width decides where lines wrap.
        composer->resize(560, 300);
        window->resize(600, 400);
    }

    // Returns false when the window is not exposed or the editor does not get the focus in time.
    // Tests that type wrap it in QVERIFY, since the list takes its keys only while the editor has
    // the focus.
    bool show()
    {
        window->show();
        // Keyboard focus goes only to a widget of the active window, so this comes before
        // setFocus.
        QApplication::setActiveWindow(window.get());
        composer->editor()->setFocus();
        return QTest::qWaitForWindowExposed(window.get()) &&
               QTest::qWaitFor([this] { return composer->editor()->hasFocus(); });
    }

    // Sends a press and a release for each character, so that the text passes through the
    // composer's key handling, which setPlainText would bypass.
    void type(const QString &text) { QTest::keyClicks(composer->editor(), text); }

    // Indexes of the addComment calls still waiting for an answer. The same index serves
    // calls().at(), answer() and fail(); an answered call leaves the list, so a test that needs
    // its index later must keep it.
    QList<int> sends() const { return harness.backend->held(u"addComment"_qs); }
};

// What the backend answers to an accepted send. The tests count it in the store and do not read
// its content, so it has no body.
Comment postedComment()
{
    Comment comment;
    comment.id = u"20001"_qs;
    comment.author = basile;
    comment.created = QDateTime::currentDateTime();
    return comment;
}

} // namespace

// QtTest runs the private slots as tests, with init() before each one and before each data row. A
// slot ending in _data fills the rows for the test of the same name.
class CommentComposerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests below look at end states; those about motion turn it on.
    void init() { Motion::setEnabled(false); }

    // Separates the mode, which changes within the click, from the tint of the frame, which
    // travels from 1 for a note to 0 for a reply and back.
    void modeTintFollowsWithASpring()
    {
        ComposerOnStore fixture(true);
        QVERIFY(fixture.show());
        // Turned on after the window is shown, so that the tint stands at its resting value of 1
        // before the first change.
        Motion::setEnabled(true);
        QCOMPARE(fixture.composer->noteTint(), 1.0);
        fixture.composer->replyButton()->click();
        // The mode is the reply's at once; only the frame's tint follows.
        QVERIFY(!fixture.composer->isInternal());
        QCOMPARE(fixture.composer->editor()->placeholderText(), u"Répondre au client…"_qs);
        // Read before the event loop has turned again: a tint that jumped straight to 0 would fail
        // here.
        QVERIFY(fixture.composer->noteTint() > 0.0);
        fixture.composer->editor()->setFocus();
        // Typed while the tint may still be moving; the text check further down shows that no key
        // was lost to the animation.
        fixture.type(u"Bonjour"_qs);
        // QCOMPARE's tolerance is relative and leaves no room around 0, so the spring has to come
        // to rest on exactly 0, not merely near it.
        QTRY_COMPARE(fixture.composer->noteTint(), 0.0);
        QCOMPARE(fixture.composer->text(), u"Bonjour"_qs);
        fixture.composer->noteButton()->click();
        QTRY_COMPARE(fixture.composer->noteTint(), 1.0);
    }

    // During a fade two states disagree: Reveal::isShown tells what the list is heading for,
    // isVisible whether the widget is still on screen. The keys must follow the first.
    void suggestionsFadeWithoutHoldingTheKeys()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        Motion::setEnabled(true);
        MentionSuggestions *popup = fixture.composer->suggestions();
        fixture.type(u"Merci @Ba"_qs);
        QVERIFY(Reveal::isShown(popup));
        QVERIFY(popup->isVisible());
        // Lets the fade in finish, so that Escape starts from a list fully shown.
        QTRY_COMPARE(Reveal::progress(popup), 1.0);

        QTest::keyClick(fixture.composer->editor(), Qt::Key_Escape);
        // Dismissed at once; the list sinks away still showing the people it offered.
        QVERIFY(!Reveal::isShown(popup));
        // Still on screen in the same turn as the key press, which proves that there is a fade to
        // test at all.
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->users(), (QList<JiraUser>{basile, baptiste}));
        // Return during the fade goes to the text: nothing is picked.
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return);
        // Typed after the Return, so the line break in the expected text shows that the key
        // reached the editor.
        fixture.type(u"ok"_qs);
        QCOMPARE(fixture.composer->text(), u"Merci @Ba\nok"_qs);
        // Had Return picked the highlighted row, Basile would be listed here and his full name
        // would stand in the text.
        QVERIFY(fixture.composer->mentions()->mentioned().isEmpty());
        // The widget is hidden only when the fade has ended, hence the wait.
        QTRY_VERIFY(popup->isHidden());
    }

    // The appendix has to start on a line of its own. A line break is put in front unless the text
    // is empty or already ends with one.
    void attachmentAppendix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // One line for each link, joined by a single line break, with none at the end.
        const QString lines = u"📎 [a.png](https://x.example/a.png)\n📎 [b.pdf](https://x.example/b.pdf)"_qs;
        QTest::newRow("after a word") << u"Voir"_qs << u"\n"_qs + lines;
        QTest::newRow("empty text") << u""_qs << lines;
        // "Voir" followed by a line break already ends a line; a second break would leave a blank
        // line before the links.
        QTest::newRow("after a line break") << u"Voir\n"_qs << lines;
        // A space is not a line break: the links would otherwise follow "Voir " on the same line,
        // so the break is still added.
        QTest::newRow("after a space") << u"Voir "_qs << u"\n"_qs + lines;
    }
    // Runs each text against the same three attachments, then against one that gives no link.
    void attachmentAppendix()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The one without an address stands in the middle on purpose: it must be skipped without
        // leaving an empty line between the two links.
        const QList<Attachment> made{attachmentOf(u"a.png"_qs, u"https://x.example/a.png"_qs),
                                     attachmentOf(u"sans-adresse.txt"_qs, QString()),
                                     attachmentOf(u"b.pdf"_qs, u"https://x.example/b.pdf"_qs)};
        QCOMPARE(CommentComposer::attachmentAppendix(text, made), expected);
        // With no link to add there is no separator either, even after "Voir"; the text would
        // otherwise gain a stray line break.
        QCOMPARE(CommentComposer::attachmentAppendix(text, {attachmentOf(u"x"_qs, QString())}), QString());
    }

    // In the name, "[", "]" and the backslash each get a backslash, or they could end or alter the
    // link's text. In the address, the space becomes %20 and ")" becomes %29, because a bare ")"
    // would close the link early.
    void attachmentLineIsEscaped()
    {
        const Attachment odd =
            attachmentOf(u"rapport [final]\\v2.pdf"_qs, u"https://x.example/files/rapport final).pdf"_qs);
        QCOMPARE(
            CommentComposer::attachmentLine(odd),
            std::optional(
                u"📎 [rapport \\[final\\]\\\\v2.pdf](https://x.example/files/rapport%20final%29.pdf)"_qs));
    }

    // The rows with the web address vary the name and expect it to read back as given, line breaks
    // turned to spaces. The last rows vary the address, and only http and https with a host give a
    // line.
    void attachmentLine_staysOneLinkToTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        // The name the link shows once the comment is read back; none when no line may be made.
        QTest::addColumn<std::optional<QString>>("shown");
        const QString web = u"https://x.example/files/1"_qs;
        // A break kept as it is would put "# Titre" at the start of a line, where Markdown reads a
        // heading; as a space, it leaves the text in the link.
        QTest::newRow("a line feed and a heading")
            << u"a\n# Titre"_qs << web << std::optional(u"a # Titre"_qs);
        // Each character is replaced by itself, without merging: two pairs of carriage return and
        // line feed, four characters, give four spaces.
        QTest::newRow("carriage return and line feed")
            << u"a\r\n\r\nb"_qs << web << std::optional(u"a    b"_qs);
        // Three separators other than the usual line feed, each turned into one space.
        QTest::newRow("line and paragraph separators")
            << u"a\u2028b\u2029c\u0085d"_qs << web << std::optional(u"a b c d"_qs);
        // A code span would keep the backslashes, and a link inside the link would end the file's link.
        QTest::newRow("a code span") << u"`]`"_qs << web << std::optional(u"`]`"_qs);
        // In Markdown angle brackets around an address make a link; here they must come back as
        // plain characters inside the file's link.
        QTest::newRow("a link of its own")
            << u"<https://evil.test/>"_qs << web << std::optional(u"<https://evil.test/>"_qs);
        // Unescaped, the "]" after "a" would end the link's text and send the reader to the
        // address written in the name.
        QTest::newRow("the link closed early")
            << u"a](https://evil.test) ["_qs << web << std::optional(u"a](https://evil.test) ["_qs);
        QTest::newRow("plain http") << u"a.png"_qs << u"http://x.example/a.png"_qs
                                    << std::optional(u"a.png"_qs);
        // This address has a host, "evil", so a check for a host alone would let it through; the
        // scheme is what refuses it.
        QTest::newRow("javascript") << u"a.png"_qs << u"javascript://evil/%0Aalert(1)"_qs
                                    << std::optional<QString>();
        QTest::newRow("a file of this machine")
            << u"a.png"_qs << u"file:///etc/passwd"_qs << std::optional<QString>();
        QTest::newRow("data") << u"a.png"_qs << u"data:text/html,<script>alert(1)</script>"_qs
                              << std::optional<QString>();
        // It has a host and names a remote file, and is still refused: being a network address is
        // not enough.
        QTest::newRow("ftp") << u"a.png"_qs << u"ftp://x.example/a.png"_qs << std::optional<QString>();
        // The scheme is right, but three slashes leave the host empty, so there is no site to link
        // to.
        QTest::newRow("web without a host")
            << u"a.png"_qs << u"https:///a.png"_qs << std::optional<QString>();
    }

    // Makes the line, parses it back as Markdown and walks the result, so that the check is on
    // what a reader gets rather than on which characters were escaped.
    void attachmentLine_staysOneLinkToTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(std::optional<QString>, shown);
        const std::optional<QString> line = CommentComposer::attachmentLine(attachmentOf(name, address));
        // Compared before the early return, so a row that expects no line fails if one is made,
        // and the other way round.
        QCOMPARE(line.has_value(), shown.has_value());
        if (!line)
            return;
        // attachmentAppendix puts one attachment on each line, so a break inside a line would
        // split the link.
        QVERIFY(!line->contains(u'\n'));

        // Read as the tracker will get it: one paragraph, the clip, then one link to the file and nothing
        // after.
        const ADFNode document = ADFMarkdown::document(*line);
        // A heading, a list or a second paragraph born from the name would show up as a further
        // block.
        QCOMPARE(document.content().size(), 1);
        const ADFNode &paragraph = document.content().first();
        QCOMPARE(paragraph.type(), u"paragraph"_qs);
        // Both texts are gathered piece by piece, since the parser may split a name over several
        // text nodes.
        QString linked;
        QString before;
        for (const ADFNode &node : paragraph.content()) {
            // A node without marks counts as one with an empty list, and so as text outside the
            // link.
            const QList<ADFMark> marks = node.marks().value_or(QList<ADFMark>());
            const auto link = std::find_if(marks.cbegin(), marks.cend(),
                                           [](const ADFMark &mark) { return mark.type == u"link"; });
            if (link == marks.cend()) {
                // Text without a link is accepted only while nothing linked has been met; later,
                // it means that the link ended before the name did.
                QVERIFY2(linked.isEmpty(), "text after the link");
                before += node.text().value_or(QString());
                continue;
            }
            // Checked on each linked piece, so a second link hidden in the name would fail by its
            // address. The expected form is percent-encoded, as the line writes it.
            QCOMPARE(link->attributeText(u"href"_qs),
                     std::optional(QString::fromLatin1(QUrl(address).toEncoded())));
            linked += node.text().value_or(QString());
        }
        QCOMPARE(before, u"📎 "_qs);
        // The escapes are gone again: the reader sees the name itself.
        QCOMPARE(linked, *shown);
    }

    // Uploads twice, once with success and once with an error, and follows the text across both.
    void attachAppendsTheLinks()
    {
        ComposerOnStore fixture(false);
        fixture.composer->editor()->setPlainText(u"Capture"_qs);
        // Scripted ahead of the call, because waitFor does not return until attach() has finished
        // and leaves no moment to answer a held call.
        fixture.harness.backend->willAnswer(
            u"uploadAttachments"_qs,
            QList<Attachment>{attachmentOf(u"a.png"_qs, u"https://x.example/a.png"_qs)});
        // The web address in the text can only come from the backend's answer; the local path is
        // just what gets uploaded.
        QCoro::waitFor(fixture.composer->attach({QUrl::fromLocalFile(u"/tmp/a.png"_qs)}));
        QCOMPARE(fixture.composer->text(), u"Capture\n📎 [a.png](https://x.example/a.png)"_qs);
        // A failed upload leaves the text as it was.
        fixture.harness.backend->willFail(u"uploadAttachments"_qs, JiraError::http(500, u"Erreur"_qs));
        QCoro::waitFor(fixture.composer->attach({QUrl::fromLocalFile(u"/tmp/b.png"_qs)}));
        QCOMPARE(fixture.composer->text(), u"Capture\n📎 [a.png](https://x.example/a.png)"_qs);
    }

    // A space goes before the "@" only when the text ends in something other than white space:
    // "Merci" gains one, while an empty text or one ending in a space or a line break does not.
    void mentionTrigger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << u""_qs << u"@"_qs;
        QTest::newRow("after a letter") << u"Merci"_qs << u"Merci @"_qs;
        QTest::newRow("after a space") << u"Merci "_qs << u"Merci @"_qs;
        QTest::newRow("after a line break") << u"Merci\n"_qs << u"Merci\n@"_qs;
    }
    void mentionTrigger()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ComposerOnStore fixture(false);
        fixture.composer->editor()->setPlainText(text);
        // setPlainText leaves the cursor at the start of the text, and the "@" is still expected
        // at its end.
        fixture.composer->mentionButton()->click();
        QCOMPARE(fixture.composer->text(), expected);
    }

    // The three situations of a composer and all that changes with them. The help column holds
    // only the start of the tooltip, up to "Ctrl+", because the name of the key after it depends
    // on the desktop.
    void modes_data()
    {
        QTest::addColumn<bool>("allowsInternal");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("modeRow");
        QTest::addColumn<bool>("hint");
        // The mode reads as internal here too, although nothing in the box says so; send_data
        // shows that such a comment still goes out as not internal.
        QTest::newRow("ordinary project")
            << false << true << u"Laisser un commentaire… (@ pour mentionner)"_qs << u"arrow.up"_qs
            << u"Envoyer (Ctrl+"_qs << false << false;
        QTest::newRow("service desk, note")
            << true << true << u"Note interne, invisible pour le client… (@ pour mentionner)"_qs
            << u"lock.fill"_qs << u"Ajouter la note interne (Ctrl+"_qs << true << false;
        // The only row with the customer hint: it belongs to a reply, which the customer will
        // read.
        QTest::newRow("service desk, reply") << true << false << u"Répondre au client…"_qs << u"arrow.up"_qs
                                             << u"Envoyer (Ctrl+"_qs << true << true;
    }
    void modes()
    {
        QFETCH(bool, allowsInternal);
        QFETCH(bool, internal);
        QFETCH(QString, placeholder);
        QFETCH(QString, symbol);
        QFETCH(QString, help);
        QFETCH(bool, modeRow);
        QFETCH(bool, hint);
        ComposerOnStore fixture(allowsInternal);
        // Every composer starts on notes; only a service desk shows it.
        QVERIFY(fixture.composer->isInternal());
        // Goes through the button, so the click is tested with the mode; send() below sets the
        // mode directly.
        if (!internal)
            fixture.composer->replyButton()->click();
        QCOMPARE(fixture.composer->isInternal(), internal);
        QCOMPARE(fixture.composer->editor()->placeholderText(), placeholder);
        QCOMPARE(fixture.composer->sendSymbol(), symbol);
        // The shortcut as the desktop writes it.
        QVERIFY2(fixture.composer->sendButton()->toolTip().startsWith(help),
                 qPrintable(fixture.composer->sendButton()->toolTip()));
        // The window of this test is never shown, so isVisible() would be false for everything.
        // isHidden() tells whether the widget itself was hidden.
        QCOMPARE(!fixture.composer->modeRow()->isHidden(), modeRow);
        QCOMPARE(!fixture.composer->customerHint()->isHidden(), hint);
        QCOMPARE(fixture.composer->noteButton()->isChecked(), internal);
    }

    // The sent column tells whether a call is expected at all, accepted how the backend replies,
    // and left what the editor holds at the end. A null toast stands for an error toast whose
    // wording is not checked.
    void send_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowsInternal");
        QTest::addColumn<bool>("replyMode");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("sentText");
        QTest::addColumn<bool>("sentInternal");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("left");
        QTest::newRow("blank: nothing") << u"  \n\t "_qs << false << false << true << false << QString()
                                        << false << QString() << u"  \n\t "_qs;
        // The composer's mode is internal by default, yet the call must say false: outside a
        // service desk the flag is dropped. The blank lines around "Merci !" do not reach the
        // tracker.
        QTest::newRow("trimmed, ordinary project never internal")
            << u"\n  Merci !  \n"_qs << false << false << true << true << u"Merci !"_qs << false
            << u"Commentaire envoyé"_qs << u""_qs;
        QTest::newRow("service desk note") << u"Vu"_qs << true << false << true << true << u"Vu"_qs << true
                                           << u"Note interne ajoutée"_qs << u""_qs;
        QTest::newRow("service desk reply") << u"Bonjour"_qs << true << true << true << true << u"Bonjour"_qs
                                            << false << u"Commentaire envoyé"_qs << u""_qs;
        // After a refusal the text must still be there to send again, and the toast must be an
        // error.
        QTest::newRow("refused: the text stays")
            << u"Vu"_qs << true << false << false << true << u"Vu"_qs << true << QString() << u"Vu"_qs;
    }
    // Follows one send from the button's state to the call, the answer, and what remains in the
    // editor and the store.
    void send()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowsInternal);
        QFETCH(bool, replyMode);
        QFETCH(bool, accepted);
        QFETCH(bool, sent);
        QFETCH(QString, sentText);
        QFETCH(bool, sentInternal);
        QFETCH(QString, toast);
        QFETCH(QString, left);
        ComposerOnStore fixture(allowsInternal);
        if (replyMode)
            fixture.composer->setInternal(false);
        fixture.composer->editor()->setPlainText(text);
        // The button is enabled exactly when there is something to send. send() is then called
        // directly, so a blank text must be refused there as well, not only by the disabled
        // button.
        QCOMPARE(fixture.composer->sendButton()->isEnabled(), sent);
        fixture.composer->send();
        if (!sent) {
            // Gives the event loop a moment, so that a call made late would be seen too.
            QTest::qWait(10);
            QVERIFY(fixture.sends().isEmpty());
            QCOMPARE(fixture.composer->text(), left);
            return;
        }
        // The call may reach the backend only after the event loop has run, hence the wait.
        QTRY_COMPARE(fixture.sends().size(), 1);
        QVERIFY(fixture.composer->isSending());
        // Disabled while the call is held, so that a second click cannot post the same comment
        // twice.
        QVERIFY(!fixture.composer->sendButton()->isEnabled());
        // The arguments of addComment are, in order, the issue key, the body as a document and the
        // internal flag.
        const FakeIssueService::Call call = fixture.harness.backend->calls().at(fixture.sends().first());
        QCOMPARE(call.arguments.at(0).toString(), u"SUP-1"_qs);
        QCOMPARE(call.arguments.at(1).value<ADFNode>().plainText().trimmed(), sentText);
        QCOMPARE(call.arguments.at(2).toBool(), sentInternal);
        if (accepted)
            fixture.harness.backend->answer(fixture.sends().first(), postedComment());
        else
            fixture.harness.backend->fail(fixture.sends().first(), JiraError::http(403, u"Refusé"_qs));
        QTRY_VERIFY(!fixture.composer->isSending());
        QCOMPARE(fixture.composer->text(), left);
        // Neither success nor failure resets the mode; the next comment starts in the one just
        // used.
        QCOMPARE(fixture.composer->isInternal(), !replyMode);
        const QList<Toast> toasts = fixture.store.toasts();
        QCOMPARE(toasts.size(), 1);
        if (!toast.isNull()) {
            QCOMPARE(toasts.first().message, toast);
            QVERIFY(!toasts.first().isError);
            // The comment the backend returned has been added to the issue's comments in the
            // store.
            QCOMPARE(fixture.store.comments().value(u"SUP-1"_qs).size(), 1);
        } else {
            QVERIFY(toasts.first().isError);
        }
    }

    // Text typed while the comment is on its way stays; only what was sent goes.
    // A comment shown again from its draft opens as high as the same text typed: every line in view, no
    // scroll bar.
    void aRestoredDraftHasTheHeightOfItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two paragraphs") << u"Première ligne\nSeconde ligne"_qs;
        // 240 characters without a line break: one paragraph that needs several lines at the
        // composer's width, so a height counted in paragraphs would be too small.
        QTest::newRow("one paragraph wrapped") << QString(u"mot "_qs).repeated(60);
    }
    // Takes the height from a composer filled after it was shown, then compares one that finds the
    // same text as a draft while it is being built.
    void aRestoredDraftHasTheHeightOfItsText()
    {
        QFETCH(QString, text);
        ComposerOnStore typed(false);
        QVERIFY(typed.show());
        typed.composer->editor()->setPlainText(text);
        // Waits for the editor to grow past 40 pixels, so that the reference is not read while it
        // still has the height of an empty editor.
        QVERIFY(QTest::qWaitFor([&] { return typed.composer->editor()->height() > 40; }));
        const int height = typed.composer->editor()->height();

        ComposerOnStore restored(false);
        // The draft must be in the store before the composer is made, as the text is taken from it
        // at construction.
        restored.store.keepCommentDraft(u"SUP-1"_qs, DetailDrafts::Comment{text, true, {}});
        // The fixture's own composer was built before the draft existed, so it is replaced by one
        // built after.
        delete restored.composer;
        restored.composer =
            new CommentComposer(restored.store, u"SUP-1"_qs, u"SUP"_qs, false, restored.window.get());
        // The same size as in the fixture: at another width the text would wrap elsewhere and the
        // heights could not be compared.
        restored.composer->resize(560, 300);
        QVERIFY(restored.show());

        QCOMPARE(restored.composer->text(), text);
        QTRY_COMPARE(restored.composer->editor()->height(), height);
        QVERIFY(!restored.composer->editor()->verticalScrollBar()->isVisible());
    }

    // The editor stays writable during a send, and the posted text alone is taken out when the
    // answer comes.
    void typingDuringTheSendIsKept()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        fixture.type(u"Premier"_qs);
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(fixture.sends().size(), 1);
        fixture.type(u" et suite"_qs);
        fixture.harness.backend->answer(fixture.sends().first(), postedComment());
        QTRY_VERIFY(!fixture.composer->isSending());
        // The leading space is still there: what was typed meanwhile is kept character for
        // character, not trimmed.
        QCOMPARE(fixture.composer->text(), u" et suite"_qs);
    }

    // While the comment is on its way the text sent stays as sent, whatever the keys do; what they add goes
    // after it and stays once it is posted; no undo brings the posted text back.
    void theTextBeingSentStaysAsSent_data()
    {
        // The keys are pressed first, then the text is typed, all while the call is held.
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        // Ctrl+Home asks for the start of the sent text, but "EDIT " must still land after it.
        QTest::newRow("typed at its start")
            << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_Home)} << u"EDIT "_qs << u"EDIT "_qs;
        QTest::newRow("typed after it") << QList<QKeyCombination>() << u" et suite"_qs << u" et suite"_qs;
        // With nothing typed since the send, there is nothing these keys may erase.
        QTest::newRow("erased from its end")
            << QList{QKeyCombination(Qt::Key_Backspace), QKeyCombination(Qt::Key_Backspace)} << QString()
            << QString();
        QTest::newRow("its last word erased")
            << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace)} << QString() << QString();
        // In a plain editor, typing over a full selection replaces it; here "Autre" is added after
        // the sent text instead.
        QTest::newRow("all of it replaced")
            << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_A)} << u"Autre"_qs << u"Autre"_qs;
        QTest::newRow("undone") << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_Z)} << QString()
                                << QString();
    }
    // Checks three moments: the text during the send, the text once posted, and the text after
    // attempts to undo.
    void theTextBeingSentStaysAsSent()
    {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        QPlainTextEdit *editor = fixture.composer->editor();
        fixture.type(u"Premier envoi"_qs);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(fixture.sends().size(), 1);
        // Kept now, because the call leaves the held list once answered and is read again at the
        // end.
        const int sent = fixture.sends().first();

        for (const QKeyCombination key : std::as_const(keys))
            QTest::keyClick(editor, key.key(), key.keyboardModifiers());
        fixture.type(typed);
        QTRY_COMPARE(fixture.composer->text(), u"Premier envoi"_qs + typed);
        // The draft in the store follows the editor, so it holds the text on its way as well as
        // what was added.
        QCOMPARE(fixture.store.drafts(u"SUP-1"_qs).comment->text, u"Premier envoi"_qs + typed);

        fixture.harness.backend->answer(sent, postedComment());
        QTRY_VERIFY(!fixture.composer->isSending());
        QCOMPARE(fixture.composer->text(), left);
        // Pressed twice, in case a single undo reverts only the last step. What the user added
        // must survive too: the history does not reach back across the post.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fixture.composer->text(), left);
        // None of the keys led to a second post.
        QCOMPARE(fixture.harness.backend->operations().count(u"addComment"_qs), 1);
        const FakeIssueService::Call call = fixture.harness.backend->calls().at(sent);
        // The body is the text as it stood at Ctrl+Return, without the later keys.
        QCOMPARE(call.arguments.at(1).value<ADFNode>().plainText().trimmed(), u"Premier envoi"_qs);
    }

    // A blank text is not sent with Ctrl+Return either.
    void ctrlReturnOnBlankDoesNothing()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        fixture.type(u"   "_qs);
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return, Qt::ControlModifier);
        QTest::qWait(10);
        QVERIFY(fixture.sends().isEmpty());
    }

    // Two views of the issue show one draft: the one the user types in offers people and asks the site; the
    // other, made to show the same text, neither searches nor opens its list.
    void onlyTheComposerTypedInOffersPeople()
    {
        // Both composers share one store, and the draft kept there carries the text from one to
        // the other.
        ComposerOnStore fixture(false);
        auto *other = new CommentComposer(fixture.store, u"SUP-1"_qs, u"SUP"_qs, false, fixture.window.get());
        other->mentions()->setSearchDelay(std::chrono::milliseconds(20));
        other->move(0, 300);
        QVERIFY(fixture.show());
        fixture.type(u"Merci @Ba"_qs);
        // Compared without waiting: the other view follows within the same key press.
        QCOMPARE(other->editor()->toPlainText(), u"Merci @Ba"_qs);
        QTRY_COMPARE(fixture.harness.backend->held(u"searchUsers"_qs).size(), 1);
        // Three times the search delay, enough for the other composer's search to show up as a
        // second call if it made one.
        QTest::qWait(60);
        QCOMPARE(fixture.harness.backend->held(u"searchUsers"_qs).size(), 1);
        QVERIFY(!fixture.composer->suggestions()->isHidden());
        QVERIFY(other->suggestions()->isHidden());
    }

    // One comment grows through all the steps, so each builds on the text and the picks of the one
    // before: arrows and Return, then Escape, then Tab, then Ctrl+Return.
    void mentionKeys()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        MentionController *mentions = fixture.composer->mentions();
        fixture.type(u"Merci @Ba"_qs);
        // Offered at once, before the search delay has passed, from the people of the issue.
        QCOMPARE(fixture.composer->suggestions()->users(), (QList<JiraUser>{basile, baptiste}));
        QVERIFY(!fixture.composer->suggestions()->isHidden());
        // The arrows stop at both ends.
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Up);
        QCOMPARE(mentions->highlighted(), 0);
        // Two people make rows 0 and 1; the second press has nowhere to go and leaves the
        // highlight on 1.
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Down);
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Down);
        QCOMPARE(mentions->highlighted(), 1);
        QCOMPARE(fixture.composer->suggestions()->highlighted(), 1);
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return);
        // The pick replaces "@Ba" as a whole, and ends with a space so that typing can go on.
        QCOMPARE(fixture.composer->text(), u"Merci @Baptiste Roy "_qs);
        QCOMPARE(mentions->mentioned(), QList<JiraUser>{baptiste});
        // Back to the first row, ready for the next list.
        QCOMPARE(mentions->highlighted(), 0);
        // "@Baptiste Roy " holds two spaces: nothing is offered any more.
        QVERIFY(fixture.composer->suggestions()->isHidden());

        // Escape hides the list for that query; Return then goes to the text.
        fixture.type(u"et @ba"_qs);
        // "ba" in lower case finds the same people: letter case does not count.
        QVERIFY(!fixture.composer->suggestions()->isHidden());
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Escape);
        QVERIFY(fixture.composer->suggestions()->isHidden());
        // What is remembered is the query, not just that the list was closed. That is how "bas"
        // can open it again while going back to "ba" keeps it shut.
        QCOMPARE(mentions->dismissedQuery(), std::optional(u"ba"_qs));
        fixture.type(u"s"_qs);
        QVERIFY(!fixture.composer->suggestions()->isHidden());
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Backspace);
        QVERIFY(fixture.composer->suggestions()->isHidden());
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return);
        QVERIFY(fixture.composer->text().endsWith(u"@ba\n"_qs));

        // Tab picks; Ctrl+Return is never the list's: it sends, with the people picked.
        fixture.type(u"@bas"_qs);
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Tab);
        QVERIFY(fixture.composer->text().endsWith(u"@Basile Trenet "_qs));
        // Tab would normally move to the next widget; when it picks, the editor must keep the
        // focus.
        QVERIFY(fixture.composer->editor()->hasFocus());
        // A lone "@" offers people already, so the list is open when Ctrl+Return is pressed.
        fixture.type(u"@"_qs);
        QVERIFY(!fixture.composer->suggestions()->isHidden());
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(fixture.sends().size(), 1);
        const ADFNode body =
            fixture.harness.backend->calls().at(fixture.sends().first()).arguments.at(1).value<ADFNode>();
        // Read from the body that was sent: both picks are there in the order of the text, and the
        // lone "@" adds nobody.
        QStringList mentioned;
        for (const JiraUser &user : body.mentionedUsers())
            mentioned.append(user.id);
        QCOMPARE(mentioned, (QStringList{u"u-baptiste"_qs, u"u-basile"_qs}));
        fixture.harness.backend->answer(fixture.sends().first(), postedComment());
        QTRY_VERIFY(!fixture.composer->isSending());
        // Picks and dismissed query belong to one comment; kept, they would carry over into the
        // next.
        QVERIFY(mentions->mentioned().isEmpty());
        QCOMPARE(mentions->dismissedQuery(), std::nullopt);
    }

    // Covers the cases where a key must pass through to the editor: no match for the query, a
    // modifier held, or the focus elsewhere.
    void keysAreLeftAloneWithoutSuggestionsOrFocus()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        fixture.type(u"@zz"_qs);
        QVERIFY(fixture.composer->suggestions()->isHidden());
        QTest::keyClick(fixture.composer->editor(), Qt::Key_Return);
        QCOMPARE(fixture.composer->text(), u"@zz\n"_qs);
        fixture.type(u"@Ba"_qs);
        // Given straight to the controller to read its answer: false means that the key was not
        // taken. The list is open here, so Ctrl alone makes the difference.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(!fixture.composer->mentions()->handleKey(down));
        fixture.composer->editor()->clearFocus();
        // The same key without a modifier, refused this time because the editor has lost the
        // focus.
        QKeyEvent plainDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!fixture.composer->mentions()->handleKey(plainDown));
    }

    // The remote search waits for the typing to stop; one overtaken by another query lands nowhere.
    void remoteSearch()
    {
        ComposerOnStore fixture(false);
        QVERIFY(fixture.show());
        MentionController *mentions = fixture.composer->mentions();
        fixture.type(u"@O"_qs);
        QTest::qWait(60);
        // One character: no search.
        QVERIFY(fixture.harness.backend->held(u"searchUsers"_qs).isEmpty());
        fixture.type(u"d"_qs);
        QTRY_COMPARE(fixture.harness.backend->held(u"searchUsers"_qs).size(), 1);
        const int first = fixture.harness.backend->held(u"searchUsers"_qs).first();
        // The query goes out without its "@".
        QCOMPARE(fixture.harness.backend->calls().at(first).arguments.at(0).toString(), u"Od"_qs);
        // Typed while the search for "Od" is still held, so two searches are under way at once.
        fixture.type(u"i"_qs);
        QTRY_COMPARE(fixture.harness.backend->held(u"searchUsers"_qs).size(), 2);
        // The answer for "Od" comes after "Odi" was typed: dropped.
        fixture.harness.backend->answer(first, QList<JiraUser>{odile});
        QTest::qWait(30);
        // Odile was in the late answer, so an empty list shows that the answer was dropped rather
        // than merely empty.
        QVERIFY(mentions->remoteMatches().isEmpty());
        // The first call has been answered and has left the held list, so its first entry is now
        // the search for "Odi".
        fixture.harness.backend->answer(fixture.harness.backend->held(u"searchUsers"_qs).first(),
                                        QList<JiraUser>{odile});
        QTRY_COMPARE(mentions->remoteMatches(), QList<JiraUser>{odile});
        QCOMPARE(fixture.composer->suggestions()->users(), QList<JiraUser>{odile});
        // A query with a space clears the remote matches at once, without a search.
        const int searches = int(fixture.harness.backend->calls().size());
        // The count of calls was taken just before, so any search for "Odi " would raise it.
        fixture.type(u" "_qs);
        QVERIFY(mentions->remoteMatches().isEmpty());
        QTest::qWait(60);
        QCOMPARE(int(fixture.harness.backend->calls().size()), searches);
    }
};

// Makes the QApplication and runs the tests. The class is defined in a .cpp, so the code moc
// writes for it has to be included after it.
QTEST_MAIN(CommentComposerTest)
#include "tst_commentcomposer.moc"
