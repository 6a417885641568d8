#include "views/detail/AttachmentDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <coroutine>
#include <memory>

namespace {

// How a dialog ended. `gone`: destroyed before it finished (its window closed under it), which counts as
// rejected; the waiting coroutine then resumes inside the dialog's destructor and must not touch the dialog,
// not even through a guarded pointer, which would still hand out an object that is no longer a dialog.
struct DialogOutcome
{
    int result = QDialog::Rejected;
    bool gone = false;
};

// Waits for a dialog opened with open() to finish, without a nested event loop. The outcome is read from the
// awaiter that was suspended: the compiler may wait on a copy of the one named. The keyboard goes back where
// it was ("Joindre", say): the window does not always give it back to anything once the dialog has gone.
struct DialogFinished
{
    QPointer<QDialog> dialog;
    int result = QDialog::Rejected;
    bool gone = false;
    QPointer<QWidget> focused = nullptr;

    bool await_ready() noexcept
    {
        gone = dialog.isNull();
        return gone;
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        if (QWidget *now = QApplication::focusWidget(); now && !dialog->isAncestorOf(now))
            focused = now;
        const auto resumed = std::make_shared<bool>(false);
        // Once resumed, the awaiter may be gone with the coroutine: nothing after that touches it.
        const auto resume = [this, waiting, resumed](int outcome, bool destroyed) {
            if (*resumed)
                return;
            *resumed = true;
            result = outcome;
            gone = destroyed;
            waiting.resume();
        };
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [resume](int outcome) { resume(outcome, false); });
        QObject::connect(dialog, &QObject::destroyed, [resume] { resume(QDialog::Rejected, true); });
    }
    DialogOutcome await_resume() noexcept
    {
        // A dialog destroyed under the waiting coroutine went with its window: nothing there takes the
        // keyboard.
        if (!gone && focused && focused->isVisible())
            focused->setFocus(Qt::OtherFocusReason);
        return {result, gone};
    }
};

// Where the desktop's programs save what comes from the network: the user's downloads folder, else home.
// Never the folder the program happened to be started from.
QString saveFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

} // namespace

QWidget *AttachmentDialogs::owner() const
{
    // The user asked from the window in front: the detail's own, or the preview window it opened. The dialog
    // sits over that one, never over a window of another issue.
    QWidget *active = QApplication::activeWindow();
    const QWidget *detail = m_parent ? m_parent->window() : nullptr;
    for (QWidget *window = active; window && detail; window = window->parentWidget()) {
        if (window == detail)
            return active;
    }
    return m_parent;
}

AttachmentDialogs::AttachmentDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QString AttachmentDialogs::refusalTitle(const QString &name)
{
    return QStringLiteral(u"« ") + name + QStringLiteral(u" » n'a pas été ouvert");
}

QString AttachmentDialogs::refusalDetail()
{
    return QStringLiteral(u"Ce fichier pourrait s'exécuter comme un programme. Tu peux en enregistrer une "
                          u"copie ou l'afficher dans le gestionnaire de fichiers.");
}

QCoro::Task<std::optional<QString>> AttachmentDialogs::chooseSaveDestination(QString name)
{
    // Nothing of this object is touched once the dialog has been awaited: it may be gone with the previewer.
    const QPointer<QFileDialog> dialog = new QFileDialog(owner());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(saveFolder());
    dialog->selectFile(name);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    // A named awaiter: GCC 12 may destroy a temporary awaiter of a co_await twice.
    DialogFinished finished{dialog.data()};
    const DialogOutcome outcome = co_await finished;
    if (outcome.gone || dialog.isNull())
        co_return std::nullopt;
    dialog->deleteLater();
    const QStringList chosen = dialog->selectedFiles();
    if (outcome.result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<AttachmentDesktop::Instead> AttachmentDialogs::offerInsteadOfOpening(QString name)
{
    const QPointer<QMessageBox> box = new QMessageBox(owner());
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(refusalTitle(name));
    box->setInformativeText(refusalDetail());
    QPushButton *save = box->addButton(QStringLiteral(u"Enregistrer sous…"), QMessageBox::AcceptRole);
    QPushButton *reveal =
        box->addButton(QStringLiteral("Afficher dans le gestionnaire de fichiers"), QMessageBox::ActionRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    DialogFinished finished{box.data()};
    const DialogOutcome outcome = co_await finished;
    if (outcome.gone || box.isNull())
        co_return Instead::nothing;
    box->deleteLater();
    const QAbstractButton *clicked = box->clickedButton();
    if (clicked == save)
        co_return Instead::save;
    if (clicked == reveal)
        co_return Instead::reveal;
    co_return Instead::nothing;
}

QString AttachmentDialogs::deletionTitle(const QString &name)
{
    return QStringLiteral(u"Supprimer « ") + name + QStringLiteral(u" » ?");
}

QString AttachmentDialogs::deletionDetail()
{
    return QStringLiteral(u"La pièce jointe sera retirée du ticket pour tout le monde.");
}

QCoro::Task<bool> AttachmentDialogs::confirmDeletion(QPointer<QWidget> parent, QString name)
{
    if (!parent)
        co_return false;
    const QPointer<QMessageBox> box = new QMessageBox(parent->window());
    box->setObjectName(QStringLiteral("deleteAttachmentConfirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(deletionTitle(name));
    box->setInformativeText(deletionDetail());
    QPushButton *remove = box->addButton(QStringLiteral("Supprimer de Jira"), QMessageBox::DestructiveRole);
    // A lone button would also be the one Escape presses: deleting must be asked for, never the way out.
    QPushButton *cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    DialogFinished finished{box.data()};
    const DialogOutcome outcome = co_await finished;
    if (outcome.gone || box.isNull())
        co_return false;
    box->deleteLater();
    co_return box->clickedButton() == remove;
}

QCoro::Task<QList<QUrl>> AttachmentDialogs::chooseFilesToAttach(QPointer<QWidget> parent)
{
    if (!parent)
        co_return {};
    const QPointer<QFileDialog> dialog = new QFileDialog(parent->window());
    dialog->setObjectName(QStringLiteral("attachFilesDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogFinished finished{dialog.data()};
    const DialogOutcome outcome = co_await finished;
    if (outcome.gone || dialog.isNull())
        co_return {};
    dialog->deleteLater();
    if (outcome.result != QDialog::Accepted)
        co_return {};
    co_return dialog->selectedUrls();
}
