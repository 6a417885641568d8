#pragma once

#include <QStyledItemDelegate>

// Paints the palette's list: section titles in small semibold secondary text, rows as every option list draws
// them, and the note of an empty list centred in the callout font.
class PaletteDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Between two entries of the list.
    static constexpr int spacing = 2;
    static constexpr int titleInset = 12;
    static constexpr int titleAbove = 10;
    static constexpr int titleBelow = 4;
    static constexpr int notePadding = 28;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont titleFont();
};
