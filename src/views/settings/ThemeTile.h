#pragma once

#include "models/AppearanceMode.h"

#include <QAbstractButton>

// The selectable miniature of an appearance: a small light window, a dark one, or for the system's
// appearance the left half of the light beside the right half of the dark, with the mode's name below.
class ThemeTile : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeTile(AppearanceMode mode, QWidget *parent = nullptr);

    AppearanceMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The miniature window of the light or dark variant, 92 × 60, drawn at the painter's origin.
    static void paintPreview(QPainter &painter, bool dark);

    static constexpr QSize previewSize{92, 60};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppearanceMode m_mode;
    bool m_selected = false;
};
