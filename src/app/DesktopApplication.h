#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyCombination>

#include <deque>
#include <optional>

// The program's QApplication. While a screen reader listens to the keyboard, Qt's accessibility bridge holds
// every typed key until the reader has seen it, then hands it on, whereas a shortcut is matched as soon as
// its key comes. Text typed just before Ctrl+S would then reach the field after the save, and letters typed
// just before Ctrl+Retour after the send, where they act as commands on the issue. A shortcut that comes
// while keys are held waits behind them and is matched when its own key is handed on, in the order it was
// typed.
class DesktopApplication : public QApplication
{
    Q_OBJECT

public:
    DesktopApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    bool holdsKeys();

    // Keys a filter of the application kept from the window, oldest first, each until it is handed back or
    // given up: a reader may keep a key for itself, which then never comes back.
    std::deque<QDeadlineTimer> m_held;
    // Whether the key being delivered by the system reached a widget.
    bool m_reachedWidget = false;
    // The key whose shortcut waits behind held keys, until its key press comes.
    std::optional<QKeyCombination> m_waiting;
};
