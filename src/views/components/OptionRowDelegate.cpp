#include "views/components/OptionRowDelegate.h"

#include "store/OptionItem.h"
#include "views/components/OptionListModel.h"
#include "views/components/OptionRow.h"

#include <QPainter>

void OptionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QVariant item = index.data(OptionListModel::ItemRole);
    if (!item.canConvert<OptionItem>())
        return;
    QRect row = option.rect;
    row.setHeight(OptionRow::height);
    OptionRow::paint(*painter, row, item.value<OptionItem>(),
                     index.data(OptionListModel::HighlightedRole).toBool(), option.palette,
                     index.data(OptionListModel::ShowsShortcutRole).toBool());
}

QSize OptionRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowPitch);
}
