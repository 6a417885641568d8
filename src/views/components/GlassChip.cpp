#include "views/components/GlassChip.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/components/Popover.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int chipHeight = 24;
// The glass button's own padding, plus the label's 2.
constexpr int horizontalPadding = 10 + 2;
constexpr int iconGap = 6;

} // namespace

GlassChip::GlassChip(const QString &title, bool prominent, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_prominent(prominent)
{
    // The title stays out of the button's text, where an "&" would make a keyboard shortcut.
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    // Repainted as the pointer comes and goes: the glass shades under it.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &GlassChip::toggle);
}

void GlassChip::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void GlassChip::setProminent(bool prominent)
{
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    update();
}

void GlassChip::setIcon(int side, IconPainter paint)
{
    m_iconSide = paint ? side : 0;
    m_paintIcon = std::move(paint);
    updateGeometry();
    update();
}

void GlassChip::setContent(Content content)
{
    m_content = std::move(content);
}

void GlassChip::present()
{
    if (m_popover || !m_content)
        return;
    const QPointer<GlassChip> self(this);
    QWidget *content = m_content([self] {
        if (self)
            self->dismiss();
    });
    m_popover = new Popover(this, content, popoverWidth);
    connect(m_popover, &Popover::closed, this, [this] {
        if (!m_popover)
            return;
        m_popover->deleteLater();
        m_popover = nullptr;
        Q_EMIT presentedChanged(false);
    });
    m_popover->open();
    Q_EMIT presentedChanged(true);
}

void GlassChip::dismiss()
{
    if (m_popover)
        m_popover->close();
}

void GlassChip::toggle()
{
    if (m_popover)
        dismiss();
    else
        present();
}

QFont GlassChip::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize GlassChip::sizeHint() const
{
    // Rounded up: a title even a fraction of a pixel wider than its room would be elided.
    const int titleWidth = qCeil(QFontMetricsF(titleFont()).horizontalAdvance(m_title));
    const int iconWidth = m_iconSide > 0 ? m_iconSide + iconGap : 0;
    return QSize(2 * horizontalPadding + iconWidth + titleWidth, chipHeight);
}

QSize GlassChip::minimumSizeHint() const
{
    return sizeHint();
}

void GlassChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    // The accent chosen in the settings may change while the chip is on screen: the glass reads it now.
    GlassPainter::paint(painter, GlassPainter::capsule(rect()), palette(),
                        {GlassPainter::Material::control,
                         GlassPainter::stateOf(isDown(), underMouse() || isPresented()), m_prominent,
                         FocusRing::shows(*this)});

    int x = horizontalPadding;
    if (m_iconSide > 0) {
        const QRectF iconRect(x, (height() - m_iconSide) / 2.0, m_iconSide, m_iconSide);
        painter.save();
        m_paintIcon(painter, iconRect);
        painter.restore();
        x += m_iconSide + iconGap;
    }
    painter.setFont(titleFont());
    painter.setPen(m_prominent ? QColor(Qt::white) : text);
    const QRect titleRect(x, 0, std::max(0, width() - horizontalPadding - x), height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideRight, titleRect.width()));
}
