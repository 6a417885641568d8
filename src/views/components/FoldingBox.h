#pragma once

#include "views/theme/Motion.h"

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// Holds one widget that slides down from under the box's top edge as the box opens its room in the layout,
// pushing what lies below, and slides back up as it closes, fading on the way. Whether it is open changes at
// once; only the room it takes and the drawing follow the spring. Closed and at rest, the box is hidden.
class FoldingBox : public QWidget
{
    Q_OBJECT

public:
    FoldingBox(QWidget *content, Motion::Spring spring, QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // How far the box is open, 0 to 1.
    qreal openness() const { return m_openness; }
    QWidget *content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    int wholeHeight() const;

    QWidget *m_content;
    Motion::Spring m_spring;
    QVariantAnimation *m_motion;
    QGraphicsOpacityEffect *m_fade;
    bool m_open = false;
    qreal m_openness = 0;
};
