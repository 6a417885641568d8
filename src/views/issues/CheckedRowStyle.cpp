/*
 * Paints a check mark at the right end of checked menu rows that also carry an icon, over what the
 * base style has already drawn. Measuring and drawing use the same test of the row, so room is
 * reserved for exactly the rows that can get a mark.
 */
#include "CheckedRowStyle.h"

#include "views/theme/Symbols.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int markSize = 12;
constexpr int markMargin = 8;

bool marked(const QStyleOption *option)
{
    // The cast gives null for an option of another type, which then counts as unmarked.
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    return item && item->checkType == QStyleOptionMenuItem::NonExclusive && !item->icon.isNull();
}

} // namespace

void CheckedRowStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_MenuItem || !marked(option))
        return;
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item->checked)
        return;
    const QRect &row = item->rect;
    // With the row's right at 199, the mark spans 179 to 191, leaving the margin of 8 after it.
    const QRectF mark(row.right() - markMargin - markSize, row.center().y() - markSize / 2.0, markSize,
                      markSize);
    const bool selected = item->state & State_Selected;
    Symbols::paint(*painter, mark, u"checkmark",
                   item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

QSize CheckedRowStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Unchecked rows are widened too, by 20, so checking one does not change the menu's width.
    if (type == CT_MenuItem && marked(option))
        result.rwidth() += markSize + markMargin;
    return result;
}
