#pragma once

#include <QStyledItemDelegate>

class AppStore;
class Issue;
class IssueListModel;

// Paints every row of the grouped list, headers and issues alike, from the store's state at paint time.
class IssueListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    IssueListDelegate(AppStore &store, const IssueListModel &model, QObject *parent = nullptr);

    // The width of the key column of every row.
    void setKeyWidth(int width) { m_keyWidth = width; }
    int keyWidth() const { return m_keyWidth; }
    // The row under the pointer, -1 for none.
    void setHoveredRow(int row) { m_hoveredRow = row; }
    int hoveredRow() const { return m_hoveredRow; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the check box of an issue row of that rectangle takes clicks.
    static QRect checkboxRect(const QRect &row);

private:
    void paintIssue(QPainter &painter, const QStyleOptionViewItem &option, const Issue &issue,
                    bool hovered) const;

    AppStore &m_store;
    const IssueListModel &m_model;
    int m_keyWidth = 36;
    int m_hoveredRow = -1;
};
