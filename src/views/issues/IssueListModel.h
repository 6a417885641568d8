#pragma once

#include "store/IssueGroup.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

// The grouped list flattened into rows: each group's header, the issues of the groups that are expanded, and
// one spacer at the bottom so the last row can be scrolled above the window's edge. It keeps the store's
// groups as they are and only tells the view what changed.
class IssueListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        header,
        issue,
        spacer,
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1,
        KeyRole,
    };

    explicit IssueListModel(QObject *parent = nullptr);

    // New groups from the store. When every group keeps its issues in the same order and no group opens or
    // closes, the rows stay and only the issues that differ are announced as changed; otherwise the rows
    // are rebuilt.
    void setGroups(QList<IssueGroup> groups, QSet<QString> collapsed);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    RowKind kind(int row) const { return m_rows.at(row).kind; }
    const IssueGroup &group(int row) const { return m_groups.at(m_rows.at(row).group); }
    // Only for an issue row.
    const Issue &issue(int row) const { return group(row).issues.at(m_rows.at(row).issue); }
    int groupIndex(int row) const { return m_rows.at(row).group; }
    int headerRow(int groupIndex) const { return m_headerRows.at(groupIndex); }
    int groupCount() const { return int(m_groups.size()); }
    const QList<IssueGroup> &groups() const { return m_groups; }
    bool isCollapsed(const QString &groupId) const { return m_collapsed.contains(groupId); }
    // The row of an issue shown in an expanded group; -1 otherwise.
    int rowOf(const QString &key) const { return m_keyRows.value(key, -1); }

    // The height of the spacer row that ends the list.
    static constexpr int spacerHeight = 96;

private:
    struct Row
    {
        RowKind kind = RowKind::spacer;
        int group = -1;
        int issue = -1;
    };

    bool sameRows(const QList<IssueGroup> &groups, const QSet<QString> &collapsed) const;
    void rebuild();

    QList<IssueGroup> m_groups;
    QSet<QString> m_collapsed;
    QList<Row> m_rows;
    QList<int> m_headerRows;
    QHash<QString, int> m_keyRows;
};
