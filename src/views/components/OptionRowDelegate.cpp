/*
 * Stands between the list view and OptionRow: it reads an item and its flags through the model's
 * roles, then measures or paints the row without the style's own item drawing. The pitch it
 * reports includes the gap below a row, and paint() takes that gap off again, so both must use the
 * same difference of rowPitch and OptionRow::height.
 */
#include "views/components/OptionRowDelegate.h"

#include "store/OptionItem.h"
#include "views/components/OptionListModel.h"
#include "views/components/OptionRow.h"

#include <QAbstractItemView>
#include <QPainter>

void OptionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QVariant item = index.data(OptionListModel::ItemRole);
    // An index without an item gives an empty variant, and nothing is drawn.
    if (!item.canConvert<OptionItem>())
        return;
    // A row of one line is as tall as ever; one whose title wraps takes its pitch less the gap.
    const bool wraps = index.data(OptionListModel::WrapsTitleRole).toBool();
    QRect row = option.rect;
    // The gap is 33 - 32 = 1 pixel: a wrapped row with a pitch of 49 is painted 48 high.
    row.setHeight(wraps ? option.rect.height() - (rowPitch - OptionRow::height) : OptionRow::height);
    OptionRow::paint(*painter, row, item.value<OptionItem>(),
                     index.data(OptionListModel::HighlightedRole).toBool(), option.palette,
                     index.data(OptionListModel::ShowsShortcutRole).toBool(), wraps);
}

int OptionRowDelegate::pitchOf(const QModelIndex &index, int width)
{
    if (!index.data(OptionListModel::WrapsTitleRole).toBool())
        return rowPitch;
    return OptionRow::heightFor(index.data(OptionListModel::ItemRole).value<OptionItem>(), width,
                                index.data(OptionListModel::ShowsShortcutRole).toBool(), true) +
           rowPitch - OptionRow::height;
}

QSize OptionRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Measured at the list's width, which the rows take whole.
    const auto *list = qobject_cast<const QAbstractItemView *>(option.widget);
    // The viewport's width already leaves out the list's padding; without an item view, the
    // option's rectangle serves instead.
    const int width = list ? list->viewport()->width() : option.rect.width();
    return QSize(option.rect.width(), pitchOf(index, width));
}
