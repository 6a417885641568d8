#pragma once

#include <QPalette>

enum class AppearanceMode;

// The application-wide light and dark looks, applied by swapping the application palette (the Fusion style
// the application runs with draws every control from it). "System" gives back the palette the desktop gave at
// start.
class AppearancePalettes
{
public:
    // Remembers the desktop's own palette; made once the application object exists.
    AppearancePalettes();

    void apply(AppearanceMode mode) const;

    static QPalette light();
    static QPalette dark();

private:
    QPalette m_desktop;
};
