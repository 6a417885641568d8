/*
 * Turns parsed JSON into a value held as one of six kinds (string, number, bool, array, object,
 * null) and turns it back, either into Qt's JSON types or straight into UTF-8 text. Reading
 * recurses through the input and fails as a whole on the first value it cannot hold, with the path
 * to it assembled while the exception climbs. Writing appends to a single byte array handed down
 * through the recursion, so nested values build no intermediate strings. The typed readers, the
 * hash functions and the member lookup work on the same stored value.
 */
#include "services/adf/JSONValue.h"

#include "models/Text.h"
#include "services/adf/ADFFormatError.h"
#include "services/adf/ADFMark.h"
#include "services/adf/ADFNode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <utility>

namespace {

// Doubles at or beyond ±2^63 do not fit a signed 64-bit integer.
constexpr double int64Bound = 9223372036854775808.0;

// Errors are located relative to the value read.
JSONValue readValue(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return JSONValue();
    case QJsonValue::Bool:
        return JSONValue(json.toBool());
    case QJsonValue::Double: {
        // Every number is held as a double, so an integer beyond 2^53 can be rounded here:
        // 9007199254740993 becomes 9007199254740992.
        std::optional<JSONValue> number = JSONValue::fromDouble(json.toDouble());
        if (!number)
            throw ADFFormatError(QString(), QStringLiteral("nombre non fini"));
        return *number;
    }
    case QJsonValue::String:
        return JSONValue(json.toString());
    case QJsonValue::Array: {
        // Recursion here is bounded by the JSON parser, which refuses deeply nested input.
        const QJsonArray array = json.toArray();
        JSONValue::Array items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                items.append(readValue(array.at(i)));
            } catch (const ADFFormatError &error) {
                // Each level adds its own step as the exception passes through, innermost first;
                // an array adds its index in brackets, an object its key.
                throw error.locatedIn(QStringLiteral("[%1]").arg(i));
            }
        }
        return JSONValue(std::move(items));
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        JSONValue::Object members;
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                members.insert(it.key(), readValue(it.value()));
            } catch (const ADFFormatError &error) {
                throw error.locatedIn(it.key());
            }
        }
        return JSONValue(std::move(members));
    }
    case QJsonValue::Undefined:
        break;
    }
    // Reached only for Undefined, which is how Qt reports a missing member or element. An explicit
    // null was already accepted above, so the two are not confused.
    throw ADFFormatError(QString(), QStringLiteral("valeur JSON absente"));
}

} // namespace

std::optional<JSONValue> JSONValue::fromDouble(double number)
{
    // NaN and the infinities have no JSON form. Refusing them here lets the writers and the hash
    // skip that check.
    if (!std::isfinite(number))
        return std::nullopt;
    return JSONValue(number, std::in_place);
}

JSONValue JSONValue::fromJson(const QJsonValue &json, const QString &path)
{
    try {
        return readValue(json);
    } catch (const ADFFormatError &error) {
        // The caller's path goes on last, outside the steps gathered during the recursion, because
        // readValue knows nothing of where its input came from.
        throw error.locatedIn(path);
    }
}

QJsonValue JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::String:
        return std::get<QString>(m_value);
    case Kind::Number:
        return std::get<double>(m_value);
    case Kind::Bool:
        return std::get<bool>(m_value);
    case Kind::Array: {
        QJsonArray array;
        for (const JSONValue &item : std::get<Array>(m_value))
            array.append(item.toJson());
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        const Object &members = std::get<Object>(m_value);
        for (auto it = members.begin(); it != members.end(); ++it)
            object.insert(it.key(), it.value().toJson());
        return object;
    }
    case Kind::Null:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

namespace {

// Appends the escape of a character that a JSON string cannot hold as it is.
void appendEscape(char16_t c, QByteArray &out)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case u'"':
        out.append("\\\"");
        return;
    case u'\\':
        out.append("\\\\");
        return;
    case u'\n':
        out.append("\\n");
        return;
    case u'\r':
        out.append("\\r");
        return;
    case u'\t':
        out.append("\\t");
        return;
    default: {
        const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escape, sizeof escape);
        return;
    }
    }
}

// Appends characters below U+0080 as single bytes, escaped where JSON requires it.
void appendAscii(QStringView ascii, QByteArray &out)
{
    // Start of the stretch not yet written. For a"b, the quote at index 1 flushes "a", its escape
    // is appended and the start moves to 2; the final flush writes "b".
    qsizetype plainStart = 0;
    const auto appendPlain = [&](qsizetype end) {
        const qsizetype size = out.size();
        // Growing once per stretch avoids an append per character. The data pointer must be taken
        // after the resize, which may move the buffer.
        out.resize(size + end - plainStart);
        char *to = out.data() + size;
        for (qsizetype at = plainStart; at < end; ++at)
            *to++ = char(ascii[at].unicode());
    };
    for (qsizetype at = 0; at < ascii.size(); ++at) {
        const char16_t c = ascii[at].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        appendPlain(at);
        appendEscape(c, out);
        plainStart = at + 1;
    }
    appendPlain(ascii.size());
}

} // namespace

void JSONValue::writeJsonString(QStringView text, QByteArray &out)
{
    // Most text is ASCII and goes straight into the output; other stretches (surrogate pairs stay
    // together, since both halves lie above ASCII) are converted as Qt writes UTF-8. No byte of a
    // multi-byte sequence needs escaping.
    out.append('"');
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        const bool ascii = text[at].unicode() < 0x80;
        // The first character always matches its own class, so each stretch holds at least one
        // character and the outer loop advances. "né!" splits into "n", "é" and "!".
        while (end < text.size() && (text[end].unicode() < 0x80) == ascii)
            ++end;
        if (ascii)
            appendAscii(text.sliced(at, end - at), out);
        else
            out.append(text.sliced(at, end - at).toUtf8());
        at = end;
    }
    out.append('"');
}

void JSONValue::writeJson(const Object &members, QByteArray &out)
{
    out.append('{');
    bool first = true;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The exchange yields true only on the first pass, so a comma precedes every member but
        // the first and an empty object gives {}.
        if (!std::exchange(first, false))
            out.append(',');
        writeJsonString(it.key(), out);
        out.append(':');
        it.value().writeJson(out);
    }
    out.append('}');
}

void JSONValue::writeJson(QByteArray &out) const
{
    switch (kind()) {
    case Kind::String:
        writeJsonString(std::get<QString>(m_value), out);
        return;
    case Kind::Number: {
        // Integral values as integers, as a JSON writer does; others in their shortest exact form.
        // Only finite numbers can be built, so this is always valid JSON.
        const double number = std::get<double>(m_value);
        // The bound is tested before the cast, since converting a double outside the 64-bit range
        // is undefined. So 3.0 is written as 3 and -0.0 as 0, while 0.5 and 2^63 take the other
        // branch.
        if (std::trunc(number) == number && std::fabs(number) < int64Bound)
            out.append(QByteArray::number(static_cast<qint64>(number)));
        else
            out.append(QString::number(number, 'g', QLocale::FloatingPointShortest).toLatin1());
        return;
    }
    case Kind::Bool:
        out.append(std::get<bool>(m_value) ? "true" : "false");
        return;
    case Kind::Array: {
        out.append('[');
        bool first = true;
        for (const JSONValue &item : std::get<Array>(m_value)) {
            if (!std::exchange(first, false))
                out.append(',');
            item.writeJson(out);
        }
        out.append(']');
        return;
    }
    case Kind::Object:
        writeJson(std::get<Object>(m_value), out);
        return;
    case Kind::Null:
        break;
    }
    out.append("null");
}

QByteArray JSONValue::toJsonText() const
{
    QByteArray out;
    writeJson(out);
    return out;
}

JSONValue JSONValue::from(const ADFNode &node)
{
    return node.toJSONValue();
}

JSONValue JSONValue::from(const ADFMark &mark)
{
    return mark.toJSONValue();
}

std::optional<QString> JSONValue::string() const
{
    if (const QString *text = std::get_if<QString>(&m_value))
        return *text;
    if (const double *number = std::get_if<double>(&m_value)) {
        if (std::trunc(*number) == *number && std::fabs(*number) < int64Bound)
            return QString::number(static_cast<qint64>(*number));
        // Integral values too large for 64 bits and fractional values: the shortest exact form.
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<qint64> JSONValue::integer() const
{
    if (const QString *text = std::get_if<QString>(&m_value))
        return Text::parseInteger(*text);
    if (const double *number = std::get_if<double>(&m_value)) {
        // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2. A magnitude of 2^63 or
        // more gives nothing instead of a clamped value.
        const double truncated = std::trunc(*number);
        if (std::fabs(truncated) >= int64Bound)
            return std::nullopt;
        return static_cast<qint64>(truncated);
    }
    return std::nullopt;
}

// Unlike string() and integer(), this converts nothing: the text "12" has no number value.
std::optional<double> JSONValue::numberValue() const
{
    if (const double *number = std::get_if<double>(&m_value))
        return *number;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (const bool *flag = std::get_if<bool>(&m_value))
        return *flag;
    return std::nullopt;
}

size_t qHash(const JSONValue &value, size_t seed)
{
    // Mixing in the kind separates values that add nothing else to the seed, such as null, an
    // empty array and an empty object.
    seed = qHashMulti(seed, static_cast<int>(value.kind()));
    switch (value.kind()) {
    case JSONValue::Kind::String:
        return qHash(*value.string(), seed);
    case JSONValue::Kind::Number: {
        // -0.0 equals 0.0, so both must hash alike.
        const double number = *value.numberValue();
        return qHash(number == 0.0 ? 0.0 : number, seed);
    }
    case JSONValue::Kind::Bool:
        return qHash(*value.boolValue(), seed);
    case JSONValue::Kind::Array:
        for (const JSONValue &item : *value.arrayValue())
            seed = qHash(item, seed);
        return seed;
    case JSONValue::Kind::Object:
        return qHash(*value.objectValue(), seed);
    case JSONValue::Kind::Null:
        break;
    }
    return seed;
}

size_t qHash(const JSONValue::Object &members, size_t seed)
{
    // A map iterates in key order, so equal maps hash alike.
    for (auto it = members.begin(); it != members.end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

// The result points into the caller's map and lasts only while that map exists and the entry stays
// in it. It is null when the object is absent or lacks the name; a member holding JSON null still
// gives a pointer, to a value of kind Null.
const JSONValue *memberOf(const std::optional<JSONValue::Object> &object, const QString &name)
{
    if (!object)
        return nullptr;
    const auto it = object->constFind(name);
    return it == object->constEnd() ? nullptr : &*it;
}
