#pragma once

#include "views/theme/Theme.h"

#include <QLabel>

// A plain text in a tone (a text style of the palette, the accent, or a fixed colour), its colour read at
// each paint so that it follows a change of appearance or accent. One line unless word wrap is set; a line
// narrower than its text is elided.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    ToneLabel(const QString &text, Tone tone, const QFont &font, QWidget *parent = nullptr);

    const Tone &tone() const { return m_tone; }
    void setTone(const Tone &tone);
    // Where a line given less room than it needs loses its letters: at its end unless told otherwise.
    void setElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    Qt::TextElideMode m_elide = Qt::ElideRight;
};
