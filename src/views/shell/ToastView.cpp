/*
 * Draws one toast and works out its size from its message. The constructor wraps the message once
 * into at most maxLines strings and keeps the width of the widest; sizeHint and paintEvent both
 * read that stored result, so size and drawing agree. Presence is only an opacity here: ToastStack
 * drives it through setPresence and moves the widget itself.
 */
#include "views/shell/ToastView.h"

#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 10;
constexpr int iconSide = 16;
constexpr int iconGap = 6;
// 460 - 2 * 16 - 16 - 6 leaves 406 pixels for a line of text.
constexpr int textWidthLimit = ToastView::maxWidth - 2 * horizontalPadding - iconSide - iconGap;
// Tall enough for one line it is a capsule; a wrapped message keeps the same corners.
constexpr qreal cornerRadius = 18.5;

QFont messageFont()
{
    return Theme::font(13, QFont::Medium);
}

} // namespace

ToastView::ToastView(Toast toast, QWidget *parent)
    : QAbstractButton(parent)
    , m_toast(std::move(toast))
{
    // A toast appearing or being clicked must not take the keyboard from the field in use.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The message is outside text: it is laid out as plain characters, never as markup.
    setAccessibleName(m_toast.message);
    // Must come before the resize: sizeHint reads the lines and the text width set here.
    layOutMessage();
    resize(sizeHint());
}

QColor ToastView::iconColor() const
{
    return m_toast.isError ? QColor(255, 149, 0) : Theme::review();
}

void ToastView::setPresence(double presence)
{
    // Clamped before the comparison, so an animation value past either end, such as 1.04 when
    // already at 1, causes no repaint.
    presence = std::clamp(presence, 0.0, 1.0);
    if (presence == m_presence)
        return;
    m_presence = presence;
    update();
}

void ToastView::layOutMessage()
{
    QString text = m_toast.message;
    // QTextLayout breaks a line at a LineSeparator, not at '\n'. The swap is one character for
    // one, so positions in the layout still index this text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, messageFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidthLimit);
        lines.append(line);
    }
    layout.endLayout();

    const QFontMetricsF metrics(messageFont());
    m_lines.clear();
    qreal widest = 0;
    for (int i = 0; i < std::min<int>(int(lines.size()), maxLines); ++i) {
        const QTextLine &line = lines[i];
        // With five wrapped lines, rows 0 and 1 are shown as they were broken, while row 2 takes
        // all the text from its start onwards, so that elidedText has the overflow to shorten.
        // When that remainder fits in 406 pixels, it is shown whole, without an ellipsis.
        const bool cut = i == maxLines - 1 && lines.size() > maxLines;
        QString shown = cut ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        shown.replace(QChar::LineSeparator, QLatin1Char(' '));
        shown =
            cut ? metrics.elidedText(shown.simplified(), Qt::ElideRight, textWidthLimit) : shown.trimmed();
        m_lines.append(shown);
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    // Rounded up so that a fractional advance is not clipped: 120.3 becomes 121.
    m_textWidth = std::min(int(std::ceil(widest)), textWidthLimit);
}

QSize ToastView::sizeHint() const
{
    const int lineHeight = QFontMetrics(messageFont()).lineSpacing();
    // An empty message may have no lines; it still gets the height of one.
    const int textHeight = std::max<int>(int(m_lines.size()), 1) * lineHeight;
    return {2 * horizontalPadding + iconSide + iconGap + m_textWidth,
            2 * verticalPadding + std::max(textHeight, iconSide)};
}

void ToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first drawing call, so that glass, symbol and text fade together.
    painter.setOpacity(m_presence);
    const QColor text = palette().color(QPalette::WindowText);
    const QRectF bounds(rect());
    // The radius stays just under half the height: a toast 36 pixels tall gets 17.5 rather than
    // 18.5.
    GlassPainter::paint(
        painter, GlassPainter::roundedRect(bounds, std::min(cornerRadius, bounds.height() / 2 - 0.5)),
        palette(), {GlassPainter::Material::floating, GlassPainter::stateOf(isDown(), false), false, false});

    const QFontMetrics metrics(messageFont());
    const int lineHeight = metrics.lineSpacing();
    // The symbol sits beside the first line, the way a label places its icon.
    const QRectF iconRect(horizontalPadding, verticalPadding + (lineHeight - iconSide) / 2.0, iconSide,
                          iconSide);
    Symbols::paint(painter, iconRect, m_toast.symbol, iconColor());

    painter.setFont(messageFont());
    painter.setPen(text);
    const int x = horizontalPadding + iconSide + iconGap;
    int y = verticalPadding;
    if (lineHeight < iconSide)
        y += (iconSide - lineHeight) / 2;
    for (const QString &line : m_lines) {
        painter.drawText(QRect(x, y, m_textWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}
