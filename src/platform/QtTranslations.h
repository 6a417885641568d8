#pragma once

#include <QCoreApplication>

// Kestrelux speaks French whatever the desktop's language, and so must the messages Qt writes itself
// (network, file and keychain failures shown to the user): this installs Qt's French translations.
namespace QtTranslations {

// Gives false when the translations are not installed on this system; Qt's messages then stay in English.
bool install(QCoreApplication &app);

} // namespace QtTranslations
