#pragma once

#include "views/components/SoftShadow.h"

#include <QWidget>

// The sign-in screen's card: a translucent rounded panel with a soft shadow below it. The widget is larger
// than the panel by the shadow's reach; content() is the panel's inside, padded.
class GlassCard : public QWidget
{
    Q_OBJECT

public:
    GlassCard(int panelWidth, int padding, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // The panel within the widget.
    QRect panelRect() const;

    // As tall as the content needs at the card's fixed width: wrapped texts get every line they need.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    SoftShadow m_shadow;
};
