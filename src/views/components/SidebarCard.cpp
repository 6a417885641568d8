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
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_spinner->hide();
}

void SidebarCard::setContent(const Content &content)
{
    if (content == m_content)
        return;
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
    const qreal textHeight = title.height() + lineSpacing + subtitle.height();
    const qreal textWidth =
        std::max(title.horizontalAdvance(m_content.title), subtitle.horizontalAdvance(m_content.subtitle));
    return {int(std::ceil(2 * (outerMargin + horizontalPadding) + symbolSide + spacing + textWidth)),
            int(std::ceil(outerMargin + m_bottomMargin + 2 * verticalPadding +
                          std::max<qreal>(textHeight, symbolSide)))};
}

QSize SidebarCard::minimumSizeHint() const
{
    // The sidebar may be narrower than the texts: they are elided, the height stays.
    return {2 * (outerMargin + horizontalPadding) + symbolSide, sizeHint().height()};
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
    const GlassPainter::State state =
        m_content.busy ? GlassPainter::State::rest : GlassPainter::stateOf(isDown(), underMouse());
    const QPainterPath shape = GlassPainter::roundedRect(card, 12);
    GlassPainter::paint(
        painter, shape, palette(),
        {GlassPainter::Material::control, state, false, FocusRing::shows(*this) && !m_content.busy});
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
    x += symbolSide + spacing;

    const QFontMetricsF title(cardTitleFont());
    const QFontMetricsF subtitle(cardSubtitleFont());
    const qreal room = std::max<qreal>(0, card.right() - horizontalPadding - x);
    const qreal top = middle - (title.height() + lineSpacing + subtitle.height()) / 2;
    painter.setFont(cardTitleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(x, top, room, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(m_content.title, Qt::ElideRight, room));
    painter.setFont(cardSubtitleFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    painter.drawText(QRectF(x, top + title.height() + lineSpacing, room, subtitle.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitle.elidedText(m_content.subtitle, Qt::ElideRight, room));
}
