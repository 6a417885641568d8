/*
 * Shows who can read a comment as a tinted capsule with a symbol and a short text. lookFor turns
 * the comment into a look or none, setComment keeps that look and hides the widget when there is
 * none, and the size and paint methods read only the kept look. sizeHint and paintEvent compute
 * the symbol's side and the insets in the same way and have to stay in step, or the text is elided
 * in a tag of full size.
 */
#include "views/detail/VisibilityTag.h"

#include "views/components/GlassPainter.h"
#include "views/components/ToolTipText.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int tagInsetX = 7;
constexpr int tagInsetY = 3;
constexpr int tagSymbolGap = 4;

QFont visibilityTagFont()
{
    return Theme::font(10.5, QFont::DemiBold);
}

} // namespace

// The order of the tests matters: a comment that is both internal and restricted reads as
// internal, and in a service desk neither kind may reach the last test, which announces it as
// visible to the customer.
std::optional<VisibilityTag::Look> VisibilityTag::lookFor(const Comment &comment, bool serviceDesk)
{
    if (comment.isInternal)
        return Look{QStringLiteral("Note interne"), QStringLiteral("lock.fill"), Colour::internalNote,
                    QStringLiteral("Visible uniquement par l'équipe, jamais par le client")};
    if (comment.restrictedTo)
        return Look{QStringLiteral("Restreint · ") + *comment.restrictedTo, QStringLiteral("lock.fill"),
                    Colour::internalNote,
                    QStringLiteral("Visible uniquement par « ") + *comment.restrictedTo +
                        QStringLiteral(" »")};
    if (serviceDesk)
        return Look{QStringLiteral("Visible par le client"), QStringLiteral("person.wave.2.fill"),
                    Colour::accent, QStringLiteral("Réponse partagée avec le demandeur")};
    return std::nullopt;
}

VisibilityTag::VisibilityTag(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("visibilityTag"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void VisibilityTag::setComment(const Comment &comment, bool serviceDesk)
{
    std::optional<Look> look = lookFor(comment, serviceDesk);
    // An equal look is not enough to stop here: the widget's hidden state must also agree with
    // having a look or not, otherwise setVisible below still has work to do.
    if (look == m_look && !isHidden() == look.has_value())
        return;
    m_look = std::move(look);
    // A group's name is the tracker's text: shown as written, never as markup.
    ToolTipText::set(*this, m_look ? m_look->help : QString());
    setAccessibleName(m_look ? m_look->text : QString());
    setVisible(m_look.has_value());
    updateGeometry();
    update();
}

QSize VisibilityTag::sizeHint() const
{
    if (!m_look)
        return QSize(0, 0);
    const QFontMetrics metrics(visibilityTagFont());
    const int symbol = metrics.height() - 2;
    // Rounded up: the eliding measures the text more finely than a whole advance, and must find it fits.
    const int text = int(std::ceil(QFontMetricsF(visibilityTagFont()).horizontalAdvance(m_look->text))) + 1;
    return QSize(2 * tagInsetX + symbol + tagSymbolGap + text, 2 * tagInsetY + metrics.height());
}

QSize VisibilityTag::minimumSizeHint() const
{
    // A long group name is cut, never wrapped: the tag may shrink to its symbol and a little text.
    const QSize full = sizeHint();
    // The floor is 2 * 7 + 48 = 62 pixels; a tag whose whole text needs less keeps its full width
    // as minimum.
    return QSize(std::min(full.width(), 2 * tagInsetX + 48), full.height());
}

void VisibilityTag::paintEvent(QPaintEvent *)
{
    if (!m_look)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_look->colour == Colour::accent ? Theme::accent() : Theme::internalNote();
    QColor fill = colour;
    fill.setAlphaF(0.14f);
    // The capsule keeps the hinted height, centred when the widget is taller: at 30 pixels for a
    // hint of 20, 5 come off the top and 5 off the bottom.
    const QRectF capsule(QRectF(rect()).adjusted(0, (height() - sizeHint().height()) / 2.0, 0,
                                                 -(height() - sizeHint().height()) / 2.0));
    painter.fillPath(GlassPainter::capsule(capsule), fill);
    const QFontMetrics metrics(visibilityTagFont());
    const int symbol = metrics.height() - 2;
    const qreal top = capsule.top() + tagInsetY;
    // The symbol is two pixels shorter than the text line, so one pixel down centres it on the
    // line.
    Symbols::paint(painter, QRectF(tagInsetX, top + 1, symbol, symbol), m_look->symbol, colour);
    const int x = tagInsetX + symbol + tagSymbolGap;
    painter.setFont(visibilityTagFont());
    painter.setPen(colour);
    // Clamped at zero, since a tag narrower than its insets and symbol would otherwise give a
    // negative width to the rectangle and to the eliding.
    const int room = std::max(0, width() - x - tagInsetX);
    painter.drawText(QRectF(x, top, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_look->text, Qt::ElideRight, room));
}
