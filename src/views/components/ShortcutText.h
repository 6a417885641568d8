#pragma once

#include <QKeySequence>
#include <QString>

struct Command;

// Shortcuts as this desktop writes them ("Ctrl+Maj+."): the menus draw their shortcut column with Qt's
// native text, and every help text, tool tip and key hint that names a shortcut goes through here so the two
// never disagree. The French words come from Qt's own translations, installed at start-up.
namespace ShortcutText {

QString of(const QKeySequence &sequence);

// "Actualiser (Ctrl+R)": a help text that names its shortcut.
QString withShortcut(const QString &text, const QKeySequence &sequence);

// What runs a shared command, as its key hints show it: its key of the issues screen in upper case ("S"),
// else its shortcut ("Ctrl+R"); empty for a command with neither.
QString hint(const Command &command);
// "Nouveau ticket (C)": a help text that names what runs the command.
QString withHint(const QString &text, const Command &command);

} // namespace ShortcutText
