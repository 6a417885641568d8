#pragma once

#include "ScreenList.h"

// The issue detail: in the main window's inspector, in its own window, and the main window at its least
// size with the inspector open.
QList<Screen> detailScreens();
