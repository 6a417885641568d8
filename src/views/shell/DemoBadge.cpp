/*
 * Fills the card with fixed content and wires its click to `opener`, captured by reference, which
 * must outlive the badge.
 */
#include "views/shell/DemoBadge.h"

#include "views/WindowOpener.h"

DemoBadge::DemoBadge(WindowOpener &opener, QWidget *parent)
    : SidebarCard(10, parent)
{
    setObjectName(QStringLiteral("demoBadge"));
    setContent({QStringLiteral("sparkles"), QStringLiteral("Mode démo"), QStringLiteral("Connecter Jira…")});
    connect(this, &QAbstractButton::clicked, this, [&opener] { opener.openSettings(); });
}
