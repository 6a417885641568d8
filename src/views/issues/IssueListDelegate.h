#pragma once

#include "IssueRowPainter.h"

#include <QStyledItemDelegate>

#include <functional>

class AppStore;
struct Issue;
class IssueListModel;
class QMenu;

// Paints every row of the grouped list, headers and issues alike, from the
// store's state at paint time.
class IssueListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    IssueListDelegate(AppStore &store, const IssueListModel &model, QObject *parent = nullptr);

    // Draws the activity badge of an issue in an activity scope: the store's
    // latest event of the issue unless replaced; while empty the row shows the
    // issue's age.
    IssueRowPainter::ActivityBadge activityBadge;
    // Fills the context menu of a row for the keys it acts on; while empty a row
    // offers no menu.
    std::function<void(QMenu &menu, const QStringList &keys)> contextMenu;

    // The width of the key column of every row.
    void setKeyWidth(int width) { m_keyWidth = width; }
    int keyWidth() const { return m_keyWidth; }
    // The row under the pointer, -1 for none.
    void setHoveredRow(int row) { m_hoveredRow = row; }
    int hoveredRow() const { return m_hoveredRow; }

    // Where everything of an issue's row goes in a row of that width.
    RowLayout layoutFor(const Issue &issue, int width) const;
    RowLayout layoutFor(const Issue &issue, int width, const QDateTime &now) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    AppStore &m_store;
    const IssueListModel &m_model;
    RowMetrics m_metrics = RowMetrics::standard();
    int m_keyWidth = 36;
    int m_hoveredRow = -1;
};
