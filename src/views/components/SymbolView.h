#pragma once

#include "views/theme/Theme.h"

#include <QString>
#include <QWidget>

// A symbol drawn in a tone (a text style of the palette, the accent, or a fixed colour), filling a square of
// the given side; its colour is read at each paint, so it follows a change of appearance or accent.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString &name, Tone tone, int side, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    void setTone(const Tone &tone);
    // The symbol's own size within the widget, centred; the widget's side by default.
    void setSymbolSide(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    Tone m_tone;
    int m_symbolSide;
};
