#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The user's accent colour, which the whole interface follows. Its raw text is its identity.
enum class AccentChoice
{
    indigo,
    blue,
    purple,
    pink,
    orange,
    green,
    graphite,
};

QString toRaw(AccentChoice value);
// The case whose raw text is exactly this one (case-sensitive), else none.
std::optional<AccentChoice> accentChoiceFromRaw(QStringView raw);
// The French name shown to the user.
QString label(AccentChoice value);
// Every case, in declaration order.
const QList<AccentChoice> &allAccentChoices();

inline size_t qHash(AccentChoice value, size_t seed = 0)
{
    return qHash(toRaw(value), seed);
}
