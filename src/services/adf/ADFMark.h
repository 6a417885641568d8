#pragma once

#include "services/adf/JSONValue.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One inline formatting of a text run ("strong", "link" with its "href", …).
struct ADFMark
{
    QString type;
    std::optional<JSONValue::Object> attrs;

    // Strict reading: "type" must be a string; "attrs", when present and not null, an object.
    // Other members are ignored. Throws ADFFormatError; the path prefixes the error's location.
    static ADFMark fromJson(const QJsonValue &json, const QString &path = QString());
    // Writes "type" and, only when present, "attrs".
    QJsonValue toJson() const;
    JSONValue toJSONValue() const;
    // Appends the compact JSON text of the mark.
    void writeJson(QByteArray &out) const;

    // The attribute as text (a string, or a number written as text); nothing otherwise.
    std::optional<QString> attributeText(const QString &name) const;

    bool operator==(const ADFMark &) const = default;
};

Q_DECLARE_TYPEINFO(ADFMark, Q_RELOCATABLE_TYPE);

size_t qHash(const ADFMark &mark, size_t seed = 0);
