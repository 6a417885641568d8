/*
 * Turns the updater's state into a sidebar card whose height grows from nothing and shrinks back.
 * A state change runs follow, which maps the state through cardFor and starts the reveal when a
 * card arrives or leaves. The animation's values land in m_shown, by which the size methods
 * multiply their heights, so the layout gives and takes room step by step. A click runs act, which
 * calls the updater and leaves the card alone until the next state arrives.
 */
#include "views/update/UpdateBadge.h"

#include "services/update/Updater.h"
#include "views/components/ToolTipText.h"
#include "views/theme/Motion.h"

#include <QVariantAnimation>

#include <cmath>

UpdateBadge::UpdateBadge(Updater &updater, QWidget *parent)
    : SidebarCard(0, parent)
    , m_updater(updater)
    , m_reveal(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("updateBadge"));
    // Hidden before the first follow, which returns early when the starting state has no card.
    hide();
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Values under 0 are cut, since a height can't be negative. Values over 1 pass: 1.05 makes
        // a 60-pixel card 63 pixels tall.
        m_shown = std::max(0.0, value.toDouble());
        updateGeometry();
    });
    connect(m_reveal, &QVariantAnimation::finished, this, [this] {
        if (!m_card)
            hide();
    });
    connect(this, &QAbstractButton::clicked, this, &UpdateBadge::act);
    connect(&m_updater, &Updater::stateChanged, this, &UpdateBadge::follow);
    follow();
}

std::optional<UpdateBadge::Card> UpdateBadge::cardFor(const UpdaterState &state)
{
    if (const auto *available = std::get_if<UpdaterState::Available>(&state.value))
        return Card{
            {QStringLiteral("arrow.down.circle.fill"),
             QStringLiteral("Kestrelux ") + available->release.version + QStringLiteral(" disponible"),
             QStringLiteral("Télécharger"), false, false},
            Action::download,
            {}};
    if (const auto *downloading = std::get_if<UpdaterState::Downloading>(&state.value))
        return Card{
            {{},
             QStringLiteral("Téléchargement de ") + downloading->release.version + QStringLiteral("…"),
             QStringLiteral("Vérification de la signature"),
             false,
             true},
            Action::none,
            {}};
    if (const auto *ready = std::get_if<UpdaterState::Ready>(&state.value))
        return Card{{QStringLiteral("sparkles"),
                     QStringLiteral("Mise à jour ") + ready->release.version + QStringLiteral(" prête"),
                     QStringLiteral("Redémarrer pour installer"), true, false},
                    Action::install,
                    Updater::plainNotes(ready->release.notes).value_or(QString())};
    return std::nullopt;
}

QSize UpdateBadge::sizeHint() const
{
    const QSize whole = SidebarCard::sizeHint();
    return {whole.width(), int(std::lround(whole.height() * m_shown))};
}

int UpdateBadge::heightForWidth(int width) const
{
    return int(std::lround(SidebarCard::heightForWidth(width) * m_shown));
}

QSize UpdateBadge::minimumSizeHint() const
{
    // The minimum shrinks with the hint; an unscaled one would hold the card's full room open
    // while it closes.
    return {SidebarCard::minimumSizeHint().width(), sizeHint().height()};
}

void UpdateBadge::follow()
{
    const std::optional<Card> card = cardFor(m_updater.state());
    if (card == m_card)
        return;
    const bool arriving = card && !m_card;
    const bool leaving = !card && m_card;
    // Stored before the reveal starts, because the finished handler reads m_card to decide whether
    // to hide. A leaving card keeps its last content while it closes.
    m_card = card;
    if (card) {
        setContent(card->content);
        ToolTipText::set(*this, card->toolTip);
    }
    if (!arriving && !leaving)
        return;
    // The card springs open as it arrives and closes as it leaves; it takes no room once gone.
    m_reveal->stop();
    // Starting from the present height lets a reveal turn round midway: a card leaving at 0.4
    // shrinks from 0.4, without a jump.
    m_reveal->setStartValue(m_shown);
    m_reveal->setEndValue(arriving ? 1.0 : 0.0);
    if (arriving)
        show();
    Motion::start(m_reveal, Motion::Spring::updateBadge);
}

void UpdateBadge::act()
{
    // A click can still land on a card that is closing, when m_card is already empty.
    if (!m_card)
        return;
    switch (m_card->action) {
    case Action::download:
        // The download reports only through the updater's state, which it changes before its first wait.
        if (const auto *available = std::get_if<UpdaterState::Available>(&m_updater.state().value))
            m_updater.download(available->release);
        break;
    case Action::install:
        m_updater.installAndRelaunch();
        break;
    case Action::none:
        break;
    }
}
