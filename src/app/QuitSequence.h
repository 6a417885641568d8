#pragma once

#include "platform/TerminationSignal.h"

#include <QCoroTask>
#include <QObject>

class AppStore;

// How the application ends, whatever asks it to: "Quitter" from a menu or the tray, Ctrl+Q, the last window
// closed where no tray keeps the application, the relaunch of an update, SIGTERM from the desktop's session
// end. All of them reach the application as a request to quit, which this takes over: every window goes at
// once, then the writes the store still has waiting or on their way, of the running session or of one signed
// out of, are sent, each within its own deadline, and only then does the event loop end. What the user saw
// made reaches the site before the program lets go of it.
class QuitSequence : public QObject
{
    Q_OBJECT

public:
    explicit QuitSequence(AppStore &store, QObject *parent = nullptr);
    ~QuitSequence() override;

    // Begins the end; asked again while it is under way, nothing more happens.
    void begin();

Q_SIGNALS:
    // The windows have gone and the writes are being sent: nothing may show the application again.
    void started();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> finish();

    AppStore &m_store;
    TerminationSignal m_termination;
    bool m_underWay = false;
};
