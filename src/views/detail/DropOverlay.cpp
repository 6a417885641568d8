/*
 * Draws a dashed frame and a centred capsule at an opacity driven by one animation. setShown
 * records the wanted state and starts the fade; each animation value is stored and repainted, and
 * the end of the fade hides the widget if it is still meant to be hidden.
 */
#include "views/detail/DropOverlay.h"

#include "views/components/GlassPainter.h"
#include "views/theme/Motion.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int overlayInset = 10;
constexpr qreal frameRadius = 18;
constexpr int capsulePaddingX = 18;
constexpr int capsulePaddingY = 12;
constexpr int clipSide = 15;
constexpr int clipGap = 6;

} // namespace

DropOverlay::DropOverlay(const QString &key, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dropOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Kept within 0 to 1 whatever value the animation gives, since opacity() promises that
        // range.
        m_opacity = std::clamp(value.toDouble(), 0.0, 1.0);
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // A fade-in finishes here too, so the wanted state decides whether to hide.
        if (!m_shown)
            hide();
    });
}

void DropOverlay::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // Shown before the fade starts, as a hidden widget is not painted, and raised above
        // siblings made after it.
        show();
        raise();
    }
    m_fade->stop();
    // Starts from the opacity drawn now, so a drag that leaves midway, say at 0.4, fades from 0.4
    // to 0 without a jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    Motion::start(m_fade, Motion::Spring::dropOverlay);
}

QString DropOverlay::text() const
{
    return QStringLiteral("Déposer pour joindre à ") + m_key;
}

void DropOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF frame = QRectF(rect()).adjusted(overlayInset, overlayInset, -overlayInset, -overlayInset);
    // Dashes are counted in pen widths: 4 and 3 of a 2-wide pen are 8 on, 6 off.
    QPen dashes(Theme::accent(), 2);
    dashes.setDashPattern({4, 3});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so pulling the frame in by 1, half the pen's width, keeps the
    // whole stroke inside the inset.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), frameRadius, frameRadius);

    const QFont font = Theme::font(14, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QString label = text();
    // Padding on both sides, the clip, the gap and the text: 36 + 15 + 6 = 57 plus the label, so a
    // label 200 wide makes a capsule 257 wide.
    const int width = capsulePaddingX * 2 + clipSide + clipGap + metrics.horizontalAdvance(label);
    const int height = capsulePaddingY * 2 + std::max(clipSide, metrics.height());
    const QRectF capsule(frame.center().x() - width / 2.0, frame.center().y() - height / 2.0, width, height);
    GlassPainter::paint(painter, GlassPainter::capsule(capsule), palette(),
                        GlassPainter::Look{GlassPainter::Material::floating});
    const QColor ink = palette().color(QPalette::WindowText);
    Symbols::paint(
        painter,
        QRectF(capsule.left() + capsulePaddingX, capsule.center().y() - clipSide / 2.0, clipSide, clipSide),
        u"paperclip", ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The text starts 18 + 15 + 6 = 39 from the capsule's left and stops 18 before its right,
    // which leaves exactly the measured width of the label.
    painter.drawText(capsule.adjusted(capsulePaddingX + clipSide + clipGap, 0, -capsulePaddingX, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}
