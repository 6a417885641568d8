#pragma once

#include "views/components/SidebarCard.h"

class WindowOpener;

// The card at the foot of the sidebar in demo mode, "Mode démo" over "Connecter Jira…": pressing anywhere
// on it opens the settings, where a real site can be connected.
class DemoBadge : public SidebarCard
{
    Q_OBJECT

public:
    explicit DemoBadge(WindowOpener &opener, QWidget *parent = nullptr);
};
