#pragma once

#include "ScreenList.h"

// The issue creation sheet of the demo workspace: empty, filled in, and filled in with a picker open.
QList<Screen> createScreens();
