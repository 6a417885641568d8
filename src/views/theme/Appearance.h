#pragma once

#include "platform/AppearancePalettes.h"

enum class AppearanceMode;

// The application's look: the Fusion style, which draws every control from the application palette, with the
// light or dark palette swapped in, or the desktop's own palette for "system". Made once the application
// object exists, before any window shows.
class Appearance
{
public:
    Appearance();

    // Restyles the whole application and repaints every open window.
    void apply(AppearanceMode mode) const;

private:
    AppearancePalettes m_palettes;
};
