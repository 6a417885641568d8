#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// A client of the desktop's accessibility bus (AT-SPI) that asks another process's objects the questions a
// screen reader may ask, the odd ones too: every reading method of every interface the toolkit's bridge
// answers (the object, its box, its text, its table and cells, its value, its actions' names, its selection,
// its image), with arguments at the edges (-1, 0, the count or length, one past it, a large number). Each
// answer has a deadline: a question that crashes the program, freezes it or holds it long is named.
class AccessibilityQuestioner
{
public:
    // An object of the application, as the bus names it.
    struct Object
    {
        QString path;
        QString name;
        uint role = 0;
        QStringList interfaces;
        // AT-SPI's state bits.
        quint64 states = 0;

        bool offers(const QString &interface) const;
        bool active() const;
        bool focused() const;
    };

    // One question and how it went.
    struct Answer
    {
        QDBusMessage reply;
        qint64 tookMs = 0;
        bool answered() const;
    };

    explicit AccessibilityQuestioner(const QString &busAddress);
    ~AccessibilityQuestioner();
    AccessibilityQuestioner(const AccessibilityQuestioner &) = delete;
    AccessibilityQuestioner &operator=(const AccessibilityQuestioner &) = delete;

    // Finds the application of this name on the bus; false when it has not come within the time.
    bool findApplication(const QString &name, int withinMs);

    // Every object of the application's active window, walking its tree from the window, at most `most` of
    // them.
    QList<Object> objectsOfTheActiveWindow(int most = 3000);
    // The first object of the active window, in the order of the walk, that meets the condition; none when
    // there is none.
    std::optional<Object> find(const std::function<bool(const Object &)> &condition, int most = 3000);

    // Asks one question, waiting at most `deadlineMs` for the answer.
    Answer ask(const QString &path, const QString &interface, const QString &method,
               const QVariantList &arguments = {}, int deadlineMs = 10'000);
    // A property of one of the object's interfaces; an invalid value when it gave no answer.
    QVariant property(const QString &path, const QString &interface, const QString &name);

    // Asks each object every question of each interface it offers, in the order of the list; what went wrong,
    // one line a question: no answer within `deadlineMs`, or an answer that took longer than `slowMs`. Stops
    // at the first question left unanswered, as a frozen or crashed program answers no other.
    QStringList askEverything(const QList<Object> &objects, int slowMs, int deadlineMs);
    // Questions asked so far.
    int asked() const { return m_asked; }

    static constexpr uint roleList = 31;

private:
    Object describe(const QString &path);
    QStringList childrenOf(const QString &path);
    // The application's window that is active; empty when none is.
    QString activeWindow();

    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_application;
    int m_asked = 0;
};
