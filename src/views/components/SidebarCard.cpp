/*
 * Sizes and paints a card whose height depends on its width, since its two texts wrap. New content
 * enters through setContent, which sets the focus policy, cursor and spinner from it and asks for
 * a new layout when a text has changed. heightForWidth and paintEvent both measure through
 * textRoom and textRect, so the height reserved and the lines drawn agree only while both keep
 * using them. The glass, the spinner and the symbol all take their place from cardRect.
 */
#include "views/components/SidebarCard.h"

#include "views/components/BusyIndicator.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

QFont cardTitleFont()
{
    return Theme::font(12, QFont::DemiBold);
}

QFont cardSubtitleFont()
{
    return Theme::font(11);
}

} // namespace

SidebarCard::SidebarCard(int bottomMargin, QWidget *parent)
    : QAbstractButton(parent)
    , m_bottomMargin(bottomMargin)
    , m_spinner(new BusyIndicator(this))
{
    // Repainted as the pointer comes and goes: the glass shades under it.
    setAttribute(Qt::WA_Hover);
    // Its height follows its width, as the texts wrap: a fixed height would hold the card to one line each.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // Matches the default Content, which is not busy; setContent shows the spinner when that
    // changes.
    m_spinner->hide();
}

void SidebarCard::setContent(const Content &content)
{
    if (content == m_content)
        return;
    // Worked out before m_content is overwritten. The symbol, the tint and the busy state don't
    // count: the symbol's column is kept in each case, so they need a repaint but no new layout.
    const bool resized = content.title != m_content.title || content.subtitle != m_content.subtitle;
    m_content = content;
    setAccessibleName(m_content.title + QStringLiteral(" — ") + m_content.subtitle);
    // A busy card is a progress row, not a button: the pointer and the keyboard pass it by.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_content.busy);
    setFocusPolicy(m_content.busy ? Qt::NoFocus : Qt::TabFocus);
    setCursor(m_content.busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_spinner->setVisible(m_content.busy);
    placeSpinner();
    if (resized)
        updateGeometry();
    update();
}

QSize SidebarCard::sizeHint() const
{
    const QFontMetricsF title(cardTitleFont());
    const QFontMetricsF subtitle(cardSubtitleFont());
    const qreal textWidth =
        std::max(title.horizontalAdvance(m_content.title), subtitle.horizontalAdvance(m_content.subtitle));
    // Rounded up so that the longer text still fits on one line at this width: a text 100.4 wide
    // gives 44 + 16 + 10 + 100.4, so 171, and textRoom(171) gives back 101.
    const int width =
        int(std::ceil(2 * (outerMargin + horizontalPadding) + symbolSide + spacing + textWidth));
    return {width, heightForWidth(width)};
}

QSize SidebarCard::minimumSizeHint() const
{
    // The sidebar may be narrower than the texts: they wrap, and the card grows to hold them.
    return {2 * (outerMargin + horizontalPadding) + symbolSide, sizeHint().height()};
}

bool SidebarCard::hasHeightForWidth() const
{
    return true;
}

int SidebarCard::heightForWidth(int width) const
{
    const qreal room = textRoom(width);
    const qreal textHeight = textRect(cardTitleFont(), m_content.title, room).height() + lineSpacing +
                             textRect(cardSubtitleFont(), m_content.subtitle, room).height();
    // The symbol sets the least height when the texts are lower than it. With a bottom margin of
    // 10 and texts 15 and 14 high: 10 + 10 + 16 + (15 + 1 + 14) = 66.
    return int(std::ceil(outerMargin + m_bottomMargin + 2 * verticalPadding +
                         std::max<qreal>(textHeight, symbolSide)));
}

// The inverse of the sum in sizeHint: a width of 240 leaves 240 - 44 - 16 - 10 = 170. At the
// minimum width of 60 the result would be -10, so it is held at 1 to give the wrapping a positive
// width.
qreal SidebarCard::textRoom(int width)
{
    return std::max<qreal>(1, width - 2 * (outerMargin + horizontalPadding) - symbolSide - spacing);
}

QRectF SidebarCard::textRect(const QFont &font, const QString &text, qreal room)
{
    // Wrapped at words, so that the whole text shows however narrow the sidebar is.
    const QRectF bounds =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, room, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text);
    // The full room is returned as the width, not the measured one, so that the text is drawn with
    // the same wrapping. An empty text still counts for one line of its font.
    return {0, 0, room, std::max(bounds.height(), QFontMetricsF(font).height())};
}

QRectF SidebarCard::cardRect() const
{
    return QRectF(rect()).adjusted(outerMargin, outerMargin, -outerMargin, -m_bottomMargin);
}

void SidebarCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

// Centres the spinner in the symbol's column and on the card's middle. It depends on the widget's
// size, so resizeEvent calls it as well as setContent.
void SidebarCard::placeSpinner()
{
    const QRectF card = cardRect();
    const QSize side = m_spinner->sizeHint();
    m_spinner->setGeometry(int(card.left() + horizontalPadding + (symbolSide - side.width()) / 2.0),
                           int(std::round(card.center().y() - side.height() / 2.0)), side.width(),
                           side.height());
}

void SidebarCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // A busy card stays at rest whatever the pointer does, and its focus ring is held back below
    // for the same reason.
    const GlassPainter::State state =
        m_content.busy ? GlassPainter::State::rest : GlassPainter::stateOf(isDown(), underMouse());
    const QPainterPath shape = GlassPainter::roundedRect(card, 12);
    GlassPainter::paint(
        painter, shape, palette(),
        {GlassPainter::Material::control, state, false, FocusRing::shows(*this) && !m_content.busy});
    // Laid over the glass but before the symbol and the texts, which keep their own colours.
    if (m_content.tinted) {
        QColor tint = Theme::accent();
        tint.setAlphaF(0.25f);
        painter.fillPath(shape, tint);
    }

    const qreal middle = card.center().y();
    qreal x = card.left() + horizontalPadding;
    if (!m_content.busy && !m_content.symbol.isEmpty())
        Symbols::paint(painter, QRectF(x, middle - symbolSide / 2.0, symbolSide, symbolSide),
                       m_content.symbol, Theme::accent());
    // Moved on even when no symbol was painted, so the texts stay in place when the spinner takes
    // over.
    x += symbolSide + spacing;

    const qreal room = textRoom(width());
    const QRectF title = textRect(cardTitleFont(), m_content.title, room);
    const QRectF subtitle = textRect(cardSubtitleFont(), m_content.subtitle, room);
    // Both texts are centred as one block. In a widget 66 high with a bottom margin of 10, the
    // card runs from 10 to 56 and its middle is 33; texts of 15 and 14 then start at 33 - 15 = 18,
    // and the subtitle at 18 + 15 + 1 = 34.
    const qreal top = middle - (title.height() + lineSpacing + subtitle.height()) / 2;
    constexpr int wrapped = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    painter.setFont(cardTitleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title.translated(x, top), wrapped, m_content.title);
    painter.setFont(cardSubtitleFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    painter.drawText(subtitle.translated(x, top + title.height() + lineSpacing), wrapped, m_content.subtitle);
}
