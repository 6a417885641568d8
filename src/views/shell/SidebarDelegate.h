#pragma once

#include <QStyledItemDelegate>

// Paints the sidebar's rows: section titles, the scope rows with their symbol and badge, the project rows
// with the project's badge, the indented sprint and backlog rows, and the dimmed status text. The chosen
// row sits on a rounded, accent-tinted plate.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarDelegate(QObject *parent = nullptr);

    static constexpr int rowHeight = 28;
    static constexpr int headerHeight = 30;
    // How far the sprint and backlog rows stand in from their project's row.
    static constexpr int subRowIndent = 14;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
