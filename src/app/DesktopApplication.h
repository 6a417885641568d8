#pragma once

#include <QApplication>
#include <QKeyCombination>

#include <optional>

// The program's QApplication. While a screen reader listens to the keyboard, Qt's accessibility bridge holds
// every typed key until the reader has seen it, then hands it on, whereas a shortcut is matched as soon as
// its key comes. Text typed just before Ctrl+S would then reach the field after the save, and letters typed
// just before Ctrl+Retour after the send, where they act as commands on the issue. While an accessibility
// client listens, a shortcut is matched when its key is handed on, in the order the keys were typed.
class DesktopApplication : public QApplication
{
    Q_OBJECT

public:
    DesktopApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    // The key whose shortcut was put off until its key press is handed on.
    std::optional<QKeyCombination> m_putOff;
};
