#pragma once

#include "views/components/Popover.h"

#include <QPointer>
#include <QToolButton>

class AppStore;

// The toolbar's "Affichage" button: a click opens the display options in a panel below it, a second click, a
// click outside the panel or Escape closes them.
class DisplayOptionsButton : public QToolButton
{
    Q_OBJECT

public:
    explicit DisplayOptionsButton(AppStore &store, QWidget *parent = nullptr);

    bool isPresented() const { return m_popover != nullptr; }
    // The open panel, if any.
    Popover *popover() const { return m_popover; }
    void present();
    void dismiss();

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    AppStore &m_store;
    QPointer<Popover> m_popover;
};
