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

Appearance::Appearance()
    : m_palettes(withFusion())
{
}

void Appearance::apply(AppearanceMode mode) const
{
    m_palettes.apply(mode);
    Theme::refreshWindows();
}
