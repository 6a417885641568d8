#pragma once

class AppStore;
class QMenu;
class WindowOpener;

// The menu of the application's tray icon, made from the store: while a session is ready, the user's open
// issues (the first twelve, each opening its own window), "Nouveau ticket…" and "Actualiser"; always,
// "Ouvrir Kestrelux" and "Quitter".
namespace TrayMenuBuilder {

// How many of the open issues the menu lists.
constexpr int issueLimit = 12;

// Replaces the menu's items. The store and the opener must outlive the menu.
void build(QMenu &menu, AppStore &store, WindowOpener &opener);

} // namespace TrayMenuBuilder
