#include "app/QuitSequence.h"

#include "store/AppStore.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

QuitSequence::QuitSequence(AppStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Every way of quitting, Qt's own included (the last window closed), arrives as this one event.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_termination, &TerminationSignal::received, this, &QuitSequence::begin);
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
    // exit(), not quit(): the request to quit is this sequence's own, and would begin it again.
    if (self)
        QCoreApplication::exit(0);
}
