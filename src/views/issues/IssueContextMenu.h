#pragma once

#include <QStringList>

class AppStore;
class QMenu;
class WindowOpener;

// The menu a secondary click opens on an issue row or a board card. Its field entries change every one of
// the keys at once; the entries that open or copy one issue exist only when there is exactly one key. Which
// keys it acts on is settled by the caller (the store's context keys of the clicked issue): the menu never
// looks at the checked issues itself, and keeps no state.
namespace IssueContextMenu {

// Adds the entries to the menu, reading the options the store offers now; each entry calls one store
// operation, or opens the issue's window through the opener. The menu must not outlive the store or the
// opener.
void populate(QMenu &menu, AppStore &store, const QStringList &keys, WindowOpener &opener);

} // namespace IssueContextMenu
