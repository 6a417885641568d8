#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>

class QPainter;

// The soft shadow below a floating rounded panel (the sign-in card, the command palette): black, blurred,
// dropped a little below the panel. It is blurred once for a panel's size and kept, so painting it again (a
// caret blinking on the panel, say) costs one picture drawn.
class SoftShadow
{
public:
    SoftShadow(qreal cornerRadius, int blurRadius, int offset, qreal opacity);

    // How far the shadow reaches beyond the panel on each side.
    QMargins reach() const;
    // Paints the shadow of a panel at that rectangle, around it only: a translucent panel does not darken
    // over its own shadow.
    void paint(QPainter &painter, const QRect &panel);

private:
    const QImage &picture(const QSize &panel);

    qreal m_cornerRadius;
    int m_blurRadius;
    int m_offset;
    qreal m_opacity;
    QSize m_pictureFor;
    QImage m_picture;
};
