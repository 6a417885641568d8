/*
 * Acts as a client of the accessibility bus: it finds a program by name, walks the objects of its
 * active window, asks each a broad set of questions and reports those left unanswered or answered
 * slowly. findApplication has to succeed first, because it stores the bus name that the later
 * questions are addressed to. describe gathers several replies into one Object, find walks the
 * tree breadth first with describe and childrenOf, and objectsOfTheActiveWindow collects what that
 * walk visits. askEverything takes such a list, shapes its questions around the counts the program
 * reports, and sends them in one batch per object.
 */
#include "support/AccessibilityQuestioner.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_qs;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_qs;
const QString rootPath = u"/org/a11y/atspi/accessible/root"_qs;

// An object of the bus: the connection that serves it and its path there.
struct BusObject
{
    // A child can be served by another connection than its parent, and two connections can use the
    // same path, so only the pair names an object.
    QString service;
    QDBusObjectPath path;
};

// The order of the fields here must stay the same as in the reading operator below, since a D-Bus
// structure carries values without names.
QDBusArgument &operator<<(QDBusArgument &argument, const BusObject &object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

// The argument is const on purpose: QDBusArgument overloads beginStructure, and the const one
// reads while the other writes.
const QDBusArgument &operator>>(const QDBusArgument &argument, BusObject &object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument;
}

// An error reply, a reply without arguments and one of a plain type all give an empty list, so a
// caller cannot tell a failed question from an object without children.
QList<BusObject> objectsIn(const QDBusMessage &reply)
{
    QList<BusObject> found;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().constFirst().canConvert<QDBusArgument>())
        reply.arguments().constFirst().value<QDBusArgument>() >> found;
    return found;
}

// Gives an invalid QVariant for an error or an empty reply; callers test isValid or canConvert, or
// let the conversion fall back to its default.
QVariant firstOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// The values a client may give for an index or an offset below a count: before the first, the first, the
// last, the count itself, one past it and far past it.
QList<int> edgesOf(int count)
{
    // For a count of 3 this gives -1, 0, 2, 3, 4 and 1 << 30. For a count of 0 the last index is
    // -1 too, and -1, 0, 1 and 1 << 30 remain.
    QList<int> edges{-1, 0, count - 1, count, count + 1, 1 << 30};
    // std::unique drops only neighbours that are equal, so the sort has to come first.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// A point far outside any window, one at the screen's origin, and one in the object.
QList<QPoint> pointsAround(const QRect &box)
{
    // A box of no width or height is invalid and has no useful centre, hence the fixed point. A
    // box at 10, 20 of 100 by 50 gives 59, 44, as QRect counts its right and bottom edges as 109
    // and 69.
    return {QPoint(-1, -1), QPoint(0, 0), box.isValid() ? box.center() : QPoint(5, 5),
            QPoint(1 << 20, 1 << 20)};
}

// A question of the object's interface and its arguments.
struct Question
{
    // For a property this is the Properties interface, and the interface that owns the property is
    // the first of the arguments.
    QString interface;
    QString method;
    QVariantList arguments;
};

// Properties.Get wraps its value in a D-Bus variant, which is taken off here. A failed question
// counts as 0, so the edges around it are still asked.
int toCount(const QVariant &value)
{
    return value.isValid() ? value.value<QDBusVariant>().variant().toInt() : 0;
}

// The extents a Component gives: x, y, width, height.
QRect boxFrom(const QDBusMessage &reply)
{
    const QVariant value = firstOf(reply);
    if (!value.canConvert<QDBusArgument>())
        return {};
    // Kept const so that the calls below pick the reading overloads of QDBusArgument.
    const QDBusArgument argument = value.value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

} // namespace

// The macro specialises a template of Qt's, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(BusObject)

bool AccessibilityQuestioner::Answer::answered() const
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // The bridge's refusal of a question it does not answer is an answer; a call that timed out or whose
    // peer went is none.
    return reply.type() == QDBusMessage::ErrorMessage &&
           reply.errorName() != u"org.freedesktop.DBus.Error.NoReply" &&
           reply.errorName() != u"org.freedesktop.DBus.Error.Timeout" &&
           reply.errorName() != u"org.freedesktop.DBus.Error.Disconnected" &&
           reply.errorName() != u"org.freedesktop.DBus.Error.ServiceUnknown";
}

// The match is exact and on the full interface name. If GetInterfaces failed in describe the list
// is empty, and askEverything then puts only the questions of the Accessible interface.
bool AccessibilityQuestioner::Object::offers(const QString &interface) const
{
    return interfaces.contains(interface);
}

// AT-SPI numbers its states, and describe keeps state n at bit n of the 64; active is number 1.
bool AccessibilityQuestioner::Object::active() const
{
    return states & (quint64(1) << 1);
}

bool AccessibilityQuestioner::Object::focused() const
{
    return states & (quint64(1) << 12);
}

// The object's address makes the name unique among living instances; with a shared name,
// connectToBus would hand back the connection already open. m_bus is built from m_connectionName,
// so the name has to be initialised before it.
AccessibilityQuestioner::AccessibilityQuestioner(const QString &busAddress)
    : m_connectionName(u"accessibility-questioner-"_qs + QString::number(quintptr(this)))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    qDBusRegisterMetaType<BusObject>();
    qDBusRegisterMetaType<QList<BusObject>>();
}

AccessibilityQuestioner::~AccessibilityQuestioner()
{
    // QtDBus keeps a named connection until it is told to let go of the name. m_bus still holds a
    // reference here, which goes after this body.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

// Blocks this thread without running its event loop, for at most deadlineMs; a timeout comes back
// as an error reply, which Answer::answered tells from a refusal. Failed questions are counted in
// m_asked as well.
AccessibilityQuestioner::Answer AccessibilityQuestioner::ask(const QString &path, const QString &interface,
                                                             const QString &method,
                                                             const QVariantList &arguments, int deadlineMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_application, path, interface, method);
    message.setArguments(arguments);
    QElapsedTimer clock;
    clock.start();
    // The time is filled in afterwards, since it is known only once the call has returned.
    Answer answer{m_bus.call(message, QDBus::Block, deadlineMs), 0};
    answer.tookMs = clock.elapsed();
    ++m_asked;
    return answer;
}

QVariant AccessibilityQuestioner::property(const QString &path, const QString &interface, const QString &name)
{
    return firstOf(ask(path, propertiesInterface, u"Get"_qs, {interface, name}).reply);
}

// The program may not have registered yet, so the whole search is repeated until it succeeds or
// withinMs has passed. The calls inside block for up to 5000 ms each, so the wait can run past
// withinMs. On failure m_application keeps its former value.
bool AccessibilityQuestioner::findApplication(const QString &name, int withinMs)
{
    return QTest::qWaitFor(
        [this, &name] {
            // These calls go round ask, which would address m_application, not yet known here; so
            // they are not counted in m_asked.
            QDBusMessage question = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_qs, rootPath,
                                                                   accessibleInterface, u"GetChildren"_qs);
            for (const BusObject &application : objectsIn(m_bus.call(question, QDBus::Block, 5000))) {
                QDBusMessage asked = QDBusMessage::createMethodCall(
                    application.service, application.path.path(), propertiesInterface, u"Get"_qs);
                asked.setArguments({accessibleInterface, u"Name"_qs});
                const QVariant named = firstOf(m_bus.call(asked, QDBus::Block, 5000));
                if (named.isValid() && named.value<QDBusVariant>().variant().toString() == name) {
                    m_application = application.service;
                    return true;
                }
            }
            return false;
        },
        withinMs);
}

QStringList AccessibilityQuestioner::childrenOf(const QString &path)
{
    QStringList paths;
    for (const BusObject &child : objectsIn(ask(path, accessibleInterface, u"GetChildren"_qs).reply)) {
        // ask sends to m_application alone, so a path served by another connection would name a
        // different object there, or none.
        if (child.service == m_application)
            paths.append(child.path.path());
    }
    return paths;
}

// Puts four questions one after another. One that fails leaves its field at a default, such as an
// empty name or role 0, so an object that has gone still yields an Object.
AccessibilityQuestioner::Object AccessibilityQuestioner::describe(const QString &path)
{
    Object object;
    object.path = path;
    const QVariant name = property(path, accessibleInterface, u"Name"_qs);
    object.name = name.isValid() ? name.value<QDBusVariant>().variant().toString() : QString();
    object.role = firstOf(ask(path, accessibleInterface, u"GetRole"_qs).reply).toUInt();
    object.interfaces = firstOf(ask(path, accessibleInterface, u"GetInterfaces"_qs).reply).toStringList();
    const QVariant states = firstOf(ask(path, accessibleInterface, u"GetState"_qs).reply);
    if (states.canConvert<QDBusArgument>()) {
        QList<uint> words;
        states.value<QDBusArgument>() >> words;
        // The states come as 32-bit words, low word first: 0x1000 and 0x1 become 0x100001000,
        // which has bits 12 and 32 set. More than two words would shift by 64 or beyond, which is
        // undefined for a quint64.
        for (int word = 0; word < words.size() && word < 2; ++word)
            object.states |= quint64(words.at(word)) << (32 * word);
    }
    return object;
}

// The first active child of the application's root wins; the result is empty if none is active or
// the question failed.
QString AccessibilityQuestioner::activeWindow()
{
    for (const QString &window : childrenOf(rootPath)) {
        if (describe(window).active())
            return window;
    }
    return {};
}

QList<AccessibilityQuestioner::Object> AccessibilityQuestioner::objectsOfTheActiveWindow(int most)
{
    QList<Object> found;
    find(
        [&found](const Object &object) {
            // Refusing every object keeps find going to the end or to the limit, so the list runs
            // from the window down, level by level.
            found.append(object);
            return false;
        },
        most);
    return found;
}

// Gives the first match nearest to the window. nullopt can mean that no window is active, that
// nothing matched, or that the limit was reached first. Every object visited without a match costs
// five questions: four in describe and one for its children.
std::optional<AccessibilityQuestioner::Object>
AccessibilityQuestioner::find(const std::function<bool(const Object &)> &condition, int most)
{
    const QString window = activeWindow();
    if (window.isEmpty())
        return std::nullopt;
    QStringList level{window};
    QSet<QString> seen;
    while (!level.isEmpty() && seen.size() < most) {
        QStringList next;
        for (const QString &path : std::as_const(level)) {
            // The limit is checked here too, as one level can exceed it: with most at 3 and a
            // window of five children, the window and two children are described. Paths already
            // seen are skipped, so a loop in the tree cannot hold the walk.
            if (seen.contains(path) || seen.size() >= most)
                continue;
            seen.insert(path);
            const Object object = describe(path);
            if (condition(object))
                return object;
            next.append(childrenOf(path));
        }
        level = next;
    }
    return std::nullopt;
}

// Returns one line per fault, and an empty list when every question of the batches was answered
// within slowMs. The questions only read, so the window and the objects described earlier are not
// altered by an action or a selection made here.
QStringList AccessibilityQuestioner::askEverything(const QList<Object> &objects, int slowMs, int deadlineMs)
{
    const QString component = u"org.a11y.atspi.Component"_qs;
    const QString text = u"org.a11y.atspi.Text"_qs;
    const QString table = u"org.a11y.atspi.Table"_qs;
    const QString cell = u"org.a11y.atspi.TableCell"_qs;
    const QString value = u"org.a11y.atspi.Value"_qs;
    const QString action = u"org.a11y.atspi.Action"_qs;
    const QString selection = u"org.a11y.atspi.Selection"_qs;
    const QString image = u"org.a11y.atspi.Image"_qs;
    QStringList faults;
    for (const Object &object : objects) {
        QList<Question> questions;
        // Only notes the question; nothing is sent until the object's list is complete.
        const auto add = [&questions](const QString &interface, const QString &method,
                                      QVariantList arguments = {}) {
            questions.append(Question{interface, method, std::move(arguments)});
        };
        const auto propertiesOf = [&add](const QString &interface, const QStringList &names) {
            for (const QString &name : names)
                add(propertiesInterface, u"Get"_qs, {interface, name});
        };
        // Asked first, for the counts the other questions go around.
        const int children = toCount(property(object.path, accessibleInterface, u"ChildCount"_qs));
        propertiesOf(accessibleInterface,
                     {u"Name"_qs, u"Description"_qs, u"Parent"_qs, u"Locale"_qs, u"AccessibleId"_qs});
        for (const QString &method :
             {u"GetChildren"_qs, u"GetIndexInParent"_qs, u"GetRelationSet"_qs, u"GetRole"_qs,
              u"GetRoleName"_qs, u"GetLocalizedRoleName"_qs, u"GetState"_qs, u"GetAttributes"_qs,
              u"GetApplication"_qs, u"GetInterfaces"_qs})
            add(accessibleInterface, method);
        for (int index : edgesOf(children))
            add(accessibleInterface, u"GetChildAtIndex"_qs, {index});
        // Declared outside the Component block because the Text questions use it as well; without
        // a Component it stays invalid and pointsAround falls back to its fixed point.
        QRect box;
        if (object.offers(component)) {
            box = boxFrom(ask(object.path, component, u"GetExtents"_qs, {0u}).reply);
            // The type of each QVariant decides the D-Bus signature, so coordinate types must be
            // unsigned and points and indices signed for the call to match the method.
            for (uint coordinates : {0u, 1u}) {
                add(component, u"GetExtents"_qs, {coordinates});
                add(component, u"GetPosition"_qs, {coordinates});
                for (const QPoint &point : pointsAround(box)) {
                    add(component, u"Contains"_qs, {point.x(), point.y(), coordinates});
                    add(component, u"GetAccessibleAtPoint"_qs, {point.x(), point.y(), coordinates});
                }
            }
            for (const QString &method : {u"GetSize"_qs, u"GetLayer"_qs, u"GetMDIZOrder"_qs, u"GetAlpha"_qs})
                add(component, method);
        }
        if (object.offers(text)) {
            const int length = toCount(property(object.path, text, u"CharacterCount"_qs));
            propertiesOf(text, {u"CharacterCount"_qs, u"CaretOffset"_qs});
            const QList<int> offsets = edgesOf(length);
            // Each offset brings 36 questions: 21 by boundary, 5 by granularity, 4 ranges and 6
            // others. A text of 10 characters has six offsets and so 216 questions, before those
            // on points and on the whole text.
            for (int offset : offsets) {
                for (uint boundary = 0; boundary <= 6; ++boundary) {
                    for (const QString &method :
                         {u"GetTextAtOffset"_qs, u"GetTextBeforeOffset"_qs, u"GetTextAfterOffset"_qs})
                        add(text, method, {offset, boundary});
                }
                for (uint granularity = 0; granularity <= 4; ++granularity)
                    add(text, u"GetStringAtOffset"_qs, {offset, granularity});
                add(text, u"GetCharacterAtOffset"_qs, {offset});
                add(text, u"GetCharacterExtents"_qs, {offset, 0u});
                add(text, u"GetAttributes"_qs, {offset});
                add(text, u"GetAttributeRun"_qs, {offset, true});
                // GetSelection takes the number of a selection; the offsets serve here as numbers
                // in and out of range.
                add(text, u"GetSelection"_qs, {offset});
                // The ends do not depend on the offset, so reversed ranges such as 10 to 0 are
                // asked too.
                for (int end : {-1, 0, length, length + 1})
                    add(text, u"GetText"_qs, {offset, end});
                add(text, u"GetRangeExtents"_qs, {offset, length, 0u});
            }
            for (const QPoint &point : pointsAround(box))
                add(text, u"GetOffsetAtPoint"_qs, {point.x(), point.y(), 0u});
            for (const QString &method :
                 {u"GetNSelections"_qs, u"GetDefaultAttributes"_qs, u"GetDefaultAttributeSet"_qs})
                add(text, method);
        }
        if (object.offers(table)) {
            const int rows = toCount(property(object.path, table, u"NRows"_qs));
            const int columns = toCount(property(object.path, table, u"NColumns"_qs));
            propertiesOf(table, {u"NRows"_qs, u"NColumns"_qs, u"Caption"_qs, u"Summary"_qs,
                                 u"NSelectedRows"_qs, u"NSelectedColumns"_qs});
            // Rows and columns are crossed, so an edge of one meets every edge of the other: 3
            // rows and 2 columns give 6 by 6 pairs with five questions each, 180 in all.
            for (int row : edgesOf(rows)) {
                for (int column : edgesOf(columns)) {
                    for (const QString &method :
                         {u"GetAccessibleAt"_qs, u"GetIndexAt"_qs, u"GetRowExtentAt"_qs,
                          u"GetColumnExtentAt"_qs, u"IsSelected"_qs})
                        add(table, method, {row, column});
                }
                for (const QString &method :
                     {u"GetRowDescription"_qs, u"GetRowHeader"_qs, u"IsRowSelected"_qs})
                    add(table, method, {row});
            }
            for (int column : edgesOf(columns)) {
                for (const QString &method :
                     {u"GetColumnDescription"_qs, u"GetColumnHeader"_qs, u"IsColumnSelected"_qs})
                    add(table, method, {column});
            }
            // For 3 rows and 2 columns the count is 7, so the indices are -1, 0, 6, 7, 8 and 1 <<
            // 30, where the last cell is 5. Taking at least one column keeps the rows in the count
            // when no columns are reported.
            for (int index : edgesOf(rows * std::max(columns, 1) + 1)) {
                for (const QString &method :
                     {u"GetRowAtIndex"_qs, u"GetColumnAtIndex"_qs, u"GetRowColumnExtentsAtIndex"_qs})
                    add(table, method, {index});
            }
            add(table, u"GetSelectedRows"_qs);
            add(table, u"GetSelectedColumns"_qs);
        }
        if (object.offers(cell)) {
            propertiesOf(cell, {u"ColumnSpan"_qs, u"RowSpan"_qs, u"Position"_qs, u"Table"_qs});
            for (const QString &method :
                 {u"GetRowColumnSpan"_qs, u"GetColumnHeaderCells"_qs, u"GetRowHeaderCells"_qs})
                add(cell, method);
        }
        if (object.offers(value)) {
            propertiesOf(value, {u"MinimumValue"_qs, u"MaximumValue"_qs, u"MinimumIncrement"_qs,
                                 u"CurrentValue"_qs, u"Text"_qs});
        }
        if (object.offers(action)) {
            const int actions = toCount(property(object.path, action, u"NActions"_qs));
            propertiesOf(action, {u"NActions"_qs});
            add(action, u"GetActions"_qs);
            for (int index : edgesOf(actions)) {
                for (const QString &method :
                     {u"GetName"_qs, u"GetLocalizedName"_qs, u"GetDescription"_qs, u"GetKeyBinding"_qs})
                    add(action, method, {index});
            }
        }
        if (object.offers(selection)) {
            propertiesOf(selection, {u"NSelectedChildren"_qs});
            // The edges come from the number of children, though GetSelectedChild counts among the
            // selected ones only, of which there may be fewer.
            for (int index : edgesOf(children)) {
                add(selection, u"GetSelectedChild"_qs, {index});
                add(selection, u"IsChildSelected"_qs, {index});
            }
        }
        if (object.offers(image)) {
            propertiesOf(image, {u"ImageDescription"_qs, u"ImageLocale"_qs});
            add(image, u"GetImageExtents"_qs, {0u});
            add(image, u"GetImagePosition"_qs, {0u});
            add(image, u"GetImageSize"_qs);
        }
        // Asked all at once, as a reader that caches the tree asks: the program answers them in turn, and
        // the time between two answers is the time the later one held the window.
        QList<QDBusPendingCall> calls;
        for (const Question &question : std::as_const(questions)) {
            QDBusMessage message = QDBusMessage::createMethodCall(m_application, object.path,
                                                                  question.interface, question.method);
            message.setArguments(question.arguments);
            // The deadline of each call starts when it is sent, not when its turn comes, so
            // deadlineMs has to cover the object's whole batch: 200 questions of 20 ms each need
            // 4000 ms.
            calls.append(m_bus.asyncCall(message, deadlineMs));
        }
        m_asked += int(calls.size());
        QElapsedTimer clock;
        clock.start();
        qint64 previous = 0;
        for (qsizetype index = 0; index < calls.size(); ++index) {
            // Waits in the order of asking. Answers arriving at 30, 35 and 95 ms are charged 30, 5
            // and 60 ms, so with slowMs at 50 only the third is reported.
            calls[index].waitForFinished();
            const Answer answer{calls[index].reply(), clock.elapsed() - previous};
            previous = clock.elapsed();
            const Question &question = questions.at(index);
            QStringList arguments;
            for (const QVariant &argument : question.arguments)
                arguments.append(argument.toString());
            // Only the last part of the interface is shown, so a property reads as Properties.Get
            // with the full interface and the property's name between the brackets.
            const QString asked = QStringLiteral("%1.%2(%3) of %4 « %5 » (role %6)")
                                      .arg(question.interface.section(u'.', -1), question.method,
                                           arguments.join(u", "_qs), object.path, object.name)
                                      .arg(object.role);
            // The first silence ends the whole run: the answers still due for this object are not
            // read and later objects are not asked. Slow answers noted before it are returned
            // along with it.
            if (!answer.answered()) {
                faults.append(u"no answer: "_qs + asked + u" — "_qs + answer.reply.errorMessage());
                return faults;
            }
            // An answer that takes exactly slowMs passes, and a refusal is held to the same time
            // as a reply.
            if (answer.tookMs > slowMs)
                faults.append(QStringLiteral("%1 ms: ").arg(answer.tookMs) + asked);
        }
    }
    return faults;
}
