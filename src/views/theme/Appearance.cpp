#include "views/theme/Appearance.h"

#include "views/theme/AppStyle.h"
#include "views/theme/Theme.h"

#include <QApplication>

namespace {

// The desktop palette is captured under Fusion, so "system" gives back exactly what the application showed
// at start.
AppearancePalettes withFusion()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setStyle(AppStyle::create());
    return AppearancePalettes();
}

} // namespace

Appearance::Appearance(QDBusConnection bus)
    : m_palettes(withFusion())
    , m_portal(std::make_unique<ColorSchemePortal>(std::move(bus)))
{
    QObject::connect(m_portal.get(), &ColorSchemePortal::schemeChanged, m_portal.get(), [this] {
        if (m_mode == AppearanceMode::system)
            apply(m_mode);
    });
}

void Appearance::apply(AppearanceMode mode)
{
    m_mode = mode;
    m_palettes.apply(mode, m_portal->scheme());
    Theme::refreshWindows();
}
