#pragma once

#include "ScreenList.h"

// The settings window on each tab, in the demo and signed out, with two accents.
QList<Screen> settingsScreens();
