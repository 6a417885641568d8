#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

// A screen reader on the desktop's accessibility bus (AT-SPI): it starts the bus (its launcher, in the test's
// own D-Bus session), listens to the applications' events, and from a thread of its own walks the tree of
// every application on the bus again and again, as Orca does, reading each object's name, role, states,
// parent, box on screen and text, and its children. The applications answer on their window's thread, each
// read coming while they change their windows.
//
// A Qt application follows the bus when QT_LINUX_ACCESSIBILITY_ALWAYS_ON was set before it found the bus:
// setAlwaysOn() sets it.
class QObject;

class AccessibilityReader
{
public:
    AccessibilityReader();
    ~AccessibilityReader();
    AccessibilityReader(const AccessibilityReader &) = delete;
    AccessibilityReader &operator=(const AccessibilityReader &) = delete;

    static void setAlwaysOn();

    // Starts the bus and waits until it answers; false, with error() saying why, when it does not.
    bool startBus();
    // Walks the trees again and again until the reader goes, pausing `pauseMs` after each walk, or as long as
    // the walk took when that is longer.
    void startReading(int pauseMs);

    // Walks finished, and what the last one read.
    int walks() const { return m_walks; }
    int objectsLastRead() const;
    // Whether an object's name or text read in the last walk holds the text.
    bool lastReadHolds(const QString &text) const;

    // Single questions about one object, as a reader asks them of what it has cached: asked from the test's
    // thread, whose event loop turns meanwhile, for the application in this process answers there. The
    // object is named by the path the bridge gives the object's accessible interface.
    static QString pathOf(QObject *object);
    // How many children the object says it has; -1 when it gave no answer.
    int childCount(const QString &path);
    // Asks for the object's child at the index; true once the application has answered (a child or none).
    bool askChild(const QString &path, int index);
    const QString &error() const { return m_error; }
    // The bus's address, for other clients of it.
    const QString &address() const { return m_address; }

private:
    void read(int pauseMs);
    // Sends the question to the application on the bus and waits for its answer, the event loop turning.
    QDBusMessage askApplication(const QString &path, const QString &interface, const QString &method,
                                const QVariantList &arguments);

    QProcess m_launcher;
    QString m_address;
    // The application's name on the bus, found at its first question.
    QString m_application;
    QString m_error;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_walks{0};
    mutable std::mutex m_mutex;
    QStringList m_lastTexts;
    int m_lastObjects = 0;
};
