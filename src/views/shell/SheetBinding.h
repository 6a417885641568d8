#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps a window-modal dialog over a window in step with a flag, both ways: the dialog is made and opened
// while the flag is set and the host is on screen, and closed when the flag is cleared; however the user
// closes it (Escape, its close button, its own buttons), the flag is cleared.
class SheetBinding : public QObject
{
    Q_OBJECT

public:
    struct Flag
    {
        std::function<bool()> isSet;
        std::function<void()> clear;
    };
    using Maker = std::function<QDialog *(QWidget *parent)>;

    SheetBinding(QWidget *host, Maker make, Flag flag);
    ~SheetBinding() override;

    // The dialog on screen, if any.
    QDialog *dialog() const { return m_dialog; }

public Q_SLOTS:
    // Opens or closes the dialog to match the flag; call on every change of the flag and when the host is
    // shown.
    void sync();

private:
    void dismissed();

    QWidget *m_host;
    Maker m_make;
    Flag m_flag;
    QPointer<QDialog> m_dialog;
};
