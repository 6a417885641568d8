#pragma once

// The icon theme the desktop's file-type icons come from.
namespace IconTheme {

// Where the desktop names no icon theme of its own (no desktop environment, or only the bare "hicolor"
// theme, which has no file-type icons), uses the Adwaita theme when it is installed. Call once, after the
// application object exists.
void useInstalledThemeWhenNoneIsSet();

} // namespace IconTheme
