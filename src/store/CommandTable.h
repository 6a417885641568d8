#pragma once

#include "store/Command.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class AppStore;

// The one definition of every shared command: its titles, symbol, key, shortcut, what it acts on and, with
// AppStore::run(), what it does. The menu bar, the palette's rows, the context menu, the selection bar, the
// store's key handler and every help text that names a key are made from here.
//
// A place adds only its own layout (which commands, in what order) and the issues it acts on:
//   - the menu runs a command on the action targets of the moment it is chosen; an issue window's menu on
//     that window's issue;
//   - a key does the same, and says to select an issue first where the command asks for it;
//   - the palette's rows act on the targets read when the rows were built, an issue window's palette on
//     that window's issue;
//   - the context menu acts on the keys it was opened for;
//   - the selection bar acts on the action targets of the moment it is clicked.
namespace CommandTable {

// Every command, in the order of the palette's action rows, then the others.
const QList<Command> &all();
const Command &of(CommandId id);
// The command that opens a picker.
CommandId forPicker(PickerKind kind);
// The command run by a key of the issues screen, by the text the key typed (upper or lower case).
std::optional<CommandId> forKey(QStringView typed);

// The title shown now: for most commands their fixed title; the preview, completed-issues and appearance
// commands name the store's current state.
QString title(CommandId id, const AppStore &store);
// Whether the command can run now (a new issue needs a session); a disabled command does nothing. Chosen
// in an issue window (its issue key), a command on issues waits for the store to hold that window's issue,
// as the window shows it.
bool isEnabled(CommandId id, const AppStore &store, const std::optional<QString> &issueWindow = std::nullopt);
// The issues the commands chosen in a window act on: an issue window's own issue, else the action targets
// of the main window.
QStringList targetsIn(const std::optional<QString> &issueWindow, const AppStore &store);
// What the command acts on when run now from the menu or a key of a window (the main window, or the issue
// window of that key): its targets there, the focused issue, or nothing.
QStringList targets(CommandId id, const AppStore &store,
                    const std::optional<QString> &issueWindow = std::nullopt);
// Whether the palette and the context menu offer the command for these issues.
bool isOffered(CommandId id, const QStringList &targets);

} // namespace CommandTable
