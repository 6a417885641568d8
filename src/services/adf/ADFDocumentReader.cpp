#include "services/adf/ADFDocumentReader.h"

#include "platform/Failure.h"
#include "services/adf/ADFFormatError.h"
#include "services/adf/ADFMark.h"
#include "services/adf/JSONEscape.h"
#include "services/adf/JSONValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What ends a number or a literal.
bool endsAScalar(char c)
{
    return isJsonSpace(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '[' || c == '{' || c == '"';
}

// A cursor over a valid JSON text. Whatever the text, it never reads past its end.
class Cursor
{
public:
    explicit Cursor(QByteArrayView json)
        : m_json(json)
    {
    }

    // The next character that is not white space, without taking it; '\0' at the end.
    char peek()
    {
        while (m_at < m_json.size() && isJsonSpace(m_json[m_at]))
            ++m_at;
        return m_at < m_json.size() ? m_json[m_at] : '\0';
    }
    void take()
    {
        if (m_at < m_json.size())
            ++m_at;
    }

    // The string the cursor is on, without decoding it: its bytes between the quotes.
    QByteArrayView rawString()
    {
        peek();
        take();
        const qsizetype start = m_at;
        while (m_at < m_json.size() && m_json[m_at] != '"')
            m_at += m_json[m_at] == '\\' ? 2 : 1;
        const qsizetype end = std::min(m_at, m_json.size());
        take();
        return m_json.sliced(start, end - start);
    }

    // The string the cursor is on, decoded into `out` as far as `most` UTF-16 units (never half a surrogate
    // pair); false when some of it was left out.
    bool readString(QString &out, qsizetype most)
    {
        const QByteArrayView raw = rawString();
        qsizetype i = 0;
        while (i < raw.size() && out.size() < most) {
            if (raw[i] == '\\') {
                const char escape = i + 1 < raw.size() ? raw[i + 1] : '\\';
                // The text was read whole once already: its escapes are JSON's.
                char16_t unit = JSONEscape::unitOf(escape).value_or(char16_t(escape));
                if (escape == 'u') {
                    unit = 0;
                    for (qsizetype digit = i + 2; digit < std::min(i + 6, raw.size()); ++digit)
                        unit = char16_t(unit * 16 + std::max(0, JSONEscape::hexDigitValue(raw[digit])));
                    i += 4;
                }
                out.append(QChar(unit));
                i += 2;
                continue;
            }
            // A run without escapes, decoded only as far as the room left: each unit takes a byte or more.
            const qsizetype escape = raw.indexOf('\\', i);
            const qsizetype end = escape < 0 ? raw.size() : escape;
            qsizetype length = std::min(end - i, most - out.size());
            while (length > 0 && i + length < raw.size() && (uchar(raw[i + length]) & 0xc0) == 0x80)
                --length;
            if (length == 0)
                break;
            out.append(QString::fromUtf8(raw.sliced(i, length)));
            i += length;
        }
        if (i >= raw.size())
            return true;
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        return false;
    }

    // Skips the value the cursor is on, whatever it holds, and answers its text.
    QByteArrayView skipValue()
    {
        peek();
        const qsizetype start = m_at;
        int depth = 0;
        do {
            const char c = peek();
            if (c == '\0')
                break;
            if (c == '"') {
                rawString();
            } else if (c == '{' || c == '[') {
                ++depth;
                take();
            } else if (c == '}' || c == ']') {
                --depth;
                take();
            } else if (c == ',' || c == ':') {
                take();
            } else {
                while (m_at < m_json.size() && !endsAScalar(m_json[m_at]))
                    ++m_at;
            }
        } while (depth > 0);
        return m_json.sliced(start, m_at - start);
    }

private:
    QByteArrayView m_json;
    qsizetype m_at = 0;
};

// The values a JSON text holds (every container, string, number and literal, member names aside) and the
// bytes of its strings: what made of it would cost.
ADFDocumentReader::Bounds costOf(QByteArrayView json)
{
    ADFDocumentReader::Bounds cost;
    Cursor cursor(json);
    for (char c = cursor.peek(); c != '\0'; c = cursor.peek()) {
        if (c == '"') {
            const qsizetype length = cursor.rawString().size();
            if (cursor.peek() == ':')
                continue;
            ++cost.values;
            cost.characters += length;
        } else if (c == ',' || c == ':' || c == '}' || c == ']') {
            cursor.take();
        } else if (c == '{' || c == '[') {
            ++cost.values;
            cursor.take();
        } else {
            ++cost.values;
            cursor.skipValue();
        }
    }
    return cost;
}

// A small JSON value (a node's marks or attributes) as Qt's parser reads it, so that marks and attributes
// are made by their own readers.
QJsonValue parsedValue(QByteArrayView json, const QString &member)
{
    QByteArray wrapped;
    wrapped.reserve(json.size() + 2);
    wrapped.append('[').append(json).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        throw ADFFormatError(member, QStringLiteral("valeur trop imbriquée"));
    return document.array().at(0);
}

QString childPath(qsizetype index)
{
    return QStringLiteral("content[%1]").arg(index);
}

// A member's name with its escapes decoded, for the rare name that holds one.
QByteArray decodedName(QByteArrayView raw)
{
    QByteArray quoted;
    quoted.reserve(raw.size() + 2);
    quoted.append('"').append(raw).append('"');
    Cursor cursor(quoted);
    QString decoded;
    cursor.readString(decoded, std::numeric_limits<qsizetype>::max());
    return decoded.toUtf8();
}

// The reading itself; see ADFDocumentReader.
class Reader
{
public:
    Reader(QByteArrayView json, std::optional<ADFDocumentReader::Bounds> bounds, const std::stop_token &stop)
        : m_cursor(json)
        , m_bounded(bounds.has_value())
        , m_left(bounds.value_or(ADFDocumentReader::Bounds{}))
        , m_stop(stop)
    {
    }

    ADFDocumentReader::Read read();

private:
    // A node being read: its own members as far as they came, and its children.
    struct Frame
    {
        ADFNode node;
        QList<ADFNode> children;
        // Its place among its parent's children, for the path of a fault.
        qsizetype index = -1;
        int depth = 1;
        // Made into the document; else only checked.
        bool kept = false;
        bool hasType = false;
        // The last "content" member held a list, of this many elements.
        bool hasContent = false;
        qsizetype elements = 0;
        // The cursor is within its "content" list.
        bool inContent = false;
        // What it costs, for a node below the deepest level kept: charged once it turns out a leaf.
        ADFDocumentReader::Bounds owed;
    };

    [[noreturn]] void fail(const QString &member, const QString &problem) const;
    QString pathOf(std::size_t frames) const;
    void open(qsizetype index);
    void close();
    void readMember(Frame &frame);
    void readText(Frame &frame);
    void readType(Frame &frame);
    void readMarks(Frame &frame);
    void readAttrs(Frame &frame);
    void readVersion(Frame &frame);
    // Checks a list of marks as they would be read, without making them.
    void checkMarks(QByteArrayView marks) const;
    // Takes a cost from the bounds; false, and the document cut, when it is past them.
    bool take(const ADFDocumentReader::Bounds &cost);
    // Charges what a node or one of its members costs: at once for a node kept where it is; for a node below
    // the deepest level kept, once it turns out a leaf, since a node with children there is not made. False,
    // and the document cut, when it is past the bounds.
    bool charge(Frame &frame, const ADFDocumentReader::Bounds &cost);

    Cursor m_cursor;
    bool m_bounded;
    ADFDocumentReader::Bounds m_left;
    std::stop_token m_stop;
    bool m_cut = false;
    qsizetype m_opened = 0;
    std::vector<Frame> m_stack;
    std::optional<ADFNode> m_document;
};

void Reader::fail(const QString &member, const QString &problem) const
{
    throw ADFFormatError(member, problem).locatedIn(pathOf(m_stack.size()));
}

QString Reader::pathOf(std::size_t frames) const
{
    QString path;
    for (std::size_t i = 1; i < frames; ++i) {
        if (!path.isEmpty())
            path += QLatin1Char('.');
        path += childPath(m_stack[i].index);
    }
    return path;
}

bool Reader::take(const ADFDocumentReader::Bounds &cost)
{
    if (!m_bounded)
        return true;
    if (m_cut || cost.values > m_left.values || cost.characters > m_left.characters) {
        m_cut = true;
        return false;
    }
    m_left.values -= cost.values;
    m_left.characters -= cost.characters;
    return true;
}

bool Reader::charge(Frame &frame, const ADFDocumentReader::Bounds &cost)
{
    if (frame.depth < ADFNode::maxDepth)
        return take(cost);
    if (!m_bounded)
        return true;
    frame.owed.values += cost.values;
    frame.owed.characters += cost.characters;
    if (m_cut || frame.owed.values > m_left.values || frame.owed.characters > m_left.characters) {
        m_cut = true;
        return false;
    }
    return true;
}

void Reader::open(qsizetype index)
{
    if (++m_opened % 1024 == 0 && m_stop.stop_requested())
        throw Cancelled();
    Frame frame;
    frame.index = index;
    frame.kept = true;
    if (!m_stack.empty()) {
        const Frame &parent = m_stack.back();
        frame.depth = parent.depth + 1;
        frame.kept = parent.kept;
    }
    frame.kept = frame.kept && charge(frame, {1, 0});
    m_cursor.take();
    m_stack.push_back(std::move(frame));
}

void Reader::close()
{
    m_cursor.take();
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    if (!frame.hasType) {
        m_stack.push_back(std::move(frame));
        fail(QStringLiteral("type"), QStringLiteral("texte attendu"));
    }
    if (!frame.kept)
        return;
    // Below the deepest level kept, what remains of a subtree is its leaves, each in the node at that level.
    if (frame.depth >= ADFNode::maxDepth) {
        if ((frame.hasContent && frame.elements > 0) || !take(frame.owed))
            return;
        if (frame.hasContent)
            frame.node.setContent(QList<ADFNode>());
        m_stack[ADFNode::maxDepth - 2].children.append(std::move(frame.node));
        return;
    }
    if (frame.hasContent)
        frame.node.setContent(std::move(frame.children));
    if (m_stack.empty())
        m_document = std::move(frame.node);
    else
        m_stack.back().children.append(std::move(frame.node));
}

void Reader::readType(Frame &frame)
{
    if (m_cursor.peek() != '"')
        fail(QStringLiteral("type"), QStringLiteral("texte attendu"));
    frame.hasType = true;
    if (!frame.kept) {
        m_cursor.rawString();
        return;
    }
    QString type;
    const bool whole =
        m_cursor.readString(type, m_bounded ? m_left.characters : std::numeric_limits<qsizetype>::max());
    // A type cut short would be another type: a node whose type is past the bounds is left out.
    if (!whole || !charge(frame, {0, type.size()})) {
        m_cut = true;
        frame.kept = false;
        return;
    }
    frame.node.setType(type);
}

void Reader::readText(Frame &frame)
{
    const char c = m_cursor.peek();
    if (c == 'n') {
        m_cursor.skipValue();
        frame.node.setText(std::nullopt);
        return;
    }
    if (c != '"')
        fail(QStringLiteral("text"), QStringLiteral("texte attendu"));
    if (!frame.kept) {
        m_cursor.rawString();
        return;
    }
    // Once something was left out, a node still being read whose text comes now is left out as well.
    if (m_bounded && m_cut) {
        m_cursor.rawString();
        frame.kept = false;
        return;
    }
    QString text;
    const bool whole = m_cursor.readString(text, m_bounded ? m_left.characters - frame.owed.characters
                                                           : std::numeric_limits<qsizetype>::max());
    // The text past the bounds is left out, and so is everything after it; its beginning is kept.
    if (!charge(frame, {0, text.size()})) {
        frame.kept = false;
        return;
    }
    m_cut = m_cut || !whole;
    frame.node.setText(std::move(text));
}

void Reader::checkMarks(QByteArrayView marks) const
{
    const auto fault = [&](qsizetype index, const QString &member, const QString &problem) {
        fail(QStringLiteral("marks[%1]").arg(index) + (member.isEmpty() ? QString() : u'.' + member),
             problem);
    };
    Cursor cursor(marks);
    cursor.take();
    qsizetype index = 0;
    for (char c = cursor.peek(); c != ']' && c != '\0'; c = cursor.peek()) {
        if (c == ',') {
            cursor.take();
            continue;
        }
        if (c != '{')
            fault(index, QString(), QStringLiteral("objet attendu"));
        cursor.take();
        bool typed = false;
        for (char at = cursor.peek(); at != '}' && at != '\0'; at = cursor.peek()) {
            if (at == ',') {
                cursor.take();
                continue;
            }
            QByteArray decoded;
            QByteArrayView name = cursor.rawString();
            if (name.contains('\\'))
                name = decoded = decodedName(name);
            cursor.peek();
            cursor.take();
            const char value = cursor.peek();
            // The last of a name given twice counts.
            if (name == "type") {
                typed = value == '"';
            } else if (name == "attrs" && value != '{' && value != 'n') {
                fault(index, QStringLiteral("attrs"), QStringLiteral("objet attendu"));
            }
            cursor.skipValue();
        }
        cursor.take();
        if (!typed)
            fault(index, QStringLiteral("type"), QStringLiteral("texte attendu"));
        ++index;
    }
}

void Reader::readMarks(Frame &frame)
{
    const char c = m_cursor.peek();
    if (c == 'n') {
        m_cursor.skipValue();
        frame.node.setMarks(std::nullopt);
        return;
    }
    if (c != '[')
        fail(QStringLiteral("marks"), QStringLiteral("liste attendue"));
    const QByteArrayView text = m_cursor.skipValue();
    if (!frame.kept || !charge(frame, costOf(text))) {
        frame.kept = false;
        checkMarks(text);
        return;
    }
    const QJsonArray array = parsedValue(text, QStringLiteral("marks")).toArray();
    QList<ADFMark> list;
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            list.append(ADFMark::fromJson(array.at(i)));
        } catch (const ADFFormatError &error) {
            throw error.locatedIn(QStringLiteral("marks[%1]").arg(i)).locatedIn(pathOf(m_stack.size()));
        }
    }
    frame.node.setMarks(std::move(list));
}

void Reader::readAttrs(Frame &frame)
{
    const char c = m_cursor.peek();
    if (c == 'n') {
        m_cursor.skipValue();
        frame.node.setAttrs(std::nullopt);
        return;
    }
    if (c != '{')
        fail(QStringLiteral("attrs"), QStringLiteral("objet attendu"));
    const QByteArrayView text = m_cursor.skipValue();
    if (!frame.kept || !charge(frame, costOf(text))) {
        frame.kept = false;
        return;
    }
    try {
        frame.node.setAttrs(
            *JSONValue::fromJson(parsedValue(text, QStringLiteral("attrs")), QStringLiteral("attrs"))
                 .objectValue());
    } catch (const ADFFormatError &error) {
        throw error.locatedIn(pathOf(m_stack.size()));
    }
}

void Reader::readVersion(Frame &frame)
{
    const char c = m_cursor.peek();
    const QByteArrayView text = m_cursor.skipValue();
    if (c == 'n') {
        frame.node.setVersion(std::nullopt);
        return;
    }
    bool isNumber = c == '-' || (c >= '0' && c <= '9');
    const double number = isNumber ? text.toDouble(&isNumber) : 0;
    // ±2^63 bounds the signed 64-bit range.
    if (!isNumber || std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0)
        fail(QStringLiteral("version"), QStringLiteral("entier attendu"));
    frame.node.setVersion(static_cast<qint64>(number));
}

void Reader::readMember(Frame &frame)
{
    QByteArray decoded;
    QByteArrayView name = m_cursor.rawString();
    if (name.contains('\\'))
        name = decoded = decodedName(name);
    m_cursor.peek();
    m_cursor.take();
    if (name == "content") {
        const char c = m_cursor.peek();
        if (c == 'n') {
            m_cursor.skipValue();
            frame.hasContent = false;
            frame.children.clear();
            return;
        }
        if (c != '[')
            fail(QStringLiteral("content"), QStringLiteral("liste attendue"));
        m_cursor.take();
        frame.hasContent = true;
        frame.elements = 0;
        frame.children.clear();
        frame.inContent = true;
    } else if (name == "type") {
        readType(frame);
    } else if (name == "text") {
        readText(frame);
    } else if (name == "marks") {
        readMarks(frame);
    } else if (name == "attrs") {
        readAttrs(frame);
    } else if (name == "version") {
        readVersion(frame);
    } else {
        m_cursor.skipValue();
    }
}

ADFDocumentReader::Read Reader::read()
{
    if (m_cursor.peek() != '{')
        throw ADFFormatError(QString(), QStringLiteral("objet attendu"));
    open(-1);
    while (!m_stack.empty()) {
        Frame &frame = m_stack.back();
        const char c = m_cursor.peek();
        if (frame.inContent) {
            if (c == ',') {
                m_cursor.take();
            } else if (c == ']' || c == '\0') {
                m_cursor.take();
                frame.inContent = false;
            } else if (c == '{') {
                open(frame.elements++);
            } else {
                throw ADFFormatError(QString(), QStringLiteral("objet attendu"))
                    .locatedIn(childPath(frame.elements))
                    .locatedIn(pathOf(m_stack.size()));
            }
            continue;
        }
        if (c == ',')
            m_cursor.take();
        else if (c == '}' || c == '\0')
            close();
        else
            readMember(frame);
    }
    return {m_document.value_or(ADFNode()), m_cut};
}

} // namespace

ADFDocumentReader::Read ADFDocumentReader::read(QByteArrayView json, std::optional<Bounds> bounds,
                                                const std::stop_token &stop)
{
    return Reader(json, bounds, stop).read();
}
