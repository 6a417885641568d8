/*
 * Turns a text mark from parsed JSON into its type and optional attributes, and back into a Qt
 * JSON value, a JSONValue or compact text. Each output leaves out "attrs" when the optional is
 * unset, so absent attributes stay distinct from an empty object.
 */
#include "services/adf/ADFMark.h"

#include "services/adf/ADFFormatError.h"

#include <QJsonObject>

namespace {

// With an empty path the key stands alone; otherwise "marks[0]" and "attrs" give "marks[0].attrs".
QString memberPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

} // namespace

ADFMark ADFMark::fromJson(const QJsonValue &json, const QString &path)
{
    if (!json.isObject())
        throw ADFFormatError(path, QStringLiteral("objet attendu"));
    const QJsonObject object = json.toObject();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        throw ADFFormatError(memberPath(path, QStringLiteral("type")), QStringLiteral("texte attendu"));
    ADFMark mark;
    mark.type = type.toString();
    const QJsonValue attrs = object.value(QLatin1String("attrs"));
    // Missing and null both leave the optional unset, whereas {} sets it to an empty object.
    if (!attrs.isUndefined() && !attrs.isNull()) {
        if (!attrs.isObject())
            throw ADFFormatError(memberPath(path, QStringLiteral("attrs")), QStringLiteral("objet attendu"));
        // The isObject check above must come first, since the pointer from objectValue is
        // dereferenced untested.
        mark.attrs = *JSONValue::fromJson(attrs, memberPath(path, QStringLiteral("attrs"))).objectValue();
    }
    return mark;
}

QJsonValue ADFMark::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("type"), type);
    if (attrs)
        object.insert(QLatin1String("attrs"), JSONValue(*attrs).toJson());
    return object;
}

JSONValue ADFMark::toJSONValue() const
{
    JSONValue::Object members;
    members.insert(QStringLiteral("type"), JSONValue(type));
    if (attrs)
        members.insert(QStringLiteral("attrs"), JSONValue(*attrs));
    return JSONValue(std::move(members));
}

void ADFMark::writeJson(QByteArray &out) const
{
    // The braces, the comma and the key names are written by hand, so a new member needs its own
    // separator here.
    out.append("{\"type\":");
    JSONValue::writeJsonString(type, out);
    if (attrs) {
        out.append(",\"attrs\":");
        JSONValue::writeJson(*attrs, out);
    }
    out.append('}');
}

std::optional<QString> ADFMark::attributeText(const QString &name) const
{
    const JSONValue *const value = memberOf(attrs, name);
    if (!value)
        return std::nullopt;
    return value->string();
}

size_t qHash(const ADFMark &mark, size_t seed)
{
    // Mixing in has_value tells unset attributes from empty ones, as operator== does.
    seed = qHashMulti(seed, mark.type, mark.attrs.has_value());
    return mark.attrs ? qHash(*mark.attrs, seed) : seed;
}
