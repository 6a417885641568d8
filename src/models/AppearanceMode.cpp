/*
 * Gives each appearance mode its raw text and its French name, and finds a mode from raw text by
 * comparing toRaw of each listed case. Changing a raw text also changes the hash, which is
 * computed from it.
 */
#include "models/AppearanceMode.h"

QString toRaw(AppearanceMode value)
{
    switch (value) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    // Callers must pass a declared case: any other value is undefined behaviour here.
    Q_UNREACHABLE();
}

std::optional<AppearanceMode> appearanceModeFromRaw(QStringView raw)
{
    for (const AppearanceMode value : allAppearanceModes()) {
        if (toRaw(value) == raw)
            return value;
    }
    // Unknown text gives no mode, leaving the fallback to the caller.
    return std::nullopt;
}

QString label(AppearanceMode value)
{
    switch (value) {
    case AppearanceMode::system:
        return QStringLiteral("Système");
    case AppearanceMode::light:
        return QStringLiteral("Clair");
    case AppearanceMode::dark:
        return QStringLiteral("Sombre");
    }
    Q_UNREACHABLE();
}

const QList<AppearanceMode> &allAppearanceModes()
{
    static const QList<AppearanceMode> all = {AppearanceMode::system, AppearanceMode::light,
                                              AppearanceMode::dark};
    return all;
}
