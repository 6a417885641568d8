#pragma once

#include "services/update/UpdaterState.h"
#include "views/components/SidebarCard.h"

#include <optional>

class QVariantAnimation;
class Updater;

// The update card at the foot of the sidebar, above the demo card. It follows the updater's state: a newer
// release offers its download, a download shows its progress, a verified release offers to restart and
// install it; every other state shows nothing and takes no room. A click starts the step at once; what
// follows shows only through the updater's state.
class UpdateBadge : public SidebarCard
{
    Q_OBJECT

public:
    enum class Action
    {
        none,
        download,
        install,
    };
    struct Card
    {
        Content content;
        Action action = Action::none;
        // The release notes as plain text; empty for no tool tip.
        QString toolTip;

        bool operator==(const Card &) const = default;
    };

    explicit UpdateBadge(Updater &updater, QWidget *parent = nullptr);

    // What the card shows in a state; none for the states that show nothing.
    static std::optional<Card> cardFor(const UpdaterState &state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void follow();
    void act();

    Updater &m_updater;
    std::optional<Card> m_card;
    // How far the card has come in, 0 (no room) to 1 (its whole height); springs on every change of state.
    QVariantAnimation *m_reveal;
    qreal m_shown = 0;
};
