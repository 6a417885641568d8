/*
 * Replaces the label's own painting so that the tone is looked up each time, while the layout
 * still relies on QLabel. Only the text is drawn here: a picture set on the label would not show.
 */
#include "views/components/ToneLabel.h"

#include <QPainter>

ToneLabel::ToneLabel(const QString &text, Tone tone, const QFont &font, QWidget *parent)
    : QLabel(text, parent)
    , m_tone(std::move(tone))
{
    // The text is drawn literally below, so QLabel must measure it that way too and not as markup.
    setTextFormat(Qt::PlainText);
    setFont(font);
}

void ToneLabel::setTone(const Tone &tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void ToneLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

void ToneLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_tone.in(palette()));
    // Wrapped text is never elided; lines beyond the rectangle are clipped.
    if (wordWrap()) {
        painter.drawText(contentsRect(), int(alignment()) | Qt::TextWordWrap, text());
        return;
    }
    // A line given less room than it needs ends in an ellipsis rather than being cut mid-letter.
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), m_elide, contentsRect().width()));
}
