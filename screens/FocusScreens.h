#pragma once

#include "ScreenList.h"

// Where the keyboard is: the ring of each control the keyboard can reach, and the issue detail with the
// keyboard on one of its controls.
QList<Screen> focusScreens();
