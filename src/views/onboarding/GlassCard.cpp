/*
 * Paints a translucent rounded panel inside a widget enlarged by the shadow's reach, the
 * constructor's margins and panelRect() both deriving from that reach so that content and panel
 * stay aligned.
 */
#include "views/onboarding/GlassCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 32;

} // namespace

GlassCard::GlassCard(int panelWidth, int padding, QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_shadow(cornerRadius, 40, 20, 0.2)
{
    m_content->setObjectName(QStringLiteral("cardContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_shadow.reach() + QMargins(padding, padding, padding, padding));
    layout->addWidget(m_content);
    // The fixed width also becomes minimumWidth(), which sizeHint() relies on to compute the
    // height.
    setFixedWidth(panelWidth + m_shadow.reach().left() + m_shadow.reach().right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRect GlassCard::panelRect() const
{
    return rect().marginsRemoved(m_shadow.reach());
}

QSize GlassCard::sizeHint() const
{
    // The total height includes the layout's margins, hence the shadow's room and the padding.
    return QSize(minimumWidth(), layout()->totalHeightForWidth(minimumWidth()));
}

QSize GlassCard::minimumSizeHint() const
{
    return sizeHint();
}

void GlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, panelRect());
    QPainterPath panel;
    // The half-pixel inset centres the 1-pixel edge on pixel centres, so it stays inside
    // panelRect().
    panel.addRoundedRect(QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    // A frosted panel of the window's own colour, so that the card follows the light or dark look.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.82f);
    painter.fillPath(panel, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.10f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(panel);
}
