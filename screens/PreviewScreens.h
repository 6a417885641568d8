#pragma once

#include "ScreenList.h"

// The attachment preview window, one screen per kind of file it shows.
QList<Screen> previewScreens();
