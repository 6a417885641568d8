/*
 * Draws and measures the entries of the palette's list, switching on the kind that the model gives
 * through KindRole. sizeHint() reserves an entry's height plus the spacing below it, and paint()
 * takes that spacing off again before it draws, so the two must change together. Both use
 * titleFont() for the titles, which keeps the measured line and the drawn one the same.
 */
#include "views/palette/PaletteDelegate.h"

#include "store/OptionItem.h"
#include "views/components/OptionRow.h"
#include "views/palette/PaletteListModel.h"
#include "views/theme/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

PaletteListModel::Kind kindOf(const QModelIndex &index)
{
    return index.data(PaletteListModel::KindRole).value<PaletteListModel::Kind>();
}

} // namespace

QFont PaletteDelegate::titleFont()
{
    return Theme::font(11, QFont::DemiBold);
}

void PaletteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // Each entry's own height; the spacing below it stays empty.
    QRect area = option.rect;
    area.setHeight(area.height() - spacing);
    const QString text = index.data(PaletteListModel::TextRole).toString();
    switch (kindOf(index)) {
    case PaletteListModel::Kind::title: {
        // The view draws its entries with one painter: the font and pen set here must not leak
        // into the next entry.
        painter->save();
        painter->setFont(titleFont());
        painter->setPen(Theme::text(option.palette, TextStyle::secondary));
        const QRect line = area.adjusted(titleInset, titleAbove, -titleInset, -titleBelow);
        // Elided to the width between the insets: an entry 624 wide leaves 624 - 2 * 12 = 600 for
        // the text.
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(titleFont()).elidedText(text, Qt::ElideRight, line.width()));
        painter->restore();
        break;
    }
    case PaletteListModel::Kind::row:
        area.setHeight(OptionRow::height);
        OptionRow::paint(*painter, area, index.data(PaletteListModel::ItemRole).value<OptionItem>(),
                         index.data(PaletteListModel::HighlightedRole).toBool(), option.palette);
        break;
    case PaletteListModel::Kind::note:
        painter->save();
        painter->setFont(Theme::calloutFont());
        painter->setPen(Theme::text(option.palette, TextStyle::secondary));
        painter->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter->restore();
        break;
    }
}

QSize PaletteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int height = OptionRow::height;
    switch (kindOf(index)) {
    case PaletteListModel::Kind::title:
        // The same margins that paint() takes off, so the text is left exactly the font's height.
        height = titleAbove + QFontMetrics(titleFont()).height() + titleBelow;
        break;
    case PaletteListModel::Kind::row:
        break;
    case PaletteListModel::Kind::note:
        height = 2 * notePadding + QFontMetrics(Theme::calloutFont()).height();
        break;
    }
    // CommandPalette::fitListHeight() adds up these heights, spacing included, to size the list.
    return QSize(option.rect.width(), height + spacing);
}
