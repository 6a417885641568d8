/*
 * Draws a flat button made of a symbol, a title and an optional key cap, in a row from left to
 * right. sizeHint and paintEvent add up the same paddings, gaps and measured widths, so a change
 * to one has to be made in the other, or the content no longer fits the button.
 */
#include "views/issues/SelectionBarButton.h"

#include "views/components/KeyCap.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 5;
constexpr int spacing = 6;
constexpr int symbolSide = 14;

QFont titleFont()
{
    return Theme::font(12, QFont::Medium);
}

int titleWidth(const QString &title)
{
    // Rounded up: a title a fraction of a pixel wider than its room would be clipped.
    return qCeil(QFontMetricsF(titleFont()).horizontalAdvance(title));
}

} // namespace

SelectionBarButton::SelectionBarButton(const QString &symbol, const QString &title, const QString &hint,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_hint(hint)
{
    // Kept out of the button's text, where an "&" would make a keyboard shortcut.
    setAccessibleName(title);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SelectionBarButton::sizeHint() const
{
    // A title 50 wide without a hint gives 20 + 14 + 6 + 50 = 90; a key cap 16 wide adds its gap
    // and makes it 112.
    int width = 2 * horizontalPadding + symbolSide + spacing + titleWidth(m_title);
    int contentHeight = std::max(symbolSide, qCeil(QFontMetricsF(titleFont()).height()));
    if (!m_hint.isEmpty()) {
        const QSize cap = KeyCap::sizeFor(m_hint);
        width += spacing + cap.width();
        contentHeight = std::max(contentHeight, cap.height());
    }
    return {width, contentHeight + 2 * verticalPadding};
}

void SelectionBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the symbol, title and key cap all dim together while the
    // button is pressed.
    if (isDown())
        painter.setOpacity(0.6);
    const QColor text = Theme::text(palette(), TextStyle::primary);
    // Taken from the actual height, which may exceed the hint, so that the content stays centred
    // in a taller button.
    const qreal middle = height() / 2.0;

    qreal x = horizontalPadding;
    Symbols::paint(painter, QRectF(x, middle - symbolSide / 2.0, symbolSide, symbolSide), m_symbol, text);
    x += symbolSide + spacing;

    const int width = titleWidth(m_title);
    painter.setFont(titleFont());
    painter.setPen(text);
    // Without the mnemonic flag, an "&" in the title is drawn as a plain character.
    painter.drawText(QRectF(x, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_title);
    x += width;

    // An empty hint takes neither the cap nor the gap before it, just as in sizeHint.
    if (!m_hint.isEmpty()) {
        x += spacing;
        const QSize cap = KeyCap::sizeFor(m_hint);
        KeyCap::paint(painter, QRectF(QPointF(x, middle - cap.height() / 2.0), QSizeF(cap)), m_hint,
                      palette());
    }
}
