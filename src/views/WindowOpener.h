#pragma once

#include "store/Command.h"

#include <QString>

#include <optional>

// Opens the application's windows on behalf of a view: the application's window manager in the program,
// a recording fake in tests. Views never make top-level windows themselves.
class WindowOpener
{
public:
    virtual ~WindowOpener() = default;

    // The issue's own window, raised when it is already open; an empty key opens nothing.
    virtual void openIssueWindow(const QString &key) = 0;
    // Brings the main window forward, making it again when it was closed.
    virtual void showMainWindow() = 0;
    // The settings window on the named tab; with none, on the tab shown last ("account" the first time).
    virtual void openSettings(const QString &tab = {}) = 0;

    // The windows of a shared command (AppStore::run()) chosen in the main window, or in the issue window of
    // that key: those it opens, through this opener, which must outlive them.
    CommandWindows forCommands(std::optional<QString> issueWindow = std::nullopt)
    {
        return {[this](const QString &key) { openIssueWindow(key); }, [this] { openSettings(); },
                std::move(issueWindow)};
    }
};
