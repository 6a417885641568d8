#include "views/components/ToneLabel.h"

#include <QPainter>

ToneLabel::ToneLabel(const QString &text, TextStyle style, const QFont &font, QWidget *parent)
    : QLabel(text, parent)
    , m_style(style)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
}

void ToneLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Theme::text(palette(), m_style));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}
