#pragma once

#include "platform/ColorSchemePortal.h"

#include <QPalette>

#include <optional>

enum class AppearanceMode;

// The application-wide light and dark looks, applied by swapping the application palette (the Fusion style
// the application runs with draws every control from it). "System" gives back the palette the desktop gave at
// start, or the light or dark look when the desktop says which it prefers.
class AppearancePalettes
{
public:
    // Remembers the desktop's own palette; made once the application object exists.
    AppearancePalettes();

    // `desktop` is the desktop's own preference, none where no portal answered.
    void apply(AppearanceMode mode, std::optional<ColorSchemePortal::Scheme> desktop = std::nullopt) const;
    // The palette a mode shows.
    QPalette paletteFor(AppearanceMode mode, std::optional<ColorSchemePortal::Scheme> desktop) const;

    static QPalette light();
    static QPalette dark();

private:
    QPalette m_desktop;
};
