/*
 * Toggles a popover anchored to the button, with the pointer to it as the only record of whether
 * it is open. Closing runs through the popover's closed signal, whose handler drops the pointer
 * and announces the change.
 */
#include "views/issues/DisplayOptionsButton.h"

#include "views/components/Popover.h"
#include "views/issues/DisplayOptionsView.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

DisplayOptionsButton::DisplayOptionsButton(AppStore &store, QWidget *parent)
    : QToolButton(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("displayOptionsButton"));
    setText(QStringLiteral("Affichage"));
    setToolTip(QStringLiteral("Options d'affichage"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::TabFocus);
    setIcon(Symbols::icon(QStringLiteral("slider.horizontal.3"), TextStyle::primary, 16));
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_popover)
            dismiss();
        else
            present();
    });
}

void DisplayOptionsButton::present()
{
    if (m_popover)
        return;
    m_popover = new Popover(this, new DisplayOptionsView(m_store), DisplayOptionsView::width);
    connect(m_popover, &Popover::closed, this, [this] {
        // A second closed signal finds the pointer already cleared and announces nothing.
        if (!m_popover)
            return;
        // Deletion waits because the popover is still emitting. The pointer is cleared by hand so
        // that isPresented() is already false for the listeners.
        m_popover->deleteLater();
        m_popover = nullptr;
        Q_EMIT presentedChanged(false);
    });
    m_popover->open();
    Q_EMIT presentedChanged(true);
}

void DisplayOptionsButton::dismiss()
{
    if (m_popover)
        m_popover->close();
}
