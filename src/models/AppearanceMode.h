#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Light, dark, or whatever the desktop uses. Its raw text is its identity.
enum class AppearanceMode
{
    system,
    light,
    dark,
};

QString toRaw(AppearanceMode value);
// The case whose raw text is exactly this one (case-sensitive), else none.
std::optional<AppearanceMode> appearanceModeFromRaw(QStringView raw);
// The French name shown to the user.
QString label(AppearanceMode value);
// Every case, in declaration order.
const QList<AppearanceMode> &allAppearanceModes();

inline size_t qHash(AppearanceMode value, size_t seed = 0)
{
    return qHash(toRaw(value), seed);
}
