#pragma once

#include <QKeySequence>

// The keys of the menu bar's own entries, which no other place offers (the shared commands carry theirs in
// CommandTable). Ctrl stands where other desktops use Command, Alt where they use Option.
namespace CommandShortcuts {

inline QKeySequence quit()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}
inline QKeySequence closeWindow()
{
    return QKeySequence(Qt::CTRL | Qt::Key_W);
}
inline QKeySequence sidebar()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
}
// The desktop's find key: to the issues' filter field.
inline QKeySequence filter()
{
    return QKeySequence(Qt::CTRL | Qt::Key_F);
}

} // namespace CommandShortcuts
