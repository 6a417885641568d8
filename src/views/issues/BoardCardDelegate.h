#pragma once

#include "BoardCardPainter.h"

#include <QHash>
#include <QStyledItemDelegate>

class AppStore;
class BoardCardSizes;
class BoardColumnModel;

// Paints the rows of a board column, cards and the empty column's placeholder, from the store's state at
// paint time; the cards' heights come from the board's shared sizes.
class BoardCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    BoardCardDelegate(AppStore &store, const BoardColumnModel &model, BoardCardSizes &sizes,
                      QObject *parent = nullptr);

    // Where the parts of a row's card go in its cell.
    BoardCardPainter::Layout layoutFor(int row, const QRect &cell) const;
    BoardCardPainter::Layout layoutFor(int row, const QRect &cell, const QDateTime &now) const;

    // How far the card of an issue is raised under the pointer, 0 to 1.
    void setHover(const QString &key, qreal progress);
    qreal hover(const QString &key) const { return m_hover.value(key, 0); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The dashed outline and its "Déposer ici" of a column without cards, in its cell.
    static void paintPlaceholder(QPainter &painter, const QRect &cell, const QPalette &palette);

private:
    AppStore &m_store;
    const BoardColumnModel &m_model;
    BoardCardSizes &m_sizes;
    QHash<QString, qreal> m_hover;
};
