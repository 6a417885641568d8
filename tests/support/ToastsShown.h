#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

class AppStore;

// The messages of the toasts a store shows from the recorder's making on, in order, each taken as it comes:
// a toast leaves by itself after a few seconds, which a loaded machine may reach before a test reads the
// stack, and one that came and went is counted all the same.
class ToastsShown : public QObject
{
public:
    explicit ToastsShown(AppStore &store);

    const QStringList &messages() const { return m_messages; }

private:
    void record();

    AppStore &m_store;
    // The toasts on screen at the making, and every one recorded since.
    QSet<QUuid> m_seen;
    QStringList m_messages;
};
