/*
 * Drives the save, attach, deletion and refused-open dialogs as a user would and checks the
 * answers they give. The tests follow one path: start the coroutine, find the dialog among the
 * window's children, accept it, reject it or press a button, then settle the task and compare its
 * result. This relies on the dialog existing as soon as the call returns, with the task suspended
 * on it. The task stays in a variable meanwhile, since it carries the answer.
 */
#include "support/Settled.h"
#include "views/detail/AttachmentDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// QTest keeps the values of a data table as QVariants, so the enum has to be a known metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(AttachmentDesktop::Instead)

class AttachmentDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveDialog_isFilledWithTheNameAndGivesTheChoice()
    {
        QTemporaryDir folder;
        QWidget window;
        window.show();
        AttachmentDialogs dialogs(&window);

        QCoro::Task<std::optional<QString>> asking =
            dialogs.chooseSaveDestination(QStringLiteral("rapport.pdf"));
        auto *dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        // This is the object name of the name field in Qt's own file dialog, so the lookup also
        // requires that the dialog is built from Qt widgets. A native dialog would have no such
        // child to find.
        const auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameField);
        QCOMPARE(nameField->text(), QStringLiteral("rapport.pdf"));

        const QString chosen = folder.filePath(QStringLiteral("copie.pdf"));
        dialog->selectFile(chosen);
        // QFileDialog declares accept() protected, while it is public in QDialog. The cast only
        // opens access: the call is virtual, so QFileDialog's own version still runs and takes the
        // selected file into account.
        static_cast<QDialog *>(dialog)->accept();

        QCOMPARE(settle(std::move(asking)).result(), std::optional<QString>(chosen));
    }

    // The save dialog opens where the desktop's programs save downloads, never in the folder the program was
    // started from.
    void saveDialog_opensInTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("userDirs");
        QTest::addColumn<QStringList>("folders");
        // The columns are the text of user-dirs.dirs, with an empty one meaning that no file is
        // written, then the folders made in the temporary home, then the folder expected inside
        // it. An empty expected name stands for the home folder itself.
        QTest::addColumn<QString>("expected");
        // Both folders exist here, so this row shows that the one named in the file wins over
        // Downloads.
        QTest::newRow("the desktop's named downloads folder")
            << u"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"_qs
            << QStringList{u"Téléchargements"_qs, u"Downloads"_qs} << u"Téléchargements"_qs;
        QTest::newRow("the usual downloads folder")
            << QString() << QStringList{u"Downloads"_qs} << u"Downloads"_qs;
        // The file names Téléchargements, but no folder is made, so neither that one nor Downloads
        // can be opened and the home folder is expected.
        QTest::newRow("a named downloads folder that is not there")
            << u"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"_qs << QStringList{} << QString();
        QTest::newRow("no downloads folder") << QString() << QStringList{} << QString();
    }

    void saveDialog_opensInTheDownloadsFolder()
    {
        QFETCH(QString, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir home;
        // The temporary folder may be reached through a symbolic link. Resolving it first keeps
        // the later comparison of paths from failing on two spellings of one folder.
        const QString homePath = QFileInfo(home.path()).canonicalFilePath();
        for (const QString &folder : folders)
            QVERIFY(QDir(homePath).mkdir(folder));
        QVERIFY(QDir(homePath).mkdir(u".config"_qs));
        if (!userDirs.isEmpty()) {
            QFile dirs(homePath + u"/.config/user-dirs.dirs"_qs);
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write(userDirs.toUtf8());
        }
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // A failed QVERIFY or QCOMPARE returns from the function at once. The guard puts the
        // variables back on that path too, so the next row or test does not run with a home folder
        // that has been deleted.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            // qgetenv gives a null array for a variable that is not set and an empty one for a
            // variable set to nothing. Only the first is removed again, so the two states are kept
            // apart.
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(homePath));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(homePath + u"/.config"_qs));

        QWidget window;
        window.show();
        AttachmentDialogs dialogs(&window);
        QCoro::Task<std::optional<QString>> asking =
            dialogs.chooseSaveDestination(QStringLiteral("rapport.pdf"));
        auto *dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog);
        const QString folder = expected.isEmpty() ? homePath : homePath + u'/' + expected;
        QCOMPARE(dialog->directory().absolutePath(), folder);
        // The dialog is accepted untouched, so the answer is its folder joined with the name
        // filled in, for example Downloads/rapport.pdf under the home folder.
        static_cast<QDialog *>(dialog)->accept();
        QCOMPARE(settle(std::move(asking)).result(), std::optional<QString>(folder + u"/rapport.pdf"_qs));
    }

    void saveDialog_dismissedGivesNothing_data()
    {
        QTest::addColumn<bool>("windowClosed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("its window gone") << true;
    }

    void saveDialog_dismissedGivesNothing()
    {
        QFETCH(bool, windowClosed);
        // Held by a pointer so that the row for the closed window can destroy it while the dialog
        // is open. The dialog is its child and goes with it, without ever being accepted or
        // rejected, and the task still has to end with no destination.
        auto window = std::make_unique<QWidget>();
        window->show();
        AttachmentDialogs dialogs(window.get());

        QCoro::Task<std::optional<QString>> asking =
            dialogs.chooseSaveDestination(QStringLiteral("rapport.pdf"));
        auto *dialog = window->findChild<QFileDialog *>();
        QVERIFY(dialog);
        if (windowClosed)
            window.reset();
        else
            dialog->reject();

        QCOMPARE(settle(std::move(asking)).result(), std::nullopt);
    }

    // The keyboard is back on the control that asked once the dialog is gone, whatever the answer: the files
    // chosen or not, the deletion refused.
    void dialogs_giveTheKeyboardBack_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("files cancelled") << false << false;
        QTest::newRow("files accepted") << false << true;
        QTest::newRow("deletion refused") << true << false;
    }

    void dialogs_giveTheKeyboardBack()
    {
        QFETCH(bool, deletion);
        QFETCH(bool, chosen);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *first = new QPushButton(QStringLiteral("Avant"));
        auto *asker = new QPushButton(deletion ? QStringLiteral("Supprimer") : QStringLiteral("Joindre"));
        column->addWidget(first);
        column->addWidget(asker);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        asker->setFocus(Qt::TabFocusReason);
        QVERIFY(asker->hasFocus());

        if (deletion) {
            QCoro::Task<bool> asking = AttachmentDialogs::confirmDeletion(asker, QStringLiteral("devis.pdf"));
            auto *box = window.findChild<QMessageBox *>(QStringLiteral("deleteAttachmentConfirmation"));
            QVERIFY(box);
            // The focus is moved away from the asking button on purpose. If it stayed there, the
            // check at the end would pass even when nothing gave the keyboard back.
            first->setFocus(Qt::OtherFocusReason);
            box->reject();
            QCOMPARE(settle(std::move(asking)).result(), false);
            // The focus may come back only after the task has ended, once the window is active
            // again, so the check waits instead of reading it once.
            QTRY_VERIFY(asker->hasFocus());
            return;
        }
        QCoro::Task<QList<QUrl>> asking = AttachmentDialogs::chooseFilesToAttach(asker);
        auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("attachFilesDialog"));
        QVERIFY(dialog);
        // The dialog takes the keyboard, and a window may hand its focus to its first control meanwhile.
        first->setFocus(Qt::OtherFocusReason);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("devis.pdf"));
        // The file is written to disk before it is selected, since a dialog for choosing existing
        // files would not accept a name that leads nowhere. Its content plays no part, so it stays
        // empty.
        if (chosen) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.close();
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
        const QList<QUrl> urls = settle(std::move(asking)).result();
        // A cancelled choice is an empty list here, unlike the save dialog, which gives
        // std::nullopt.
        QCOMPARE(urls, chosen ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>{});

        QTRY_VERIFY(asker->hasFocus());
    }

    // Asked from the preview window in front, the dialog sits over it; asked from elsewhere, over the detail.
    void dialogs_sitOverTheWindowInFront_data()
    {
        QTest::addColumn<bool>("previewInFront");
        QTest::newRow("preview window in front") << true;
        QTest::newRow("another window in front") << false;
    }

    void dialogs_sitOverTheWindowInFront()
    {
        QFETCH(bool, previewInFront);
        QWidget window;
        auto *detail = new QWidget(&window);
        // Qt::Window makes the preview a window of its own while it stays a child of the detail.
        // The message box is therefore a descendant of the main window whichever parent it gets,
        // and one findChild from there serves both rows.
        auto *preview = new QWidget(detail, Qt::Window);
        QWidget elsewhere;
        window.show();
        preview->show();
        elsewhere.show();
        QApplication::setActiveWindow(previewInFront ? preview : &elsewhere);
        AttachmentDialogs dialogs(detail);

        QCoro::Task<AttachmentDesktop::Instead> asking = dialogs.offerInsteadOfOpening(QStringLiteral("outil"));
        auto *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        // With the unrelated window in front, the box goes to the detail the dialogs were made
        // with, not to the active window. Only a window belonging to the detail may take its
        // place.
        QCOMPARE(box->parentWidget(), previewInFront ? preview : detail);
        box->reject();
        QCOMPARE(settle(std::move(asking)).result(), AttachmentDesktop::Instead::nothing);
    }

    void refusal_offersSaveAndReveal_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<AttachmentDesktop::Instead>("choice");
        QTest::newRow("save") << QStringLiteral(u"Enregistrer sous…") << AttachmentDesktop::Instead::save;
        QTest::newRow("reveal") << QStringLiteral("Afficher dans le gestionnaire de fichiers")
                                << AttachmentDesktop::Instead::reveal;
        QTest::newRow("cancel") << QStringLiteral("Annuler") << AttachmentDesktop::Instead::nothing;
        QTest::newRow("Escape") << QString() << AttachmentDesktop::Instead::nothing;
    }

    void refusal_offersSaveAndReveal()
    {
        QFETCH(QString, button);
        QFETCH(AttachmentDesktop::Instead, choice);
        QWidget window;
        window.show();
        AttachmentDialogs dialogs(&window);
        // A name from the tracker is shown as written, never as markup.
        const QString name = QStringLiteral("<b>outil</b>.desktop");

        QCoro::Task<AttachmentDesktop::Instead> asking = dialogs.offerInsteadOfOpening(name);
        auto *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral(u"« <b>outil</b>.desktop » n'a pas été ouvert"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // In the one voice of every text, "tu".
        QCOMPARE(
            box->informativeText(),
            QStringLiteral(u"Ce fichier pourrait s'exécuter comme un programme. Tu peux en enregistrer une "
                           u"copie ou l'afficher dans le gestionnaire de fichiers."));
        QStringList texts;
        // The order of a message box's buttons depends on the platform, so the texts are sorted
        // and the expected list is written in sorted order.
        for (const QAbstractButton *each : box->buttons())
            texts.append(each->text());
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("Afficher dans le gestionnaire de fichiers"),
                                     QStringLiteral("Annuler"), QStringLiteral(u"Enregistrer sous…")}));

        // The Escape row has no button text and sends the key to the box itself. It has to give
        // the same answer as the cancel button.
        if (button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            for (QAbstractButton *each : box->buttons()) {
                if (each->text() == button)
                    each->click();
            }
        }

        QCOMPARE(settle(std::move(asking)).result(), choice);
    }
};

QTEST_MAIN(AttachmentDialogsTest)
#include "tst_attachmentdialogs.moc"
