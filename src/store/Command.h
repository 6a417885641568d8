#pragma once

#include "store/PickerKind.h"

#include <QFlags>
#include <QHashFunctions>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>

// The commands of the application that more than one place offers: the menu bar, the palette's rows, an
// issue's context menu, the selection bar and the keys of the issues screen. Each is defined once, in
// CommandTable; every place that shows or runs one reads it there and runs it through AppStore::run().
enum class CommandId
{
    newIssue,
    palette,
    reload,
    changeStatus,
    changePriority,
    assignTo,
    assignToMe,
    labels,
    copyKeys,
    copyBranch,
    copyLink,
    openInBrowser,
    openInWindow,
    showList,
    showBoard,
    toggleCompleted,
    cycleAppearance,
    togglePreview,
    settings,
    toggleCheck,
};

inline size_t qHash(CommandId id, size_t seed = 0)
{
    return qHash(static_cast<int>(id), seed);
}

// The places a command is run from. Some give a command a rule of their own, which the command carries as
// data (see Command::toastsWithoutTarget).
enum class CommandSurface
{
    menu = 0x1,
    key = 0x2,
    palette = 0x4,
    contextMenu = 0x8,
    selectionBar = 0x10,
};
Q_DECLARE_FLAGS(CommandSurfaces, CommandSurface)
Q_DECLARE_OPERATORS_FOR_FLAGS(CommandSurfaces)

// One command as every place shows it. The texts are the user's; which issues it acts on is settled by the
// place that runs it (the action targets, the keys a context menu was opened for, the rows a palette was
// built with).
struct Command
{
    // What the command acts on.
    enum class Targets
    {
        // Nothing: the application as a whole.
        none,
        // The issues given, one or several; the palette and the context menu offer it only then.
        some,
        // One issue: the palette and the context menu offer it only for exactly one; the menu acts on the
        // first target.
        one,
        // The focused issue alone, not the action targets.
        focused,
    };

    CommandId id = CommandId::newIssue;
    // The title of the menu entry and of the palette row. A few commands name the current state instead:
    // CommandTable::title() says what they read now.
    QString title;
    // The menu's own title where it differs (an entry that opens a window ends with "…"); else the title.
    QString menuTitle;
    // The shorter title of the selection bar's button and of the context menu's submenu; empty where none.
    QString shortTitle;
    // The system symbol drawn beside the title; empty for none.
    QString symbol;
    // The symbol where the command stands for several issues at once (the selection bar, a context menu on
    // several issues); empty where it is the same.
    QString manySymbol;
    // The context menu's title for several issues, "%1" standing for their number; empty where none.
    QString manyTitle;
    // The key of the issues screen that runs it, as the key types it ("s", "1"); empty for none. Hints show
    // it upper-cased.
    QString key;
    // The menu shortcut, or for a command without a menu entry the keys that run it; empty for none.
    QKeySequence shortcut;
    Targets targets = Targets::none;
    // The places where running it without a target says "Sélectionne d'abord un ticket"; elsewhere it ends
    // without a word.
    CommandSurfaces toastsWithoutTarget;
    // The palette row's identity; empty for a command the palette does not list.
    QString paletteId;
    // The palette stays open after its row has run (the row switches it to a picker).
    bool keepsPaletteOpen = false;
    // The picker it opens, for the four picker commands.
    std::optional<PickerKind> picker;

    bool operator==(const Command &) const = default;
};

// The windows of a command: those it may open, which the store has none of (an issue's own window, the
// settings), and the one it was chosen in.
struct CommandWindows
{
    std::function<void(const QString &key)> openIssue;
    std::function<void()> openSettings;
    // The issue window the command was chosen in, by its issue key; none for the main window. The palette,
    // and a picker, opens over that window.
    std::optional<QString> issueWindow;
};
