#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstddef>
#include <optional>
#include <variant>

struct ADFNode;
struct ADFMark;

// One JSON value, kept as a plain tree so documents can carry attributes the program does not know.
// Every number is a double. A number is always finite: nothing non-finite can be built, so turning a
// value back into JSON never fails.
class JSONValue
{
public:
    enum class Kind
    {
        String,
        Number,
        Bool,
        Array,
        Object,
        Null
    };
    using Array = QList<JSONValue>;
    using Object = QMap<QString, JSONValue>;

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(QString text)
        : m_value(std::in_place_type<QString>, std::move(text))
    {
    }
    // A narrow string literal would otherwise silently become a boolean.
    JSONValue(const char *) = delete;
    // Likewise a floating-point number: fromDouble() refuses the ones JSON cannot hold.
    template<std::floating_point T>
    JSONValue(T) = delete;
    JSONValue(bool flag)
        : m_value(std::in_place_type<bool>, flag)
    {
    }
    template<std::integral T>
    requires(!std::same_as<T, bool>) JSONValue(T number)
        : m_value(std::in_place_type<double>, static_cast<double>(number))
    {
    }
    JSONValue(Array items)
        : m_value(std::in_place_type<Array>, std::move(items))
    {
    }
    JSONValue(Object members)
        : m_value(std::in_place_type<Object>, std::move(members))
    {
    }

    // A number value; nothing for NaN or an infinity, which JSON cannot hold.
    static std::optional<JSONValue> fromDouble(double number);

    // Strict reading of one JSON value; throws ADFFormatError (undefined or non-finite values), whose
    // location starts with the given path.
    static JSONValue fromJson(const QJsonValue &json, const QString &path = QString());
    QJsonValue toJson() const;
    // The compact JSON text of the value, written straight into `out` without building Qt's JSON
    // objects on the way.
    void writeJson(QByteArray &out) const;
    QByteArray toJsonText() const;
    static void writeJson(const Object &members, QByteArray &out);
    // A text as a JSON string, quotes included, in UTF-8.
    static void writeJsonString(QStringView text, QByteArray &out);

    // The JSON form of a document or a mark, as a request body carries it. It cannot fail.
    static JSONValue from(const ADFNode &node);
    static JSONValue from(const ADFMark &mark);

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // The text of a string; a number written as text (integral values without a fractional part,
    // others in their shortest exact form); nothing for the other kinds.
    std::optional<QString> string() const;
    // A string parsed strictly as a base-10 integer, or a number truncated toward zero.
    std::optional<qint64> integer() const;

    std::optional<double> numberValue() const;
    std::optional<bool> boolValue() const;
    const Array *arrayValue() const { return std::get_if<Array>(&m_value); }
    const Object *objectValue() const { return std::get_if<Object>(&m_value); }

    bool operator==(const JSONValue &) const = default;

private:
    JSONValue(double number, std::in_place_t)
        : m_value(std::in_place_type<double>, number)
    {
    }

    // Declared in the order of Kind.
    std::variant<QString, double, bool, Array, Object, std::nullptr_t> m_value{
        std::in_place_type<std::nullptr_t>};
};

size_t qHash(const JSONValue &value, size_t seed = 0);
// The named member of an object that may be absent, as the attributes of nodes and marks are; null when
// either is missing.
const JSONValue *memberOf(const std::optional<JSONValue::Object> &object, const QString &name);
size_t qHash(const JSONValue::Object &members, size_t seed = 0);
