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
    // The pitch of the model's row at the list's width: rowPitch, or more for a title shown on several lines.
    static int pitchOf(const QModelIndex &index, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
