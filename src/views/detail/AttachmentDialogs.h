#pragma once

#include "views/detail/AttachmentDesktop.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

// The previewer's questions as window-modal dialogs over the window of `parent`, or over a window it opened
// (the preview window) when that one is in front: the desktop's save dialog, and a message box for a file
// that would run. Each is awaited without a nested event loop; one that goes with its window counts as
// dismissed.
class AttachmentDialogs final : public AttachmentDesktop
{
public:
    explicit AttachmentDialogs(QWidget *parent);

    QCoro::Task<std::optional<QString>> chooseSaveDestination(QString name) override;
    QCoro::Task<Instead> offerInsteadOfOpening(QString name) override;

    // Asks, window-modal over `parent`'s window, whether to delete the attachment named `name` from the
    // tracker; true only when the user confirms. Escape, "Annuler" and a closed window keep it.
    static QCoro::Task<bool> confirmDeletion(QPointer<QWidget> parent, QString name);
    // Lets the user choose files of any type to attach, several at once; none when the chooser is dismissed.
    static QCoro::Task<QList<QUrl>> chooseFilesToAttach(QPointer<QWidget> parent);

    // The texts of the deletion's confirmation.
    static QString deletionTitle(const QString &name);
    static QString deletionDetail();
    // The texts of the message box for a file that would run.
    static QString refusalTitle(const QString &name);
    static QString refusalDetail();

private:
    QWidget *owner() const;

    QPointer<QWidget> m_parent;
};
