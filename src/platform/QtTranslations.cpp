/*
 * Loads Qt's French catalogue from Qt's translations folder and registers it application-wide.
 */
#include "platform/QtTranslations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {

bool install(QCoreApplication &app)
{
    // Parented to the application, since installTranslator() takes no ownership and uses it
    // afterwards.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslations
