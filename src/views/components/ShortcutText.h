#pragma once

#include <QKeySequence>
#include <QString>

// Shortcuts as this desktop writes them ("Ctrl+Maj+."): the menus draw their shortcut column with Qt's
// native text, and every help text and tool tip that names a shortcut goes through here so the two never
// disagree. The French words come from Qt's own translations, installed at start-up.
namespace ShortcutText {

QString of(const QKeySequence &sequence);

// "Actualiser (Ctrl+R)": a help text that names its shortcut.
QString withShortcut(const QString &text, const QKeySequence &sequence);

} // namespace ShortcutText
