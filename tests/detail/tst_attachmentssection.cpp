/*
 * Tests the attachments section of an issue: its grid of tiles, its upload placeholders, its
 * "Joindre" button and menu, and what clicks and keys on a tile lead to. SectionOnStore puts a
 * section on a store whose backend is scripted. Calls stay held in that backend until the test
 * answers them, so a test can look at the state between request and answer, then at what reached
 * the desktop, the previewer or the store's toasts. Where an effect may come after the event loop
 * has run, the test polls; a plain comparison right after an action requires the effect to be
 * immediate.
 */
#include "store/AppStore.h"
#include "views/components/GlassToolButton.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/DetailContext.h"

#include "support/PreviewerHarness.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

// Every field but the id, name and type is fixed, so that the texts a tile derives from them can
// be written out in the tests.
Attachment tileFile(const QString &id, const QString &name, const QString &mime = u"application/pdf"_qs)
{
    Attachment attachment;
    attachment.id = id;
    attachment.filename = name;
    attachment.mimeType = mime;
    // Shown as "2 Ko": 1500 bytes are rounded to the nearest unit, not cut down to 1.
    attachment.size = 1500;
    // Fixed in a named time zone; the test of a tile's age passes its own "now", counted from this
    // moment.
    attachment.created = QDateTime(QDate(2025, 3, 20), QTime(9, 0), QTimeZone("Europe/Paris"));
    attachment.author = JiraUser{u"u1"_qs, u"Naïma Benali"_qs, std::nullopt, std::nullopt};
    return attachment;
}

// The key must stay WEB-1: the upload tests address their counts to it, and the upload request is
// expected to carry it.
Issue issueWith(QList<Attachment> attachments)
{
    Issue issue;
    issue.id = u"id-WEB-1"_qs;
    issue.key = u"WEB-1"_qs;
    issue.summary = u"Réparer la connexion"_qs;
    issue.projectKey = u"WEB"_qs;
    issue.hasDetails = true;
    issue.attachments = std::move(attachments);
    return issue;
}

// A section of WEB-1 on a ready store with the scripted backend, its previewer in the context.
struct SectionOnStore
{
    // The order of the members matters. The previewer's initializer uses the harness, and
    // destruction runs backwards, so the section goes before the context, previewer and store it
    // was given.
    PreviewerHarness harness;
    std::unique_ptr<AttachmentPreviewer> previewer = harness.makePreviewer();
    DetailContext context;
    std::unique_ptr<AttachmentsSection> section;

    explicit SectionOnStore(QList<Attachment> attachments = {})
    {
        // The context is filled before the section is built, since the section receives its
        // address at construction and may read it there.
        context.setPreviewer(previewer.get());
        context.setAttachments(attachments);
        section = std::make_unique<AttachmentsSection>(*harness.store, &context, issueWith(attachments));
        // The section has no parent, so it is a window of its own; a fixed size keeps the grid's
        // columns the same from test to test.
        section->resize(600, 400);
    }
};

// A double click as the desktop delivers it: press, release, the double click in place of the second press,
// release.
void doubleClickOn(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    // Built by hand to keep the exact sequence: the second press arrives as a double-click event
    // and not as one more ordinary press. sendEvent delivers it before returning, so an event on
    // the stack will do.
    QMouseEvent twice(QEvent::MouseButtonDblClick, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Ids run from 1000 and names from 0, so with 200 files the last id is 1199 and the last name is
// fichier-199.pdf.
QList<Attachment> manyFiles(int count)
{
    QList<Attachment> files;
    for (int i = 0; i < count; ++i)
        files.append(tileFile(QString::number(1000 + i), u"fichier-%1.pdf"_qs.arg(i)));
    return files;
}

} // namespace

class AttachmentsSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once, before any widget exists: sizes and other texts are compared with their French
    // form, "Ko" included.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // The rows agree with cells of 132 to 220 pixels and gaps of 10. For 812, (812 + 10) / 142
    // gives 5 columns, and (812 − 4 × 10) / 5 gives cells of 154, the remainder being dropped.
    void fitsAsManyColumnsAsTheWidthHolds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cellWidth");

        // Even without any width there is one column, so a caller can divide by the count.
        QTest::newRow("nothing") << 0 << 1 << 0;
        QTest::newRow("narrower than a cell") << 100 << 1 << 100;
        QTest::newRow("one cell exactly") << 132 << 1 << 132;
        QTest::newRow("one cell at most 220") << 273 << 1 << 220;
        // 274 is 2 × 132 plus one gap of 10. One pixel less leaves a single cell, held at 220 and
        // not stretched over the 273.
        QTest::newRow("two from 274") << 274 << 2 << 132;
        QTest::newRow("two sharing") << 400 << 2 << 195;
        QTest::newRow("three") << 500 << 3 << 160;
        QTest::newRow("five at their minimum") << 700 << 5 << 132;
        QTest::newRow("the detail's column") << 812 << 5 << 154;
        QTest::newRow("seven") << 1000 << 7 << 134;
    }
    void fitsAsManyColumnsAsTheWidthHolds()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, cellWidth);
        const GridColumns columns = gridColumns(width);
        QCOMPARE(columns.count, count);
        QCOMPARE(columns.cellWidth, cellWidth);
        // The cells and their gaps never exceed the width (beyond one cell's minimum).
        QVERIFY(columns.count * columns.cellWidth + (columns.count - 1) * 10 <= std::max(width, 0));
    }

    void withoutAttachmentsShowsTheHintAndUploadsAsPlaceholders()
    {
        SectionOnStore fixture;
        AttachmentsSection &section = *fixture.section;
        section.show();
        // isVisible is true only once the window holding the widget is shown, whereas isHidden
        // reads the widget's own flag; the checks below use both.
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QVERIFY(section.countLabel()->isHidden());
        QVERIFY(section.hintLabel()->isVisible());
        QCOMPARE(section.hintLabel()->text(),
                 u"Aucune pièce jointe. Glisse des fichiers ici ou utilise « Joindre »."_qs);
        QVERIFY(section.grid()->isHidden());
        QCOMPARE(section.attachButton()->text(), u"Joindre"_qs);
        QVERIFY(section.attachButton()->toolTip().contains(
            u"Joindre des fichiers (ou glisse-les sur le ticket)"_qs));
        // Screen readers read the description as written: the tool tip's markup stays out of it.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(section.attachButton())->text(QAccessible::Description),
            u"Joindre des fichiers (ou glisse-les sur le ticket)"_qs);
        QStringList items;
        for (QAction *action : section.attachMenu()->actions())
            items.append(action->text());
        QCOMPARE(items, (QStringList{u"Choisir des fichiers…"_qs, u"Coller depuis le presse-papiers"_qs}));

        // The first upload of the issue replaces the hint by a grid of placeholders, one per file.
        fixture.harness.store->setUploading({{u"WEB-1"_qs, 2}, {u"WEB-2"_qs, 5}});
        // Checked with no turn of the event loop in between, so the section must follow the store
        // at once. The 5 uploads of WEB-2 must not show: two placeholders are expected, not seven.
        QVERIFY(section.hintLabel()->isHidden());
        QVERIFY(section.grid()->isVisible());
        QCOMPARE(section.grid()->uploadingTiles().size(), 2);
        for (UploadingTile *tile : section.grid()->uploadingTiles())
            QCOMPARE(tile->height(), 140);
        // Uploads are not counted.
        QVERIFY(section.countLabel()->isHidden());
        // With the uploads over and still no attachment, the section has to come back to the hint
        // instead of keeping an empty grid.
        fixture.harness.store->setUploading({});
        QVERIFY(section.hintLabel()->isVisible());
        QVERIFY(section.grid()->isHidden());
    }

    void placeholdersFollowTheTilesAndTheCountIsOfAttachments()
    {
        const QList<Attachment> files = {tileFile(u"1"_qs, u"a.pdf"_qs), tileFile(u"2"_qs, u"b.pdf"_qs),
                                         tileFile(u"3"_qs, u"c.pdf"_qs)};
        SectionOnStore fixture(files);
        AttachmentsSection &section = *fixture.section;
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QVERIFY(section.countLabel()->isVisible());
        QCOMPARE(section.countLabel()->text(), u"3"_qs);
        // As many uploads as attachments, so a count that added them would read 6.
        fixture.harness.store->setUploading({{u"WEB-1"_qs, 3}});
        QCOMPARE(section.countLabel()->text(), u"3"_qs);
        AttachmentGrid *grid = section.grid();
        QCOMPARE(grid->uploadingTiles().size(), 3);
        // Tiles in the issue's order, then the placeholders.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(grid->tile(files.at(i).id)->geometry(), grid->cellRect(i));
        // The placeholders take cells 3 to 5, right after the three tiles. Their position alone is
        // compared here.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(grid->uploadingTiles().at(i)->pos(), grid->cellRect(3 + i).topLeft());
        // The grid's height is settled by its layout, possibly a turn later, hence the poll.
        QTRY_COMPARE(grid->height(), grid->heightForWidth(grid->width()));

        // A deleted attachment's tile goes; the others stay the same widgets.
        AttachmentTile *kept = grid->tile(u"3"_qs);
        // The middle file is left out, so one tile has to go and another has to move.
        section.update(issueWith({files.at(0), files.at(2)}));
        QCOMPARE(section.countLabel()->text(), u"2"_qs);
        QVERIFY(!grid->tile(u"2"_qs));
        // The same pointer as before: the tile was kept and moved, not rebuilt, so what it was
        // doing is not lost.
        QCOMPARE(grid->tile(u"3"_qs), kept);
        // The third file's tile moves up from cell 2 to cell 1, again without waiting for the
        // event loop.
        QCOMPARE(kept->geometry(), grid->cellRect(1));
    }

    void chosenRegularFilesAreUploaded()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(u"note.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bonjour");
        // Closing flushes the content, so the file is complete on disk before it is offered for
        // upload.
        file.close();
        QVERIFY(QDir(folder.path()).mkdir(u"dossier"_qs));
        SectionOnStore fixture;
        // One regular file, one folder and one path that does not exist: the upload must carry the
        // first and drop the other two without failing.
        const QList<QUrl> chosen = {QUrl::fromLocalFile(folder.filePath(u"note.txt"_qs)),
                                    QUrl::fromLocalFile(folder.filePath(u"dossier"_qs)),
                                    QUrl::fromLocalFile(folder.filePath(u"absent.txt"_qs))};
        int asked = 0;
        // Stands in for the file dialog, which would wait for a user. It captures by reference,
        // which holds because both locals outlive the fixture's use of it in this test.
        fixture.section->setFileChooser([&]() -> QCoro::Task<QList<QUrl>> {
            ++asked;
            co_return chosen;
        });
        fixture.section->show();
        // Clicked near the left edge, on the part that attaches; the button also has a chevron,
        // which opens the menu.
        QTest::mouseClick(fixture.section->attachButton(), Qt::LeftButton, {}, QPoint(12, 8));
        QCOMPARE(asked, 1);
        // held lists the unanswered calls by their index in calls(), which is how the call's
        // arguments are reached just below.
        QTRY_COMPARE(fixture.harness.backend().held(u"uploadAttachments"_qs).size(), 1);
        const FakeIssueService::Call &call = fixture.harness.backend().calls().at(
            fixture.harness.backend().held(u"uploadAttachments"_qs).first());
        QCOMPARE(call.arguments.at(0).toString(), u"WEB-1"_qs);
        QCOMPARE(call.arguments.at(1).value<QList<QUrl>>(), QList{chosen.first()});
        // One placeholder for one file sent: what was filtered out gets none.
        QCOMPARE(fixture.section->grid()->uploadingTiles().size(), 1);

        // A dismissed chooser uploads nothing.
        fixture.section->setFileChooser([]() -> QCoro::Task<QList<QUrl>> { co_return QList<QUrl>(); });
        fixture.section->chooseFiles();
        // Nothing is expected to happen, so there is nothing to poll for; the pause gives a wrong
        // upload the time to appear.
        QTest::qWait(20);
        // Still the first upload, which was never answered; a second would make this 2.
        QCOMPARE(fixture.harness.backend().held(u"uploadAttachments"_qs).size(), 1);
    }

    void aTilesPictureDependsOnItsTypeAndAddresses_data()
    {
        QTest::addColumn<Attachment>("attachment");
        QTest::addColumn<QString>("address");

        // The other rows start from this complete picture and take away or change one thing at a
        // time, so each shows what that one thing decides.
        Attachment png = tileFile(u"1"_qs, u"a.png"_qs, u"image/png"_qs);
        png.contentURL = QUrl(u"https://site.test/content/1"_qs);
        png.thumbnailURL = QUrl(u"https://site.test/thumbnail/1"_qs);
        QTest::newRow("the thumbnail first") << png << u"https://site.test/thumbnail/1"_qs;
        Attachment contentOnly = png;
        contentOnly.thumbnailURL.reset();
        QTest::newRow("else the content") << contentOnly << u"https://site.test/content/1"_qs;
        Attachment neither = contentOnly;
        neither.contentURL.reset();
        QTest::newRow("else the file icon") << neither << QString();
        // The type is compared as written: in capitals it gets the file icon although both
        // addresses are present.
        Attachment capitals = png;
        capitals.mimeType = u"IMAGE/PNG"_qs;
        QTest::newRow("a type in capitals") << capitals << QString();
        Attachment pdf = png;
        // Addresses alone do not make a picture: a PDF with a thumbnail keeps its file icon.
        pdf.mimeType = u"application/pdf"_qs;
        QTest::newRow("not a picture") << pdf << QString();
    }
    void aTilesPictureDependsOnItsTypeAndAddresses()
    {
        QFETCH(Attachment, attachment);
        QFETCH(QString, address);
        const std::optional<QUrl> shown = AttachmentTile::pictureAddress(attachment);
        // An absent address is written as an empty string in the table, so both sides are brought
        // to that form.
        QCOMPARE(shown ? shown->toString() : QString(), address);
        // The kind of picture must agree with the address: remote exactly when there is one.
        QCOMPARE(AttachmentTile::pictureFor(attachment),
                 address.isEmpty() ? AttachmentTile::Picture::fileIcon : AttachmentTile::Picture::remote);
    }

    void aTileTellsSizeAgeAndAuthor()
    {
        const Attachment file = tileFile(u"1"_qs, u"rapport.pdf"_qs);
        const QString nbsp(QChar(0x00A0));
        // The "now" passed in is 300 s after the creation, hence 5 min whatever the day the test
        // runs.
        QCOMPARE(AttachmentTile::detailsText(file, file.created.addSecs(5 * 60)),
                 u"2"_qs + nbsp + u"Ko · 5 min"_qs);
        // A size the site did not give is not written, rather than read as an empty file.
        Attachment unsized = file;
        unsized.size = 0;
        QCOMPARE(AttachmentTile::detailsText(unsized, file.created.addSecs(5 * 60)), u"5 min"_qs);
        QCOMPARE(AttachmentTile::helpText(file),
                 u"rapport.pdf\nAjouté par Naïma Benali · clic : aperçu, double-clic : ouvrir"_qs);
        Attachment anonymous = file;
        // Without an author the help text keeps its shape and puts a question mark in place of the
        // name.
        anonymous.author.reset();
        QCOMPARE(AttachmentTile::helpText(anonymous),
                 u"rapport.pdf\nAjouté par ? · clic : aperçu, double-clic : ouvrir"_qs);
    }

    void singleClickPreviewsAndDoubleClickOpensOnly()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"rapport.pdf"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        SectionOnStore fixture({tileFile(u"1"_qs, u"rapport.pdf"_qs)});
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        AttachmentTile *tile = fixture.section->grid()->tile(u"1"_qs);
        QVERIFY(tile);
        // Shortened so that the waits below are brief. The 300 ms pause must stay well above it to
        // prove that no late preview comes.
        tile->setDoubleClickInterval(150);
        FakeIssueService &backend = fixture.harness.backend();

        // A double click opens the file, and does not preview it as well.
        doubleClickOn(tile, QPoint(30, 30));
        QTRY_COMPARE(backend.held(u"download"_qs).size(), 1);
        // While the download is held the tile must show that it is busy; the same is checked to be
        // over once the file is open.
        QVERIFY(tile->showsLoading());
        backend.answer(backend.held(u"download"_qs).first(), QUrl::fromLocalFile(path));
        QTRY_COMPARE(fixture.harness.desktop.opened, QList{QUrl::fromLocalFile(path)});
        // Twice the double-click interval: a preview still pending from the first of the two
        // clicks would have asked for its download by now.
        QTest::qWait(300);
        QCOMPARE(backend.held(u"download"_qs).size(), 0);
        QVERIFY(!fixture.previewer->url());
        QVERIFY(!tile->showsLoading());

        // A single click previews once the double-click interval has passed.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        // Right after the click nothing may be requested, since a second click could still turn it
        // into a double click.
        QCOMPARE(backend.held(u"download"_qs).size(), 0);
        QTRY_COMPARE(backend.held(u"download"_qs).size(), 1);
        backend.answer(backend.held(u"download"_qs).first(), QUrl::fromLocalFile(path));
        QTRY_COMPARE(fixture.previewer->url(), std::optional(QUrl::fromLocalFile(path)));
        // Still the one file opened by the double click: the preview did not open it again.
        QCOMPARE(fixture.harness.desktop.opened.size(), 1);
    }

    // The keyboard does what the pointer does: Space previews, Return opens, the menu key and Maj+F10 open
    // the menu, Delete asks before deleting.
    void aTileAnswersTheKeysOfItsClicksAndItsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // "preview", "open", "menu" or "ask".
        QTest::addColumn<QString>("effect");
        QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << u"preview"_qs;
        QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << u"open"_qs;
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << u"menu"_qs;
        QTest::newRow("maj+f10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << u"menu"_qs;
        QTest::newRow("delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << u"ask"_qs;
    }
    void aTileAnswersTheKeysOfItsClicksAndItsMenu()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, effect);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"rapport.pdf"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        SectionOnStore fixture({tileFile(u"1"_qs, u"rapport.pdf"_qs)});
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        AttachmentTile *tile = fixture.section->grid()->tile(u"1"_qs);
        // Tab has to reach the tile, or its keys would be out of reach without a pointer.
        QVERIFY(tile->focusPolicy() & Qt::TabFocus);
        // The description read by screen readers is the same text as the tile's help.
        QCOMPARE(QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Description),
                 AttachmentTile::helpText(tile->attachment()));
        FakeIssueService &backend = fixture.harness.backend();

        QTest::keyClick(tile, Qt::Key(key), modifiers);

        if (effect == u"menu") {
            QMenu *menu = nullptr;
            // The popup may open a turn later, so it is looked for anew at each poll, and the
            // assignment keeps the one found. The cast stays null for any other kind of popup.
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            QCOMPARE(menu->objectName(), u"attachmentMenu"_qs);
            menu->close();
            // Opening the menu must not fetch the file; that waits for one of its actions.
            QCOMPARE(backend.held(u"download"_qs).size(), 0);
            return;
        }
        if (effect == u"ask") {
            QMessageBox *box = nullptr;
            QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
            // Refusing the question has to leave the attachment alone: no deletion may reach the
            // backend.
            box->reject();
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(backend.held(u"deleteAttachment"_qs).size(), 0);
            return;
        }
        // Previewing and opening both start with the same download, so the request does not tell
        // them apart; what is done with the answer does.
        QTRY_COMPARE(backend.held(u"download"_qs).size(), 1);
        backend.answer(backend.held(u"download"_qs).first(), QUrl::fromLocalFile(path));
        if (effect == u"preview") {
            QTRY_COMPARE(fixture.previewer->url(), std::optional(QUrl::fromLocalFile(path)));
            QVERIFY(fixture.harness.desktop.opened.isEmpty());
        } else {
            QTRY_COMPARE(fixture.harness.desktop.opened, QList{QUrl::fromLocalFile(path)});
            QVERIFY(!fixture.previewer->url());
        }
    }

    // Opening a file that no application of the desktop opens, by the keyboard or by a double click, tells
    // the user so, in the store's error toast; a file the desktop opens shows nothing.
    void openingAFileNoApplicationOpensSaysSo_data()
    {
        // A double click on a file that does have an application is left to
        // singleClickPreviewsAndDoubleClickOpensOnly.
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("hasApplication");
        QTest::newRow("return, no application") << true << false;
        QTest::newRow("double click, no application") << false << false;
        QTest::newRow("return, an application") << true << true;
    }
    void openingAFileNoApplicationOpensSaysSo()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(bool, hasApplication);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"plan.dwg"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("AC1032");
        file.close();
        SectionOnStore fixture({tileFile(u"1"_qs, u"plan.dwg"_qs, u"image/vnd.dwg"_qs)});
        // Set before the tile is used, since it decides how the scripted desktop answers the
        // attempt to open the file.
        fixture.harness.desktop.hasApplication = hasApplication;
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        AttachmentTile *tile = fixture.section->grid()->tile(u"1"_qs);
        FakeIssueService &backend = fixture.harness.backend();

        if (byKeyboard)
            QTest::keyClick(tile, Qt::Key_Return);
        else
            doubleClickOn(tile, QPoint(30, 30));
        QTRY_COMPARE(backend.held(u"download"_qs).size(), 1);
        backend.answer(backend.held(u"download"_qs).first(), QUrl::fromLocalFile(path));
        // Expected in every row: the list records what was handed to the desktop, whether or not
        // an application took it.
        QTRY_COMPARE(fixture.harness.desktop.opened, QList{QUrl::fromLocalFile(path)});
        // The toasts are read once the previewer has finished with the file. Read earlier, an
        // empty list would prove nothing.
        QTRY_VERIFY(!fixture.previewer->loadingId());
        const QList<Toast> &toasts = fixture.harness.store->toasts();
        if (hasApplication) {
            QVERIFY(toasts.isEmpty());
            return;
        }
        // Exactly one, so that a failure is not told twice.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].message,
                 u"Ouverture de « plan.dwg » impossible : aucune application ne sait ouvrir "
                 u"ce type de fichier."_qs);
        QVERIFY(toasts[0].isError);
    }

    // "Joindre" acts with Space and Return; its menu opens from the keyboard as from its chevron.
    void theAttachMenuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("alt+down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("maj+f10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void theAttachMenuOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        SectionOnStore fixture;
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        QAbstractButton *attach = fixture.section->attachButton();
        QVERIFY(attach->focusPolicy() & Qt::TabFocus);

        QTest::keyClick(attach, Qt::Key(key), modifiers);

        QTRY_COMPARE(QApplication::activePopupWidget(), fixture.section->attachMenu());
        // An open popup would take the keys and clicks of the rows and tests that follow.
        fixture.section->attachMenu()->close();
    }

    void theContextMenuOffersTheFiveActions()
    {
        SectionOnStore fixture({tileFile(u"1"_qs, u"rapport.pdf"_qs)});
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        AttachmentTile *tile = fixture.section->grid()->tile(u"1"_qs);
        // The test owns this menu. Declared after the fixture, it is destroyed first, while the
        // tile that its actions work on still exists.
        std::unique_ptr<QMenu> menu(tile->makeContextMenu());
        QStringList items;
        for (QAction *action : menu->actions()) {
            // A separator has no text, so a dash marks its place in the comparison.
            items.append(action->isSeparator() ? u"—"_qs : action->text());
            // Each entry must have an icon; the separator is excused.
            QVERIFY(action->isSeparator() || !action->icon().isNull());
        }
        QCOMPARE(items,
                 (QStringList{u"Aperçu"_qs, u"Ouvrir"_qs, u"Enregistrer sous…"_qs,
                              u"Afficher dans le gestionnaire de fichiers"_qs, u"—"_qs, u"Supprimer…"_qs}));
        // "Aperçu" previews at once.
        menu->actions().at(0)->trigger();
        // Compared with no wait: unlike a click on the tile, the menu's action does not sit out
        // the double-click interval.
        QCOMPARE(fixture.previewer->loadingId(), std::optional(u"1"_qs));
    }

    void theLoadingCoverFollowsThePreviewersFetch()
    {
        SectionOnStore fixture({tileFile(u"1"_qs, u"a.pdf"_qs), tileFile(u"2"_qs, u"b.pdf"_qs)});
        fixture.section->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.section.get()));
        AttachmentTile *first = fixture.section->grid()->tile(u"1"_qs);
        AttachmentTile *second = fixture.section->grid()->tile(u"2"_qs);
        // Asked of the previewer itself and not of a tile, with a separate Attachment of the same
        // id: the grid has to find the tile by id.
        fixture.previewer->preview(tileFile(u"2"_qs, u"b.pdf"_qs));
        QVERIFY(!first->showsLoading());
        QVERIFY(second->showsLoading());
        FakeIssueService &backend = fixture.harness.backend();
        // The cover is tied to the fetch, not to a file being shown, so an answer with no address
        // is enough to end it.
        backend.answer(backend.held(u"download"_qs).first(), QUrl());
        QTRY_VERIFY(!second->showsLoading());
    }

    void twoHundredAttachmentsBuildOnlyTheTilesNearTheView()
    {
        const QList<Attachment> files = manyFiles(200);
        SectionOnStore fixture(files);
        QScrollArea scroll;
        // The section then takes the viewport's width and as much height as its content needs,
        // which is what makes it scroll.
        scroll.setWidgetResizable(true);
        scroll.resize(620, 500);
        // The scroll area takes ownership in setWidget, so the fixture has to give it up or the
        // section would be deleted twice.
        AttachmentsSection *section = fixture.section.release();
        scroll.setWidget(section);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        AttachmentGrid *grid = section->grid();
        // The extra row stands for the one partly in view: a viewport of 500 with rows of 150
        // would give 3 + 1.
        const int shownRows = scroll.viewport()->height() / grid->rowHeight() + 1;
        const int columns = gridColumns(grid->width()).count;
        // The grid has to take the height of all its rows, built or not, or the scroll bar would
        // not reach the last file.
        QVERIFY(grid->height() > 20 * grid->rowHeight());
        // Up to three rows beyond the visible ones are allowed, so that tiles can be ready just
        // outside the view.
        QVERIFY2(grid->builtTileCount() <= (shownRows + 3) * columns,
                 qPrintable(QString::number(grid->builtTileCount())));
        QVERIFY(grid->tile(files.first().id));
        // tile() gives null for an attachment whose tile has not been built.
        QVERIFY(!grid->tile(files.last().id));

        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        // Asked for right after the scroll: the tiles coming into view must be built at once, or
        // the user would see empty cells.
        QVERIFY(grid->tile(files.last().id));
        QCOMPARE(grid->tile(files.last().id)->geometry(), grid->cellRect(199));
        // Having gone from one end to the other must not leave the grid with a tile for every
        // file.
        QVERIFY(grid->builtTileCount() < 100);
        // Taking the widget back returns its ownership, and it is deleted here while the store and
        // previewer it was built on still exist.
        delete scroll.takeWidget();
    }
};

QTEST_MAIN(AttachmentsSectionTest)
#include "tst_attachmentssection.moc"
