#pragma once

#include "ScreenList.h"

// What the user sees of updates: the sidebar's cards by state, the release notes after an update, and the
// settings tab with a release announced and after a failed check.
QList<Screen> updateScreens();
