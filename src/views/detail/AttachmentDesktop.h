#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// What the attachment previewer asks of the user through the desktop's dialogs; the application gives it
// `AttachmentDialogs`, the tests a recording fake.
class AttachmentDesktop
{
public:
    // What to do with a file that was not opened because it could run as a program.
    enum class Instead
    {
        nothing,
        save,
        reveal,
    };

    virtual ~AttachmentDesktop() = default;

    // Where to write a copy of a file, the name field filled with `name`; none when the user dismisses the
    // dialog. Folders can be made from the dialog.
    virtual QCoro::Task<std::optional<QString>> chooseSaveDestination(QString name) = 0;
    // Tells the user that the file named `name` was not opened because opening it could run it as a program,
    // and offers to save a copy or show it in the file manager instead.
    virtual QCoro::Task<Instead> offerInsteadOfOpening(QString name) = 0;
};
