#pragma once

// The file that marks a folder staged beside the installed application as this program's own: the updater
// writes it, holding the folder's own name, into each folder it stages there, and the swap moves it into the
// copy it swaps out. A start removes a folder of the staging name only when it bears this mark, so that
// nothing of the user's, whatever its name, is ever taken for a leftover. Plain C++: the swap program, which
// runs without Qt, reads it too.
inline constexpr char stagingMarkName[] = ".kestrelux-staged";
