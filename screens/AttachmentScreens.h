#pragma once

#include "ScreenList.h"

// The attachments: the grid with files being uploaded, a description showing its pictures inline,
// and a comment with the strip of the files it refers to.
QList<Screen> attachmentScreens();
