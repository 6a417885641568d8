/*
 * Carries out a command for a given surface and set of target keys, using the command table to
 * learn whether it needs targets. The shorter run looks the targets up in that table and passes
 * them to the longer one, which checks them before dispatching to the store's other methods. The
 * result says whether the command was taken, not whether it changed something.
 */
#include "store/AppStore.h"

#include "store/CommandTable.h"

namespace {

const QString noTargetMessage = QStringLiteral("Sélectionne d'abord un ticket");
const QString noTargetSymbol = QStringLiteral("hand.point.up.left");

} // namespace

bool AppStore::run(CommandId id, CommandSurface surface, const QStringList &targets,
                   const CommandWindows &windows)
{
    const Command &command = CommandTable::of(id);
    // The cases below that call targets.first() rely on this check, so their table entries must
    // declare a target kind other than none. False is returned only here, for a surface that shows
    // no toast; where the toast is shown, the command counts as handled.
    if (command.targets != Command::Targets::none && targets.isEmpty()) {
        if (!command.toastsWithoutTarget.testFlag(surface))
            return false;
        toast(noTargetMessage, noTargetSymbol, false);
        return true;
    }

    switch (id) {
    case CommandId::newIssue:
        newIssue();
        break;
    case CommandId::palette:
        togglePalette(windows.issueWindow);
        break;
    case CommandId::reload:
        // The reload is spawned, not awaited, so run returns without waiting for it to finish.
        spawn(reload());
        break;
    case CommandId::changeStatus:
    case CommandId::changePriority:
    case CommandId::assignTo:
    case CommandId::labels:
        // These four commands share one path and differ by the picker in their table entry, which
        // must be set because it is dereferenced unchecked.
        setPalette(PaletteMode::picker(*command.picker, targets, windows.issueWindow));
        break;
    case CommandId::assignToMe:
        // Before the signed-in user is known, assigning "me" would unassign the issues instead.
        if (m_me)
            assign(m_me, targets);
        break;
    case CommandId::copyKeys:
        copyKeys(targets);
        break;
    case CommandId::copyBranch:
        copyBranch(targets.first());
        break;
    case CommandId::copyLink:
        copyLink(targets.first());
        break;
    case CommandId::openInBrowser:
        openInBrowser(targets.first());
        break;
    case CommandId::openInWindow:
        // The window callbacks may be empty; the command then does nothing and still returns true.
        if (windows.openIssue)
            windows.openIssue(targets.first());
        break;
    case CommandId::showList:
        setLayout(LayoutMode::list);
        break;
    case CommandId::showBoard:
        setLayout(LayoutMode::board);
        break;
    case CommandId::toggleCompleted:
        setShowCompleted(!m_showCompleted);
        break;
    case CommandId::cycleAppearance:
        cycleAppearance();
        break;
    case CommandId::togglePreview:
        togglePeek();
        break;
    case CommandId::settings:
        if (windows.openSettings)
            windows.openSettings();
        break;
    case CommandId::toggleCheck:
        toggleCheck(targets.first());
        break;
    }
    return true;
}

bool AppStore::run(CommandId id, CommandSurface surface, const CommandWindows &windows)
{
    return run(id, surface, CommandTable::targets(id, *this, windows.issueWindow), windows);
}

void AppStore::togglePalette(const std::optional<QString> &issueWindow)
{
    // One palette at a time: asked for in another window, it moves there.
    if (m_palette && m_palette->issueWindow == issueWindow)
        setPalette(std::nullopt);
    else
        setPalette(PaletteMode::root(issueWindow));
}
