#pragma once

#include "views/theme/Theme.h"

#include <QLabel>

// A one-line plain text in one of the theme's text styles, its colour read from the palette at each paint so
// that it follows the appearance.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    ToneLabel(const QString &text, TextStyle style, const QFont &font, QWidget *parent = nullptr);

    TextStyle style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextStyle m_style;
};
