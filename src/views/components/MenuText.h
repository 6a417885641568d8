#pragma once

#include <QString>

// Outside text (a summary, a name, a site) as the title of a menu item or a button: "&" is doubled so it
// shows rather than marking a mnemonic, and tabs and line breaks become spaces, since a tab in a menu item
// starts its shortcut column and an item has one line.
namespace MenuText {

QString plain(QString text);

} // namespace MenuText
