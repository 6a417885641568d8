/*
 * Plays a screen reader over D-Bus. startBus() launches the accessibility bus and learns its
 * address, so it must succeed before anything else here connects. startReading() then runs read()
 * on a thread of its own, where a Walk goes down the tree level by level, while askApplication()
 * puts single questions from the calling thread with an event loop turning. The two use separately
 * named connections. What the last walk read crosses threads under m_mutex; the stop flag and the
 * count of walks are atomics.
 */
#include "support/AccessibilityReader.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// An object of the bus: the connection that serves it and its path there.
struct AccessibleRef
{
    QString service;
    QDBusObjectPath path;
};

// Writes a reference as D-Bus carries it, a structure of bus name then object path. The reading
// operator below must take the fields in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleRef &ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleRef &ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

} // namespace

// This macro must stand at global scope and before the type's first use in a QVariant or a
// registration, so the unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(AccessibleRef)

namespace {

const QString accessible = u"org.a11y.atspi.Accessible"_qs;
constexpr int callTimeoutMs = 10'000;
// Bounds a walk through a tree that would never end (an object its own descendant).
constexpr int deepest = 64;
// Counted over the whole walk, not per level. The depth limit alone would not do: if an object
// listed itself twice, each level would double, and levels 0 to 14 would already hold 32,767
// objects.
constexpr int mostObjects = 20'000;

// One walk: what it read, and how many objects. It asks what a screen reader asks of each object it comes
// to (its name, role, states, parent, box and text, the others it relates to, its place among its parent's
// children, and its children), the questions about one level of the tree at once, as a reader that caches
// the tree does.
struct Walk
{
    const QDBusConnection &bus;
    const std::atomic<bool> &stopping;
    QStringList texts;
    int objects = 0;

    // Sends without waiting. The caller keeps the pending call and collects its reply through
    // answer(), which is what lets a whole level's questions be under way at once.
    QDBusPendingCall ask(const AccessibleRef &ref, const QString &interface, const QString &method,
                         const QVariantList &arguments = {}) const
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
        message.setArguments(arguments);
        return bus.asyncCall(message, callTimeoutMs);
    }

    // Blocks until the reply, an error or the timeout. An error or an empty reply gives an invalid
    // QVariant, which read() turns into an empty string or no children, so an object that lacks an
    // interface is passed over without ending the walk.
    static QVariant answer(QDBusPendingCall &call)
    {
        call.waitForFinished();
        const QDBusMessage reply = call.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst();
    }

    QList<AccessibleRef> children(const AccessibleRef &ref) const
    {
        QDBusPendingCall call = ask(ref, accessible, u"GetChildren"_qs);
        QList<AccessibleRef> found;
        const QVariant list = answer(call);
        if (list.canConvert<QDBusArgument>())
            list.value<QDBusArgument>() >> found;
        return found;
    }

    // Goes breadth first: each turn asks about one level, gathers the answers, and makes the
    // children found the next level. The stop flag is looked at between levels only, so a stop
    // waits for the level under way. An object listed by two parents is read and counted twice.
    void read(const QList<AccessibleRef> &top)
    {
        QList<AccessibleRef> level = top;
        for (int depth = 0; !level.isEmpty() && depth <= deepest && !stopping; ++depth) {
            struct Asked
            {
                // The braces below fill these fields by position, so a question moved there must
                // move here too.
                QDBusPendingCall name, role, state, parent, box, text, children, relations, index;
            };
            QList<Asked> asked;
            for (const AccessibleRef &ref : std::as_const(level)) {
                if (objects >= mostObjects)
                    break;
                ++objects;
                const QString properties = u"org.freedesktop.DBus.Properties"_qs;
                // GetExtents takes an unsigned coordinate type, hence 0u: a plain 0 would be sent
                // as a signed integer and miss the method's signature. GetText from 0 to -1 asks
                // for the whole text.
                asked.append(Asked{
                    ask(ref, properties, u"Get"_qs, {accessible, u"Name"_qs}),
                    ask(ref, accessible, u"GetRole"_qs),
                    ask(ref, accessible, u"GetState"_qs),
                    ask(ref, properties, u"Get"_qs, {accessible, u"Parent"_qs}),
                    ask(ref, u"org.a11y.atspi.Component"_qs, u"GetExtents"_qs, {QVariant::fromValue(0u)}),
                    ask(ref, u"org.a11y.atspi.Text"_qs, u"GetText"_qs, {0, -1}),
                    ask(ref, accessible, u"GetChildren"_qs),
                    ask(ref, accessible, u"GetRelationSet"_qs),
                    ask(ref, accessible, u"GetIndexInParent"_qs),
                });
            }
            QList<AccessibleRef> next;
            for (Asked &each : asked) {
                const QString name = answer(each.name).value<QDBusVariant>().variant().toString();
                if (!name.isEmpty())
                    texts.append(name);
                // Nothing is kept of these answers, but each is waited for, so the measured time
                // covers every question and no call of this level is still pending when the next
                // begins.
                for (QDBusPendingCall *call :
                     {&each.role, &each.state, &each.parent, &each.box, &each.relations, &each.index})
                    answer(*call);
                const QString text = answer(each.text).toString();
                if (!text.isEmpty())
                    texts.append(text);
                QList<AccessibleRef> children;
                const QVariant list = answer(each.children);
                if (list.canConvert<QDBusArgument>())
                    list.value<QDBusArgument>() >> children;
                next.append(children);
            }
            level = next;
        }
    }
};

} // namespace

AccessibilityReader::AccessibilityReader()
{
    qDBusRegisterMetaType<AccessibleRef>();
    qDBusRegisterMetaType<QList<AccessibleRef>>();
}

// The walking thread is joined before the launcher goes and before the members it uses are
// destroyed. A std::thread still joinable at its own destruction would terminate the program.
AccessibilityReader::~AccessibilityReader()
{
    QDBusConnection::disconnectFromBus(u"accessibility-questions"_qs);
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(5000)) {
            m_launcher.kill();
            m_launcher.waitForFinished(5000);
        }
    }
}

void AccessibilityReader::setAlwaysOn()
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

bool AccessibilityReader::startBus()
{
    const QString launcher = u"/usr/libexec/at-spi-bus-launcher"_qs;
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.setStandardErrorFile(QProcess::nullDevice());
    m_launcher.start(launcher, {u"--launch-immediately"_qs});
    if (!m_launcher.waitForStarted(10'000)) {
        m_error =
            launcher + u": "_qs + m_launcher.errorString() + u" (scripts/setup installs at-spi2-core)"_qs;
        return false;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    // A started process has not necessarily claimed its bus name yet, so the name is polled, with
    // events processed in between.
    if (!QTest::qWaitFor(
            [&session] { return session.interface()->isServiceRegistered(u"org.a11y.Bus"_qs).value(); },
            10'000)) {
        m_error = u"the accessibility bus never came"_qs;
        return false;
    }
    // This service lives on the session bus and only tells where the accessibility bus is. The
    // address it gives is that of a separate bus, to which the later connections go.
    const QDBusMessage reply =
        session.call(QDBusMessage::createMethodCall(u"org.a11y.Bus"_qs, u"/org/a11y/bus"_qs,
                                                    u"org.a11y.Bus"_qs, u"GetAddress"_qs),
                     QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_error = u"the accessibility bus has no address: "_qs + reply.errorMessage();
        return false;
    }
    m_address = reply.arguments().constFirst().toString();
    return !m_address.isEmpty();
}

// Call it once, after startBus(): assigning to a thread that is still joinable would terminate the
// program.
void AccessibilityReader::startReading(int pauseMs)
{
    m_thread = std::thread([this, pauseMs] { read(pauseMs); });
}

void AccessibilityReader::read(int pauseMs)
{
    const QString name = u"accessibility-reader"_qs;
    {
        // The inner scope drops this object before disconnectFromBus() below, because Qt closes a
        // named connection only when no QDBusConnection refers to it any more.
        const QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
        const AccessibleRef desktop{u"org.a11y.atspi.Registry"_qs,
                                    QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_qs)};
        // A screen reader listens to what changes: the applications then tell it.
        for (const QString &event : {u"object:"_qs, u"window:"_qs, u"focus:"_qs}) {
            bus.call(QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_qs,
                                                    u"/org/a11y/atspi/registry"_qs,
                                                    u"org.a11y.atspi.Registry"_qs, u"RegisterEvent"_qs)
                         << event << QStringList() << QString(),
                     QDBus::Block, callTimeoutMs);
        }
        while (!m_stopping) {
            const auto began = std::chrono::steady_clock::now();
            Walk walk{bus, m_stopping, {}, 0};
            walk.read(walk.children(desktop));
            const auto took = std::chrono::steady_clock::now() - began;
            {
                const std::lock_guard lock(m_mutex);
                m_lastTexts = walk.texts;
                m_lastObjects = walk.objects;
            }
            // Raised after the results are stored, so a test that sees the count rise finds the
            // texts of that walk or of a later one.
            ++m_walks;
            // A walk the application answers slowly (a build with the sanitizers) is followed by as long a
            // pause: the reader never takes more than half of the window's thread.
            const auto resume =
                std::chrono::steady_clock::now() +
                std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(pauseMs), took);
            // With a pause of 50 ms, a walk of 20 ms is followed by 50 ms of rest and one of 400
            // ms by 400 ms. Sleeping in short steps lets a stop through without waiting out the
            // pause.
            while (!m_stopping && std::chrono::steady_clock::now() < resume)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    QDBusConnection::disconnectFromBus(name);
}

int AccessibilityReader::objectsLastRead() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastObjects;
}

// Matches a part of a name or text, case included, within one string at a time. An empty text
// matches as soon as the last walk has read any string.
bool AccessibilityReader::lastReadHolds(const QString &text) const
{
    const std::lock_guard lock(m_mutex);
    for (const QString &read : m_lastTexts) {
        if (read.contains(text))
            return true;
    }
    return false;
}

QString AccessibilityReader::pathOf(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? u"/org/a11y/atspi/accessible/"_qs + QString::number(QAccessible::uniqueId(face))
                : QString();
}

QDBusMessage AccessibilityReader::askApplication(const QString &path, const QString &interface,
                                                 const QString &method, const QVariantList &arguments)
{
    const QString name = u"accessibility-questions"_qs;
    // Under a name already open, Qt gives back the same connection, so later questions reuse it.
    // The destructor closes it by that name.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
    const auto wait = [&bus](const QDBusMessage &message) {
        QDBusPendingCallWatcher watcher(bus.asyncCall(message, callTimeoutMs));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // At 11 seconds against the call's own 10, this normally lets the D-Bus timeout arrive
        // first and only keeps the loop from turning for ever. An unfinished call then gives an
        // invalid message.
        QTimer::singleShot(callTimeoutMs + 1000, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec();
        return watcher.isFinished() ? watcher.reply() : QDBusMessage();
    };
    if (m_application.isEmpty()) {
        // The desktop's only application is this process.
        const QDBusMessage apps = wait(QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_qs,
                                                                      u"/org/a11y/atspi/accessible/root"_qs,
                                                                      accessible, u"GetChildren"_qs));
        QList<AccessibleRef> found;
        if (apps.type() == QDBusMessage::ReplyMessage && !apps.arguments().isEmpty())
            apps.arguments().constFirst().value<QDBusArgument>() >> found;
        if (found.isEmpty())
            return {};
        // Remembered, so only the first question goes through the registry. An empty desktop is
        // not remembered, and the next question looks again.
        m_application = found.constFirst().service;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(m_application, path, interface, method);
    message.setArguments(arguments);
    return wait(message);
}

int AccessibilityReader::childCount(const QString &path)
{
    const QDBusMessage reply = askApplication(path, u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs,
                                              {accessible, u"ChildCount"_qs});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toInt();
}

bool AccessibilityReader::askChild(const QString &path, int index)
{
    const QDBusMessage reply = askApplication(path, accessible, u"GetChildAtIndex"_qs, {index});
    return reply.type() == QDBusMessage::ReplyMessage || reply.type() == QDBusMessage::ErrorMessage;
}
