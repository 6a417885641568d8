#pragma once

#include <QIcon>
#include <QImage>
#include <QMarginsF>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

class QPainter;

// The application's drawn glyph: a rounded tile in an indigo-to-violet gradient with a white stack of layers
// on it, a glassy sheen and a soft coloured shadow. Every measure is a fixed fraction of the tile's side, so
// it scales as a whole; the launch screen, the sign-in card, the release notes and the window icon all draw
// it through paint().
//
// As a widget it is the tile plus room for its shadows: place it so that glyphRect() lands where the tile
// belongs.
class AppGlyph : public QWidget
{
    Q_OBJECT

public:
    // The measures of a glyph of the given side, in the same unit.
    struct Geometry
    {
        qreal cornerRadius;
        qreal symbolSize;
        qreal symbolShadowRadius;
        qreal symbolShadowOffset;
        qreal shadowRadius;
        qreal shadowOffset;
    };
    static Geometry geometry(qreal size);
    // The room the outer shadow takes around the tile.
    static QMarginsF shadowMargins(qreal size);
    // Draws the glyph with its tile filling the square (shadows spill outside it).
    static void paint(QPainter &painter, const QRectF &square);
    // The glyph alone on a transparent square of the given side in device pixels, shadow included within.
    static QImage image(int side);
    // The window and desktop icon, drawn at each size when first asked for it.
    static QIcon icon();

    explicit AppGlyph(qreal size, QWidget *parent = nullptr);

    qreal glyphSize() const { return m_size; }
    // Where the tile sits inside the widget.
    QRectF glyphRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    // The painted glyph at the device pixel ratio it was drawn for.
    QPixmap m_cache;
};
