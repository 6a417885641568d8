#pragma once

#include "models/PriorityLevel.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <optional>

// A priority drawn as an orange "!" badge (urgent), as one to three strong bars out of three (high, medium,
// low), or as three dashes (none).
class PriorityIcon : public QWidget
{
    Q_OBJECT

public:
    explicit PriorityIcon(PriorityLevel level, int size = 14, QWidget *parent = nullptr);

    void setLevel(PriorityLevel level);
    PriorityLevel level() const { return m_level; }
    // A colour for the bars and dashes in place of their own.
    void setTint(std::optional<QColor> tint);
    QSize sizeHint() const override;

    // Draws the glyph in the square of the rectangle's smaller side, centred in it. Bars and dashes take the
    // tint when there is one, else the palette's text colour (bars) or the neutral grey (dashes); the urgent
    // badge ignores it.
    static void paint(QPainter &painter, const QRectF &rect, PriorityLevel level,
                      const std::optional<QColor> &tint = std::nullopt);
    // What the glyph says, in French ("Urgente" … "Aucune priorité").
    static QString label(PriorityLevel level);
    // The picture for a menu item, in grey, rendered once per level.
    static QIcon menuImage(PriorityLevel level);
    static QString menuImageKey(PriorityLevel level);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    PriorityLevel m_level;
    int m_size;
    std::optional<QColor> m_tint;
};
