#pragma once

#include "views/detail/AttachmentDesktop.h"

#include <QPointer>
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

    // The texts of the message box for a file that would run.
    static QString refusalTitle(const QString &name);
    static QString refusalDetail();

private:
    QWidget *owner() const;

    QPointer<QWidget> m_parent;
};
