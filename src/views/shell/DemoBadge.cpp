#include "views/shell/DemoBadge.h"

#include "views/WindowOpener.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// Around the card, then inside it.
constexpr int outerPadding = 10;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int symbolSize = 16;
constexpr int spacing = 8;
constexpr int lineSpacing = 1;

const QString title = QStringLiteral("Mode démo");
const QString subtitle = QStringLiteral("Connecter Jira…");

QFont titleFont()
{
    return Theme::font(12, QFont::DemiBold);
}

QFont subtitleFont()
{
    return Theme::font(11);
}

} // namespace

DemoBadge::DemoBadge(WindowOpener &opener, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("demoBadge"));
    setAccessibleName(title + QStringLiteral(" — ") + subtitle);
    setCursor(Qt::PointingHandCursor);
    // Repainted as the pointer comes and goes: the glass shades under it.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [&opener] { opener.openSettings(); });
}

QSize DemoBadge::sizeHint() const
{
    const qreal text =
        QFontMetricsF(titleFont()).height() + lineSpacing + QFontMetricsF(subtitleFont()).height();
    const qreal textWidth = std::max(QFontMetricsF(titleFont()).horizontalAdvance(title),
                                     QFontMetricsF(subtitleFont()).horizontalAdvance(subtitle));
    return {int(std::ceil(2 * (outerPadding + horizontalPadding) + symbolSize + spacing + textWidth)),
            int(std::ceil(2 * (outerPadding + verticalPadding) + std::max<qreal>(text, symbolSize)))};
}

QSize DemoBadge::minimumSizeHint() const
{
    return sizeHint();
}

void DemoBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(outerPadding + 0.5, outerPadding + 0.5, -outerPadding - 0.5,
                                                -outerPadding - 0.5);
    const QColor text = palette().color(QPalette::WindowText);
    GlassPainter::paint(
        painter, GlassPainter::roundedRect(card.adjusted(-0.5, -0.5, 0.5, 0.5), 12), palette(),
        {GlassPainter::Material::control, GlassPainter::stateOf(isDown(), underMouse()), false, false});

    const qreal middle = card.center().y();
    qreal x = card.left() + horizontalPadding;
    Symbols::paint(painter, QRectF(x, middle - symbolSize / 2.0, symbolSize, symbolSize), u"sparkles",
                   Theme::accent());
    x += symbolSize + spacing;

    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const qreal room = std::max<qreal>(0, card.right() - horizontalPadding - x);
    const qreal top = middle - (titleMetrics.height() + lineSpacing + subtitleMetrics.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(text);
    painter.drawText(QRectF(x, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, room));
    painter.setFont(subtitleFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    painter.drawText(QRectF(x, top + titleMetrics.height() + lineSpacing, room, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(subtitle, Qt::ElideRight, room));
}
