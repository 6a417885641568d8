#pragma once

#include <QKeySequence>

// The keys of the application's menu commands. The menus take their shortcuts from here, and so does every
// help text or tool tip that names one (written through ShortcutText), so that what the user reads is what
// the menus answer to. Ctrl stands where other desktops use Command, Alt where they use Option.
namespace CommandShortcuts {

inline QKeySequence settings()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}
inline QKeySequence quit()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}
inline QKeySequence newIssue()
{
    return QKeySequence(Qt::CTRL | Qt::Key_N);
}
inline QKeySequence closeWindow()
{
    return QKeySequence(Qt::CTRL | Qt::Key_W);
}
inline QKeySequence palette()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K);
}
inline QKeySequence reload()
{
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}
// The two copies on "." differ only by Shift.
inline QKeySequence copyKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Period);
}
inline QKeySequence copyBranch()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period);
}
inline QKeySequence copyLink()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma);
}
inline QKeySequence openInBrowser()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
}
inline QKeySequence showList()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1);
}
inline QKeySequence showBoard()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2);
}
inline QKeySequence preview()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I);
}
inline QKeySequence sidebar()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
}

} // namespace CommandShortcuts
