#pragma once

#include "models/AppearanceMode.h"
#include "platform/AppearancePalettes.h"
#include "platform/ColorSchemePortal.h"

#include <QDBusConnection>

#include <memory>

// The application's look: the Fusion style, which draws every control from the application palette, with the
// light or dark palette swapped in. "System" follows the desktop's light or dark preference as its settings
// portal publishes it, also when it changes, and shows the desktop's own palette where no portal answers.
// Made once the application object exists, before any window shows.
class Appearance
{
public:
    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus());

    // Restyles the whole application and repaints every open window.
    void apply(AppearanceMode mode);

    AppearanceMode mode() const { return m_mode; }
    const ColorSchemePortal &portal() const { return *m_portal; }

private:
    AppearancePalettes m_palettes;
    std::unique_ptr<ColorSchemePortal> m_portal;
    AppearanceMode m_mode = AppearanceMode::system;
};
