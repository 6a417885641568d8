/*
 * Draws an issue type's icon and name inside a glass capsule sized to hold them. setType stores
 * the type and asks for a new layout and a repaint. sizeHint and paintEvent both walk the same run
 * of padding, icon, gap, name and padding, so a change to the one has to be matched in the other.
 */
#include "views/detail/TypeTag.h"

#include "views/components/GlassPainter.h"
#include "views/components/TypeIcon.h"
#include "views/theme/Theme.h"

#include <QPainter>

namespace {

constexpr int tagIconSide = 11;
constexpr int tagGap = 6;
constexpr int tagPaddingX = 12;
constexpr int tagPaddingY = 6;

} // namespace

TypeTag::TypeTag(QWidget *parent)
    : QWidget(parent)
{
    setToolTip(QStringLiteral("Type de ticket"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TypeTag::setType(const IssueType &type)
{
    if (type == m_type)
        return;
    m_type = type;
    // The name's length sets the width, so the layout must ask for the size again: a repaint alone
    // would draw the new name in the old width.
    updateGeometry();
    update();
}

QFont TypeTag::nameFont() const
{
    return Theme::font(12, QFont::Medium);
}

QSize TypeTag::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    // A name 40 pixels wide gives 12 + 11 + 6 + 40 + 12 = 81.
    const int width =
        tagPaddingX + tagIconSide + tagGap + metrics.horizontalAdvance(m_type.name) + tagPaddingX;
    const int height = std::max(tagIconSide, metrics.height()) + 2 * tagPaddingY;
    return {width, height};
}

void TypeTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paint(painter, GlassPainter::capsule(rect()), palette());
    const QRectF icon(tagPaddingX, (height() - tagIconSide) / 2.0, tagIconSide, tagIconSide);
    TypeIcon::paint(painter, icon, m_type);
    painter.setFont(nameFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect name(tagPaddingX + tagIconSide + tagGap, 0, width() - 2 * tagPaddingX - tagIconSide - tagGap,
                     height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_type.name);
}
