#pragma once

#include "models/Issue.h"
#include "store/Command.h"
#include "store/OptionItem.h"

#include <QList>

class AppStore;
class WindowOpener;

// The rows of the palette's root list: an issue to open, the commands of the application on the issues being
// acted on, and the places to go. Each row is built from the store as it is now: the action targets are read
// once, when the rows are built, and a row run later still acts on them.
class PaletteRows
{
public:
    PaletteRows(AppStore &store, WindowOpener &opener);

    // Focuses and inspects the issue.
    OptionItem issueItem(const Issue &issue) const;
    // The shared commands (CommandTable) the palette offers for the action targets read now: six rows
    // without a target, sixteen for one issue, twelve for several.
    QList<OptionItem> actionItems() const;
    // The personal scopes and activity periods, then two rows per project (all its issues, its sprint).
    QList<OptionItem> navigationItems() const;

private:
    // A command's row, acting on the targets it was built with.
    OptionItem commandItem(CommandId id, const QStringList &targets) const;

    AppStore &m_store;
    WindowOpener &m_opener;
};
