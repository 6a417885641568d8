#pragma once

#include "models/Issue.h"
#include "store/Command.h"
#include "store/OptionItem.h"

#include <QList>

#include <functional>
#include <optional>

class AppStore;
class WindowOpener;

// The rows of the palette's root list: an issue to open, the commands of the application on the issues being
// acted on, and the places to go. Each row is built from the store as it is now: the action targets are read
// once, when the rows are built, and a row run later still acts on them.
//
// In an issue window the commands act on that window's issue, and a picker they open shows in that window;
// an issue or a place chosen there shows in the main window, which comes forward.
class PaletteRows
{
public:
    // issueWindow: the key of the issue window the palette shows in; none for the main window.
    PaletteRows(AppStore &store, WindowOpener &opener, std::optional<QString> issueWindow = std::nullopt);

    // Focuses and inspects the issue.
    OptionItem issueItem(const Issue &issue) const;
    // The shared commands (CommandTable) the palette offers for the targets of its window read now: six
    // rows without a target, sixteen for one issue, twelve for several.
    QList<OptionItem> actionItems() const;
    // The personal scopes and activity periods, then two rows per project (all its issues, its sprint).
    QList<OptionItem> navigationItems() const;

private:
    // A command's row, acting on the targets it was built with.
    OptionItem commandItem(CommandId id, const QStringList &targets) const;

    // What an issue or place row does after its own change: bring the main window forward, where that
    // change shows, when the palette is in an issue window.
    std::function<void()> revealMain() const;

    AppStore &m_store;
    WindowOpener &m_opener;
    std::optional<QString> m_issueWindow;
};
