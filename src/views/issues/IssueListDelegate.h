#pragma once

#include "IssueRowPainter.h"

#include <QStyledItemDelegate>

#include <functional>

class AppStore;
struct Issue;
class IssueListModel;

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

    // The width of the key column of every row.
    void setKeyWidth(int width) { m_keyWidth = width; }
    int keyWidth() const { return m_keyWidth; }
    // The row under the pointer, -1 for none.
    void setHoveredRow(int row) { m_hoveredRow = row; }
    int hoveredRow() const { return m_hoveredRow; }
    // The group opening or folding under a click on its header, and how far open it is drawn (0 to 1): its
    // chevron turns with it and its rows fade in or out. An empty id when no group moves.
    void setGroupMotion(const QString &groupId, qreal expansion);
    // How far open a group is drawn: its moving value, else 0 when collapsed and 1 when open.
    qreal expansion(const QString &groupId) const;
    const QString &movingGroup() const { return m_movingGroup; }

    // Where everything of an issue's row goes in a row of that width, with its texts measured. Kept per issue
    // while what it is made from stays the same (the issue's texts, the width, the display, the day), so a
    // paint or a pointer move measures nothing again.
    const RowLayout &layoutFor(const Issue &issue, int width) const;
    const RowLayout &layoutFor(const Issue &issue, int width, const QDateTime &now) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Paints an issue of a group in a row rectangle: the rows of a folding group are still drawn after they
    // left the model. hovered: the pointer is over the row.
    void paintIssue(QPainter &painter, const QRect &rect, const Issue &issue, const QString &groupId,
                    bool hovered, const QPalette &palette) const;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QString m_movingGroup;
    qreal m_movingExpansion = 1;
    // What one issue's layout was made from.
    struct LayoutSource
    {
        QString summary;
        std::optional<QString> parentSummary;
        QStringList labels;
        std::optional<QDate> dueDate;
        bool activityBadge = false;
        int width = 0;
        QDate today;
        bool operator==(const LayoutSource &) const = default;
    };
    struct CachedLayout
    {
        LayoutSource source;
        RowLayout layout;
    };
    // What every row's layout was made from; a change empties the cache.
    struct Shared
    {
        DisplayProperties display;
        RowDensity density = RowDensity::comfortable;
        int keyWidth = 0;
        bool operator==(const Shared &) const = default;
    };

    AppStore &m_store;
    const IssueListModel &m_model;
    RowMetrics m_metrics = RowMetrics::standard();
    int m_keyWidth = 36;
    int m_hoveredRow = -1;
    mutable Shared m_shared;
    mutable QHash<QString, CachedLayout> m_layouts;
};
