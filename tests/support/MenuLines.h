#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// Menus read as text in tests.
namespace MenuLines {

// The menu as lines: "---" for a divider, "(…)" around an item that cannot be chosen.
inline QStringList describe(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            lines.append(QStringLiteral("---"));
        else if (!action->isEnabled())
            lines.append(QStringLiteral("(") + action->text() + QStringLiteral(")"));
        else
            lines.append(action->text());
    }
    return lines;
}

// The item with exactly that text, or null.
inline QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace MenuLines
