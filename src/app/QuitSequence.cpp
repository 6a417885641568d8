#include "app/QuitSequence.h"

#include "store/AppStore.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

QuitSequence::QuitSequence(AppStore &store, std::chrono::milliseconds bound, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Every way of quitting, Qt's own included (the last window closed), arrives as this one event.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_termination, &TerminationSignal::received, this, &QuitSequence::begin);
    m_bound.setSingleShot(true);
    m_bound.setTimerType(Qt::PreciseTimer);
    m_bound.setInterval(bound);
    connect(&m_bound, &QTimer::timeout, this, &QuitSequence::giveUp);
}

QuitSequence::~QuitSequence() = default;

bool QuitSequence::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        begin();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuitSequence::begin()
{
    if (m_underWay)
        return;
    m_underWay = true;
    // Counted from the request to quit.
    m_bound.start();
    // No window is left to tell a refusal from here on: the store keeps it for the next start.
    m_store.beginEnding();
    // Hidden, not closed: a window that refused to close would keep the application on screen, and nothing
    // it holds is needed for the writes.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->hide();
    }
    Q_EMIT started();
    finish();
}

QCoro::Task<> QuitSequence::finish()
{
    const QPointer<QuitSequence> self(this);
    try {
        co_await m_store.writesSent();
    } catch (...) {
        // The store's writes never fail towards it; the application ends all the same.
    }
    if (self)
        self->end();
}

void QuitSequence::giveUp()
{
    m_store.abandonUnsent();
    end();
}

void QuitSequence::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_bound.stop();
    // exit(), not quit(): the request to quit is this sequence's own, and would begin it again.
    QCoreApplication::exit(0);
}
