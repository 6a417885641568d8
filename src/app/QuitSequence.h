#pragma once

#include "platform/TerminationSignal.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>

class AppStore;

// How the application ends, whatever asks it to: "Quitter" from a menu or the tray, Ctrl+Q, the last window
// closed where no tray keeps the application, the relaunch of an update, SIGTERM from the desktop's session
// end. All of them reach the application as a request to quit, which this takes over: every window goes at
// once, then the writes the store still has waiting or on their way, of the running session or of one signed
// out of, are sent, each within its own deadline, and only then does the event loop end. What the user saw
// made reaches the site before the program lets go of it; what does not, refused or unanswered, is kept for
// the next start on its site and account.
//
// The end has one bound, however many writes wait and however the site answers: once it has passed since
// the request to quit, what is still waiting is kept as never sent, what is on its way as sent without an
// answer, and the event loop ends all the same.
class QuitSequence : public QObject
{
    Q_OBJECT

public:
    // The bound of the end: one write's whole deadline.
    static constexpr std::chrono::milliseconds longestEnd{std::chrono::seconds(60)};

    QuitSequence(AppStore &store, std::chrono::milliseconds bound = longestEnd, QObject *parent = nullptr);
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
    // The bound has come: the store lets go of what it still sends, and the loop ends.
    void giveUp();
    void end();

    AppStore &m_store;
    TerminationSignal m_termination;
    QTimer m_bound;
    bool m_underWay = false;
    bool m_ended = false;
};
