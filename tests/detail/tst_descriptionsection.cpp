/*
 * Checks how the description of an issue is shown, edited, saved and given back after a refusal.
 * Descriptions are built from small pieces of JSON, put on an issue in the store and read through
 * a detail view, which shows them as one of several faces: rendered, editor, invitation, loading
 * or unavailable. Editing turns the document into Markdown; saving turns it back, changes the
 * store at once and sends an update, which the tests find among the backend's recorded calls.
 * Tests on focus, typing or the pointer show the window first, while others ask only what would be
 * visible inside the section.
 */
#include "services/JiraError.h"
#include "support/UpdaterFixture.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/ADFInline.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/shell/MainView.h"

#include "support/EvenAdvances.h"
#include "support/NodeFixture.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);

// Takes the blocks as JSON separated by commas; an empty string gives a document without blocks,
// which is not the same as no description.
ADFNode document(const QByteArray &blocks)
{
    return nodeOf(R"({"type": "doc", "version": 1, "content": [)" + blocks + "]}");
}

// The text goes into the JSON as it is, so a line break has to be passed as its JSON escape, and a
// quotation mark would break the document.
QByteArray paragraph(const QByteArray &text)
{
    return R"({"type": "paragraph", "content": [{"type": "text", "text": ")" + text + R"("}]})";
}

// A block that is there but holds no text, for the cases where a document exists and still says
// nothing.
const QByteArray emptyParagraph = R"({"type": "paragraph"})";
// One cell with one word: it has text, yet belongs to the kinds of block that the editor warns
// about.
const QByteArray table =
    R"({"type": "table", "content": [{"type": "tableRow", "content": [{"type": "tableCell", "content": [)" +
    paragraph("cellule") + "]}]}]}";

// With hasDetails false the issue is as the list gives it, before its full read. The id is derived
// from the key, so two issues in one test stay distinct.
Issue issueWith(std::optional<ADFNode> description, bool hasDetails = true, const QString &key = u"WEB-1"_qs)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Réparer la connexion"_qs;
    issue.projectKey = u"WEB"_qs;
    issue.status = todo;
    issue.description = std::move(description);
    issue.hasDetails = hasDetails;
    return issue;
}

// The descriptions sent to the backend, in order; an absent one removes the description.
QList<std::optional<ADFNode>> descriptionsSent(const FakeIssueService &backend)
{
    // Kept as optionals, so that an update that removes the description still counts as one sent.
    QList<std::optional<ADFNode>> sent;
    for (const FakeIssueService::Call &call : backend.calls()) {
        // Skipped before the arguments are read, since it is for an update that argument 1 holds
        // an IssueFieldUpdate.
        if (call.operation != u"update"_qs)
            continue;
        const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
        // An update carries one kind of change; get_if gives null for any other field, which is
        // then left out.
        if (const auto *description = std::get_if<IssueFieldUpdate::Description>(&update.change))
            sent.append(description->description);
    }
    return sent;
}

// A detail of the issue in a shown, active window, on a ready session of the scripted backend.
struct DescriptionOnStore
{
    // Declared in the order of need, destroyed in reverse: the window and its detail go before the
    // opener, the store and the harness they refer to.
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // A child of the window, which deletes it.
    IssueDetailView *detail;

    // The issue goes into the store first, because the detail is given only its key and looks the
    // rest up.
    explicit DescriptionOnStore(const Issue &issue)
    {
        store.setIssues({issue});
        detail = new IssueDetailView(store, opener, issue.key, false, window.get());
        detail->resize(640, 720);
        window->resize(640, 720);
    }

    DescriptionSection *section() const { return detail->description(); }

    // Waits for an active window, not just a visible one, as focus and key presses depend on it.
    // False means that it did not happen in time.
    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }
};

} // namespace

// The updater is there for the one test that builds a whole MainView.
class DescriptionSectionTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private Q_SLOTS:
    // The rows set out the order of precedence: editing wins, then a description with content, and
    // only without one does hasDetails choose between the invitation to write and the loading
    // placeholder.
    void face_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QByteArray>("blocks");
        QTest::addColumn<bool>("hasDetails");
        QTest::addColumn<int>("face");
        using Face = DescriptionSection::Face;
        // A word that is not JSON marks a missing description, because the empty string already
        // means a document without blocks.
        const QByteArray none = "none";
        QTest::newRow("editing wins over a description")
            << true << paragraph("Texte") << true << int(Face::editor);
        QTest::newRow("editing wins while loading") << true << none << false << int(Face::editor);
        QTest::newRow("a description") << false << paragraph("Texte") << true << int(Face::rendered);
        // What the list already gave is shown without waiting for the full read.
        QTest::newRow("a description of the list form")
            << false << paragraph("Texte") << false << int(Face::rendered);
        // The document has no paragraph at its top level and still counts as content.
        QTest::newRow("only a table is not empty") << false << table << true << int(Face::rendered);
        QTest::newRow("none, loaded") << false << none << true << int(Face::invitation);
        QTest::newRow("none, not loaded") << false << none << false << int(Face::loading);
        // The doubled backslashes reach the JSON as escapes and become a real line break and tab,
        // so the paragraph holds nothing but white space.
        QTest::newRow("white space only, loaded")
            << false << paragraph(" \\n\\t ") + "," + emptyParagraph << true << int(Face::invitation);
        // Blank text counts like a missing description: before the full read it gives the
        // placeholder, not an empty rendering.
        QTest::newRow("white space only, not loaded")
            << false << paragraph("  ") << false << int(Face::loading);
        // Being present is not enough; a document with nothing in it invites the user to write.
        QTest::newRow("a document without blocks") << false << QByteArray() << true << int(Face::invitation);
    }

    // Asks the rule on its own first, then a section built on the same issue, so a failure tells
    // whether the rule or the display is wrong.
    void face()
    {
        QFETCH(bool, editing);
        QFETCH(QByteArray, blocks);
        QFETCH(bool, hasDetails);
        QFETCH(int, face);
        const std::optional<ADFNode> description =
            blocks == "none" ? std::nullopt : std::optional<ADFNode>(document(blocks));
        const Issue issue = issueWith(description, hasDetails);
        QCOMPARE(int(DescriptionSection::faceFor(editing, issue)), face);

        // The section shows that face alone.
        DescriptionOnStore fixture(issue);
        DescriptionSection *section = fixture.section();
        if (editing)
            section->startEditing();
        // Reached without an event loop turn: the section settles its face as it is built or as
        // editing starts.
        QCOMPARE(int(section->face()), face);
        using Face = DescriptionSection::Face;
        // The editor sits two levels below the panel that is shown or hidden as a whole, hence the
        // grandparent. isVisibleTo answers as if the section were on screen, so no window has to
        // be shown.
        QCOMPARE(section->editor()->parentWidget()->parentWidget()->isVisibleTo(section),
                 face == int(Face::editor));
        QCOMPARE(section->invitation()->isVisibleTo(section), face == int(Face::invitation));
        QCOMPARE(section->findChild<QWidget *>(u"descriptionLoading"_qs)->isVisibleTo(section),
                 face == int(Face::loading));
        // There may be no document view while another face is shown, so the pointer is tested
        // before its parent is asked.
        QCOMPARE(section->document() && section->document()->parentWidget()->isVisibleTo(section),
                 face == int(Face::rendered));
    }

    // The issue shown from the list while its full read failed: the reason and "Réessayer", never the
    // placeholder for ever.
    void unreadableIssue_showsWhyInsteadOfThePlaceholder()
    {
        // Neither a description nor a full read: the section starts on the placeholder, from which
        // the error must take it away.
        const Issue issue = issueWith(std::nullopt, false);
        DescriptionOnStore fixture(issue);
        DescriptionSection *section = fixture.section();
        QCOMPARE(section->face(), DescriptionSection::Face::loading);

        const QString error =
            u"Réponse Jira illisible : JSON invalide à l’octet 90 (document trop imbriqué)"_qs;
        // Errors are kept by issue key. The section reacts within this call, as the next check
        // does not wait.
        fixture.store.setDetailErrors({{issue.key, error}});

        QCOMPARE(section->face(), DescriptionSection::Face::unavailable);
        auto *unavailable = section->findChild<ContentUnavailableWidget *>(u"descriptionUnavailable"_qs);
        // The pointer is tested first, so a missing widget fails the check instead of crashing the
        // test.
        QVERIFY(unavailable && unavailable->isVisibleTo(section));
        // The reason is shown word for word as the store holds it.
        QCOMPARE(unavailable->description(), error);
        QCOMPARE(unavailable->buttonText(), u"Réessayer"_qs);
        QVERIFY(!section->findChild<QWidget *>(u"descriptionLoading"_qs)->isVisibleTo(section));

        // Remembered so that only operations after the click are searched; a read made earlier
        // cannot pass for the retry.
        const qsizetype before = fixture.harness.backend->operations().size();
        // Emitting the signal stands for the click on the widget's button.
        Q_EMIT unavailable->buttonClicked();
        QVERIFY(fixture.harness.backend->operations().mid(before).contains(u"issue"_qs));
    }

    // Each block becomes its own piece of Markdown, and the pieces are joined by a blank line.
    void markdownToEdit_data()
    {
        QTest::addColumn<QByteArray>("blocks");
        QTest::addColumn<QString>("text");
        QTest::newRow("no description") << QByteArray("none") << QString();
        QTest::newRow("no blocks") << QByteArray() << QString();
        QTest::newRow("two paragraphs, one blank line apart")
            << paragraph("Premier") + "," + paragraph("Second") << u"Premier\n\nSecond"_qs;
        // Were the empty paragraphs kept, "Seul" would open with blank lines before and after it.
        QTest::newRow("blocks that give nothing are left out")
            << emptyParagraph + "," + paragraph("Seul") + "," + emptyParagraph << u"Seul"_qs;
        QTest::newRow("every block gives nothing") << emptyParagraph + "," + emptyParagraph << QString();
        // A level 2 heading gives two "#" and a list item a dash, with the same blank line between
        // the two blocks.
        QTest::newRow("a heading and a list")
            << R"({"type": "heading", "attrs": {"level": 2}, "content": [{"type": "text", "text": "Titre"}]},)"
               R"({"type": "bulletList", "content": [{"type": "listItem", "content": [)" +
                   paragraph("un") + "]}]}"
            << u"## Titre\n\n- un"_qs;
    }

    // Checks the conversion on its own, then that opening the editor really uses it.
    void markdownToEdit()
    {
        QFETCH(QByteArray, blocks);
        QFETCH(QString, text);
        const std::optional<ADFNode> description =
            blocks == "none" ? std::nullopt : std::optional<ADFNode>(document(blocks));
        QCOMPARE(DescriptionSection::markdownToEdit(description), text);

        // Both ways into the editor start from that text.
        DescriptionOnStore fixture(issueWith(description));
        DescriptionSection *section = fixture.section();
        // The way in depends on the face: a rendered description has the edit button, a missing or
        // blank one the invitation.
        QAbstractButton *start = section->face() == DescriptionSection::Face::rendered
                                     ? section->editButton()
                                     : section->invitation();
        // Left in the editor on purpose: opening must replace it, or an old text could be saved
        // over the description.
        section->editor()->setPlainText(u"brouillon d'avant"_qs);
        start->click();
        QCOMPARE(section->face(), DescriptionSection::Face::editor);
        QCOMPARE(section->editor()->toPlainText(), text);
    }

    // The leave column names the way out of the editor, sent counts the expected updates, and
    // shownAfter is the plain text the store must hold afterwards.
    void saveAndCancel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<int>("faceAfter");
        using Face = DescriptionSection::Face;
        // The asterisks are Markdown and become a bold mark, so the plain text afterwards reads
        // "Nouveau texte".
        QTest::newRow("save sends the new text")
            << u"Nouveau **texte**"_qs << u"save"_qs << 1 << u"Nouveau texte"_qs << int(Face::rendered);
        QTest::newRow("Ctrl+S saves")
            << u"Par le clavier"_qs << u"ctrl+s"_qs << 1 << u"Par le clavier"_qs << int(Face::rendered);
        // The description is typed again letter for letter; with nothing changed, a save only
        // closes the editor.
        QTest::newRow("an untouched draft closes without sending")
            << u"Ancien"_qs << u"save"_qs << 0 << u"Ancien"_qs << int(Face::rendered);
        // An update is still sent, one whose description is absent, and the section then invites
        // the user to write again.
        QTest::newRow("an empty draft removes the description")
            << QString() << u"save"_qs << 1 << QString() << int(Face::invitation);
        QTest::newRow("spaces and line breaks remove it too")
            << u"  \n\n \t"_qs << u"ctrl+s"_qs << 1 << QString() << int(Face::invitation);
        // The typed text differs from the stored one, so a count of 0 shows that it was cancelled
        // rather than found unchanged.
        QTest::newRow("cancel sends nothing")
            << u"Pas retenu"_qs << u"cancel"_qs << 0 << u"Ancien"_qs << int(Face::rendered);
        QTest::newRow("Escape cancels")
            << u"Pas retenu"_qs << u"escape"_qs << 0 << u"Ancien"_qs << int(Face::rendered);
    }

    // Replaces "Ancien" by the row's text, leaves in the row's way, then compares the face, the
    // update sent and the store.
    void saveAndCancel()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(int, sent);
        QFETCH(QString, shownAfter);
        QFETCH(int, faceAfter);
        DescriptionOnStore fixture(issueWith(document(paragraph("Ancien"))));
        QVERIFY(fixture.show());
        DescriptionSection *section = fixture.section();
        section->startEditing();
        // The focus may arrive only after an event loop turn, and the keys below need it.
        QTRY_VERIFY(section->editor()->hasFocus());
        QCOMPARE(section->editor()->toPlainText(), u"Ancien"_qs);
        // Everything is selected, so whatever comes next replaces the old text instead of adding
        // to it.
        section->editor()->selectAll();
        // Three ways to put the text in: a key press to delete, one insertion for blank text,
        // because Tab and Return as keys may do more than add a character, and real typing for the
        // rest.
        if (typed.isEmpty())
            QTest::keyClick(section->editor(), Qt::Key_Delete);
        else if (typed.trimmed().isEmpty())
            section->editor()->insertPlainText(typed);
        else
            QTest::keyClicks(section->editor(), typed);
        if (leave == u"save"_qs)
            section->saveButton()->click();
        else if (leave == u"cancel"_qs)
            section->cancelButton()->click();
        else if (leave == u"ctrl+s"_qs)
            QTest::keyClick(section->editor(), Qt::Key_S, Qt::ControlModifier);
        else
            QTest::keyClick(section->editor(), Qt::Key_Escape);

        // Closed at once, without waiting for the tracker.
        QCOMPARE(int(section->face()), faceAfter);
        // Counted before any answer is awaited: the update goes out while the editor closes.
        const QList<std::optional<ADFNode>> descriptions = descriptionsSent(*fixture.harness.backend);
        QCOMPARE(descriptions.size(), sent);
        // The store already holds the new description here, ahead of the tracker's answer.
        const std::optional<Issue> stored = fixture.store.issue(u"WEB-1"_qs);
        // An absent description reads as a null string, which QCOMPARE takes as equal to the empty
        // text expected after a removal.
        const QString storedText = stored->description ? stored->description->plainText() : QString();
        QCOMPARE(storedText, shownAfter);
        // What was sent and what the store shows are the same document, or both absent after a
        // removal.
        if (sent == 1)
            QCOMPARE(descriptions.first(), stored->description);
        // Only the rendered face has a document to compare; after a removal the section shows the
        // invitation.
        if (faceAfter == int(DescriptionSection::Face::rendered))
            QCOMPARE(section->document()->node().plainText(), shownAfter);

        // The next edit starts from the description again, never from an abandoned draft.
        section->startEditing();
        // Matters most for the cancelled rows: "Pas retenu" must be gone, and the editor holds
        // "Ancien" again.
        QCOMPARE(section->editor()->toPlainText(), DescriptionSection::markdownToEdit(stored->description));
    }

    // The issue holds the site's description again, and the user's text is theirs still: the editor opens
    // on it, in this detail and in one made later, with a toast that names the issue.
    void aRefusedSave_givesTheTextBackToEdit()
    {
        // Walks through both halves: first the new text shown as if accepted, then the refusal
        // that puts the old one back.
        DescriptionOnStore fixture(issueWith(document(paragraph("Ancien"))));
        // Scripted before the click, since the save sends its update right away.
        fixture.harness.backend->willFail(u"update"_qs, JiraError::http(400, u"Refusé"_qs));
        DescriptionSection *section = fixture.section();
        section->startEditing();
        section->editor()->setPlainText(u"Nouveau"_qs);
        section->saveButton()->click();
        // The user sees the new text before the refusal has come in.
        QCOMPARE(section->document()->node().plainText(), u"Nouveau"_qs);
        // Runs until the store has nothing under way, so that the refusal has been handled before
        // the next checks.
        QVERIFY(StoreHarness::waitUntilIdle(fixture.store));
        // The store has taken its early change back, and the view below follows it.
        QCOMPARE(fixture.store.issue(u"WEB-1"_qs)->description->plainText(), u"Ancien"_qs);
        QCOMPARE(section->document()->node().plainText(), u"Ancien"_qs);
        // The section opens the editor again by itself; nothing in the test asked for it.
        QCOMPARE(section->face(), DescriptionSection::Face::editor);
        QCOMPARE(section->editor()->toPlainText(), u"Nouveau"_qs);
        // One toast for one refusal, even though both the store and the section react to it.
        QCOMPARE(fixture.store.toasts().size(), 1);
        // The key is followed by a no-break space, as French puts one before a colon. Naming the
        // issue matters when the user has moved on to another by then.
        QVERIFY(fixture.store.toasts().first().message.startsWith(u"WEB-1\u00A0: "_qs));

        // Built after the refusal, so the text can reach it only through the store, not from the
        // first section.
        auto *later =
            new IssueDetailView(fixture.store, fixture.opener, u"WEB-1"_qs, false, fixture.window.get());
        QCOMPARE(later->description()->face(), DescriptionSection::Face::editor);
        QCOMPARE(later->description()->editor()->toPlainText(), u"Nouveau"_qs);
    }

    // The rows that warn hold a block that Markdown text cannot carry in full; the others hold
    // only blocks with a Markdown form of their own.
    void warning_data()
    {
        QTest::addColumn<QByteArray>("blocks");
        QTest::addColumn<bool>("warns");
        QTest::newRow("a table") << paragraph("Avant") + "," + table << true;
        QTest::newRow("a panel") << R"({"type": "panel", "attrs": {"panelType": "info"}, "content": [)" +
                                        paragraph("Note") + "]}"
                                 << true;
        QTest::newRow("a picture") << QByteArray(R"({"type": "mediaSingle", "content": [{"type": "media", )"
                                                 R"("attrs": {"id": "m1", "type": "file"}}]})")
                                   << true;
        // Many kinds of block in one document: a warning for any one of them would fail the row.
        QTest::newRow("paragraphs, lists, headings, code and quotes")
            << paragraph("Texte") + "," +
                   R"({"type": "heading", "attrs": {"level": 1}, "content": [{"type": "text", "text": "T"}]},)"
                   R"({"type": "bulletList", "content": [{"type": "listItem", "content": [)" +
                   paragraph("un") +
                   "]}]},"
                   R"({"type": "codeBlock", "content": [{"type": "text", "text": "x = 1"}]},)"
                   R"({"type": "blockquote", "content": [)" +
                   paragraph("cité") + "]}"
            << false;
        QTest::newRow("no description") << QByteArray("none") << false;
    }

    // Follows the warning from before the edit, through it, to its end.
    void warning()
    {
        QFETCH(QByteArray, blocks);
        QFETCH(bool, warns);
        const std::optional<ADFNode> description =
            blocks == "none" ? std::nullopt : std::optional<ADFNode>(document(blocks));
        DescriptionOnStore fixture(issueWith(description));
        DescriptionSection *section = fixture.section();
        QWidget *warning = section->findChild<QWidget *>(u"simplificationWarning"_qs);
        // Even a description with a table gives no warning while it is only being read.
        QVERIFY(!section->warnsOfSimplification());
        QVERIFY(!warning->isVisibleTo(section));
        section->startEditing();
        QCOMPARE(section->warnsOfSimplification(), warns);
        QCOMPARE(warning->isVisibleTo(section), warns);
        // It is about what is stored, not the draft: deleting the table's Markdown changes nothing.
        section->editor()->setPlainText(u"Plus de tableau"_qs);
        // In the rows that warn, the draft has no table left, and the warning stays.
        QCOMPARE(warning->isVisibleTo(section), warns);
        // The label is looked for inside the warning and carries its text whether or not it is
        // shown, so this holds for each row.
        QCOMPARE(warning->findChild<QLabel *>()->text(), u"Tableaux et médias seront simplifiés"_qs);
        // Leaving the editor takes the warning away, though the stored table is still there.
        section->cancel();
        QVERIFY(!warning->isVisibleTo(section));
    }

    // The hint's sample words in their own styles, without their markers: "code" as the description shows
    // inline code (its fixed-pitch font on the text colour's shade).
    void theHintShowsItsSampleWordsStyled()
    {
        // An issue without a description is enough: the hint is there to be read even before
        // editing starts.
        DescriptionOnStore fixture(issueWith(std::nullopt));
        DescriptionSection *section = fixture.section();
        auto *caption = section->findChild<QWidget *>(u"markdownHint"_qs);
        QVERIFY(caption);
        auto *hint = caption->findChild<QLabel *>();
        QVERIFY(hint);
        // hint() gives the Markdown source, while the label holds the same words as rich text;
        // both are checked.
        QCOMPARE(DescriptionSection::hint(),
                 u"Markdown : **gras**, *italique*, `code`, - [ ] tâches, @Prénom Nom"_qs);
        // Shown, the markers are gone and the words keep their styles.
        QCOMPARE(hint->textFormat(), Qt::RichText);
        // The label's HTML is loaded into a document, where the style of each character can be
        // asked for.
        QTextDocument shown;
        shown.setHtml(hint->text());
        QCOMPARE(shown.toPlainText(), u"Markdown : gras, italique, code, - [ ] tâches, @Prénom Nom"_qs);
        QTextCursor cursor(&shown);
        // A cursor reports the format of the character before it, so it is placed one past the
        // start of the word to read its first letter.
        cursor.setPosition(shown.toPlainText().indexOf(u"gras"_qs) + 1);
        QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        cursor.setPosition(shown.toPlainText().indexOf(u"italique"_qs) + 1);
        QVERIFY(cursor.charFormat().fontItalic());
        cursor.setPosition(shown.toPlainText().indexOf(u"code"_qs) + 1);
        const QTextCharFormat code = cursor.charFormat();
        cursor.setPosition(shown.toPlainText().indexOf(u"tâches"_qs) + 1);
        // Proof that the shade stops with the sample word: the plain text further on has no
        // background.
        QCOMPARE(cursor.charFormat().background().style(), Qt::NoBrush);

        // The description's own inline code, in the palette it is shown with.
        const QList<InlineRun> described =
            ADFInline::runs({nodeOf(R"({"type": "text", "text": "code", "marks": [{"type": "code"}]})")},
                            InlineStyle::current(QApplication::palette(hint), std::nullopt));
        // One text node gives one run, so its format can be taken as the reference.
        QCOMPARE(described.size(), 1);
        const QTextCharFormat expected = described.constFirst().format;
        // Equal family names are not enough, since a font that is not installed is replaced by
        // another; the font in use must itself have letters of even width.
        QVERIFY(drawsEvenAdvances(code.font()));
        QCOMPARE(code.fontFamilies(), expected.fontFamilies());
        QCOMPARE(code.background().style(), Qt::SolidPattern);
        // Compared with the alpha included, because the shade is a see-through version of a
        // colour.
        QCOMPARE(code.background().color().rgba(), expected.background().color().rgba());
        // A background that is solid in style but fully transparent would pass the checks before
        // this one and show nothing.
        QVERIFY(code.background().color().alpha() > 0);
    }

    // The pointer is played by events sent to the widget, so where the real pointer stands plays
    // no part.
    void theEditButtonShowsOnlyUnderThePointerOverTheDescription()
    {
        DescriptionOnStore fixture(issueWith(document(paragraph("Texte"))));
        QVERIFY(fixture.show());
        DescriptionSection *section = fixture.section();
        // The parent of the document view receives the pointer events and is also what the button
        // is placed on.
        QWidget *rendered = section->document()->parentWidget();
        QAbstractButton *edit = section->editButton();
        QVERIFY(!section->showsEditButton());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), rendered->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(rendered, &enter);
        QVERIFY(section->showsEditButton());
        QCOMPARE(edit->text(), u"Modifier"_qs);
        // Over the top trailing corner.
        QCOMPARE(edit->geometry().right(), rendered->width() - 1);
        // Together with the check of the right edge, this puts the button flush in the corner
        // without a margin.
        QCOMPARE(edit->geometry().top(), 0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rendered, &leave);
        QVERIFY(!section->showsEditButton());
        // Entered again, so that the click is made while the button is shown, as a user would make
        // it.
        QApplication::sendEvent(rendered, &enter);
        edit->click();
        QCOMPARE(section->face(), DescriptionSection::Face::editor);
        // The pointer has not left, but there is no rendered text under it any more: the face
        // decides before the pointer does.
        QVERIFY(!section->showsEditButton());
        QVERIFY(!edit->isVisible());
    }

    // The keyboard reaches "Modifier" with Tab though the pointer is elsewhere, and sees it while there.
    void theEditButtonShowsWhileTheKeyboardIsOnIt()
    {
        // No pointer event is sent in this test, so the focus alone can bring the button out.
        DescriptionOnStore fixture(issueWith(document(paragraph("Texte"))));
        QVERIFY(fixture.show());
        DescriptionSection *section = fixture.section();
        QAbstractButton *edit = section->editButton();
        QVERIFY(edit->focusPolicy() & Qt::TabFocus);
        // Not hidden as a widget although it does not show: Qt leaves hidden widgets out of the
        // Tab order, so hiding it would put it out of the keyboard's reach.
        QVERIFY(edit->isVisibleTo(section));
        QVERIFY(!section->showsEditButton());

        edit->setFocus(Qt::TabFocusReason);

        QVERIFY(section->showsEditButton());
        // Without the focus or the pointer there is no reason left to show it.
        edit->clearFocus();
        QVERIFY(!section->showsEditButton());
    }

    // A child is clipped to its parent, so a single line of text must not leave the area lower
    // than the button that stands on it.
    void aOneLineDescriptionHoldsTheWholeEditButton()
    {
        DescriptionOnStore fixture(issueWith(document(paragraph("Texte"))));
        QVERIFY(fixture.show());
        DescriptionSection *section = fixture.section();
        QWidget *rendered = section->document()->parentWidget();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), rendered->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(rendered, &enter);
        QAbstractButton *edit = section->editButton();
        QVERIFY(edit->isVisible());
        // On failure the two heights are printed, which tells at once how much is missing.
        QVERIFY2(rendered->rect().contains(edit->geometry()),
                 qPrintable(u"%1 in %2"_qs.arg(edit->height()).arg(rendered->height())));
    }

    // "Modifier" stands over the description's first line in the glass of the panels that float over content:
    // its fill hides the text below it, so that the button and its title read over any text.
    void theEditButtonHidesTheTextItStandsOn()
    {
        DescriptionOnStore fixture(issueWith(document(paragraph("Texte"))));
        QVERIFY(fixture.show());
        QAbstractButton *edit = fixture.section()->editButton();
        // The focus brings the button out without a pointer event; what is drawn must be its shown
        // state.
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(fixture.section()->showsEditButton());
        // The button drawn on black, then on white, as over dark text and over the page around it.
        const auto drawnOn = [edit](const QColor &ground) {
            QImage picture(edit->size(), QImage::Format_ARGB32);
            picture.fill(ground);
            // With DrawChildren alone the button's window background is not painted, which would
            // cover the ground and make both pictures agree for the wrong reason.
            edit->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            return picture;
        };
        // The same button on two opposite grounds: whatever differs between the pictures is ground
        // that shows through.
        const QImage onBlack = drawnOn(Qt::black);
        const QImage onWhite = drawnOn(Qt::white);
        // Inside the capsule, left of its symbol and title: the ground shows through only faintly.
        const QPoint inside(5, edit->height() / 2);
        // An opaque fill gives 0 and no fill at all 255. The limit of 40 lets through at most
        // about 15 percent of the ground.
        const int through = qRed(onWhite.pixel(inside)) - qRed(onBlack.pixel(inside));
        QVERIFY2(through < 40, qPrintable(QString::number(through)));
    }

    // A change in the store must reach the view already there, but not an editor in use.
    void theDocumentFollowsTheStoreInPlace()
    {
        DescriptionOnStore fixture(issueWith(document(paragraph("Avant"))));
        DescriptionSection *section = fixture.section();
        // Kept to compare with later: a view built anew would have another address.
        ADFContentView *view = section->document();
        fixture.store.setIssues({issueWith(document(paragraph("Après")))});
        // The same widget with new content, so whatever refers to it stays valid.
        QCOMPARE(section->document(), view);
        QCOMPARE(view->node().plainText(), u"Après"_qs);
        // An edit under way keeps its text when the description changes elsewhere.
        section->startEditing();
        section->editor()->setPlainText(u"Le mien"_qs);
        // The description changes under the open editor, whose text would be lost if the section
        // followed the store here.
        fixture.store.setIssues({issueWith(document(paragraph("Ailleurs")))});
        QCOMPARE(section->face(), DescriptionSection::Face::editor);
        QCOMPARE(section->editor()->toPlainText(), u"Le mien"_qs);
    }

    // Of a description far too long the store keeps only the beginning: the detail says so, and offers no
    // edit that would save that beginning in place of the whole.
    void onlyTheBeginningOfADescription_isShownAndNeverEdited()
    {
        // Marked as cut by hand, with a short text: the section goes by the flag, not by the
        // length.
        Issue issue = issueWith(document(paragraph("Le début seulement")));
        issue.descriptionCut = true;
        DescriptionOnStore fixture(issue);
        QVERIFY(fixture.show());
        DescriptionSection *section = fixture.section();
        QCOMPARE(section->face(), DescriptionSection::Face::rendered);
        // Looked for inside the document view, so the note belongs to the text it is about.
        auto *note = section->document()->findChild<QLabel *>(u"documentCut"_qs);
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(),
                 u"Ce texte est trop long pour être affiché en entier : seul son début est montré. "
                 u"Ouvre le ticket dans le navigateur pour le lire en entier."_qs);
        // Asked with isVisibleTo, because the button of an editable description passes that test
        // even while it is not showing.
        QVERIFY(!section->editButton()->isVisibleTo(section));

        // Called directly, past the missing button: the refusal has to be in startEditing itself,
        // so that no other way in can open the editor.
        section->startEditing();

        QCOMPARE(section->face(), DescriptionSection::Face::rendered);
        // Read again whole, it is editable again.
        fixture.store.setIssues({issueWith(document(paragraph("Le tout")))});
        // The new issue comes without the flag, and the same section drops the note and offers the
        // button again.
        QVERIFY(!section->document()->findChild<QLabel *>(u"documentCut"_qs));
        QVERIFY(section->editButton()->isVisibleTo(section));
    }

    // Changing the inspector's issue replaces its detail view, so an edit can survive only as a
    // draft in the store.
    void movingTheInspectorKeepsTheEditAsADraft()
    {
        // Set up by hand, since MainView makes its own detail views and the fixture would add one
        // beside them.
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        // The second issue serves only as a place to move to and come back from.
        store.setIssues({issueWith(document(paragraph("Un"))), issueWith(std::nullopt, true, u"WEB-2"_qs)});
        MainView main(store, opener, m_updater);
        store.setInspectorKey(u"WEB-1"_qs);
        auto *first = main.findChild<IssueDetailView *>();
        QVERIFY(first);
        first->description()->startEditing();
        first->description()->editor()->setPlainText(u"Brouillon"_qs);
        // From here on the first view may be gone, so its pointer is not used again.
        store.setInspectorKey(u"WEB-2"_qs);
        store.setInspectorKey(u"WEB-1"_qs);
        // Views that were replaced may go only when the event loop runs; waiting for a single one
        // makes sure that the next lookup finds the current view.
        QTRY_COMPARE(main.findChildren<IssueDetailView *>().size(), 1);
        DescriptionSection *again = main.findChild<IssueDetailView *>()->description();
        // The edit goes on where it was left, unsent.
        QCOMPARE(again->face(), DescriptionSection::Face::editor);
        QCOMPARE(again->editor()->toPlainText(), u"Brouillon"_qs);
        // Moving away keeps the text but must not save it.
        QVERIFY(descriptionsSent(*harness.backend).isEmpty());
        // Cancelled, it is gone: the next edit starts from the description.
        again->cancel();
        // Cancelling clears the draft in the store too; otherwise the next view would open on it
        // again.
        QVERIFY(store.drafts(u"WEB-1"_qs).isEmpty());
        again->startEditing();
        // "Un" is the stored description, so nothing of "Brouillon" is left.
        QCOMPARE(again->editor()->toPlainText(), u"Un"_qs);
    }
};

// The widgets need the QApplication that this macro makes before the first test runs.
QTEST_MAIN(DescriptionSectionTest)
#include "tst_descriptionsection.moc"
