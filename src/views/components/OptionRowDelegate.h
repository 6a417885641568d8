#pragma once

#include <QStyledItemDelegate>

// Paints the rows of a model that answers OptionListModel's roles, as OptionRow draws them.
class OptionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row and the one-pixel gap below it.
    static constexpr int rowPitch = 33;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
