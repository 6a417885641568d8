/*
 * Flattens the groups into one list of rows: each group's header, its issues unless it is
 * collapsed, and a closing spacer. New data comes in through setGroups, which resets the model
 * when the rows themselves differ and otherwise swaps the data and reports the changed range. Rows
 * store positions in the groups rather than copies of issues, so they stay valid across a swap
 * only because sameRows has checked that the visible structure is equal.
 */
#include "IssueListModel.h"

IssueListModel::IssueListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Gives even a model without groups its spacer row, so the row count starts at 1.
    rebuild();
}

void IssueListModel::setGroups(QList<IssueGroup> groups, QSet<QString> collapsed)
{
    // Compared before anything is moved. A reset makes views drop their indexes and state, so it
    // is kept for rows that were added, removed, reordered or folded.
    if (!sameRows(groups, collapsed)) {
        beginResetModel();
        m_groups = std::move(groups);
        m_collapsed = std::move(collapsed);
        rebuild();
        endResetModel();
        return;
    }
    // The new groups go in first because issue(row) reads the current ones; the same row positions
    // then find the old counterpart in the former list.
    const QList<IssueGroup> before = std::exchange(m_groups, std::move(groups));
    m_collapsed = std::move(collapsed);
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &entry = m_rows.at(row);
        // A header's count needs no check, as equal sizes were required above. Changes inside a
        // collapsed group have no row to report, and the spacer never differs.
        const bool differs = entry.kind == RowKind::header
                                 ? before.at(entry.group).title != m_groups.at(entry.group).title ||
                                       before.at(entry.group).kind != m_groups.at(entry.group).kind
                                 : entry.kind == RowKind::issue &&
                                       !(before.at(entry.group).issues.at(entry.issue) == issue(row));
        if (!differs)
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    // One range covers everything: changes in rows 3 and 7 report 3 to 7, unchanged rows included.
    // Without a difference nothing is emitted.
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last));
}

int IssueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IssueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int row = index.row();
    switch (role) {
    case KindRole:
        return int(kind(row));
    case KeyRole:
        return kind(row) == RowKind::issue ? QVariant(issue(row).key) : QVariant();
    case Qt::DisplayRole:
        if (kind(row) == RowKind::issue)
            return issue(row).summary;
        if (kind(row) == RowKind::header)
            return group(row).title;
        return {};
    default:
        return {};
    }
}

// Order counts: the same groups or visible issues in another order are different rows. Only keys
// are compared here; changed contents are left to setGroups.
bool IssueListModel::sameRows(const QList<IssueGroup> &groups, const QSet<QString> &collapsed) const
{
    if (groups.size() != m_groups.size())
        return false;
    for (int g = 0; g < groups.size(); ++g) {
        const IssueGroup &now = groups.at(g);
        const IssueGroup &was = m_groups.at(g);
        if (now.id != was.id || collapsed.contains(now.id) != m_collapsed.contains(was.id))
            return false;
        if (now.issues.size() != was.issues.size())
            return false;
        // The rows of a collapsed group are not shown, but the header shows their count, kept equal above.
        if (collapsed.contains(now.id))
            continue;
        for (qsizetype i = 0; i < now.issues.size(); ++i) {
            if (now.issues.at(i).key != was.issues.at(i).key)
                return false;
        }
    }
    return true;
}

// Changes the row count without telling views, so once the model is in use it must run between
// beginResetModel and endResetModel.
void IssueListModel::rebuild()
{
    m_rows.clear();
    m_headerRows.clear();
    m_keyRows.clear();
    // Starts at 1 for the spacer. An open group of 3 issues and a collapsed one of 5 give 1 + 4 +
    // 1 = 6 rows: header 0, issues 1 to 3, header 4, spacer 5.
    qsizetype total = 1;
    for (const IssueGroup &group : std::as_const(m_groups))
        total += 1 + (m_collapsed.contains(group.id) ? 0 : group.issues.size());
    m_rows.reserve(total);
    m_headerRows.reserve(m_groups.size());
    m_keyRows.reserve(total);
    for (int g = 0; g < m_groups.size(); ++g) {
        const IssueGroup &group = m_groups.at(g);
        m_headerRows.append(int(m_rows.size()));
        m_rows.append({RowKind::header, g, -1});
        if (m_collapsed.contains(group.id))
            continue;
        for (int i = 0; i < group.issues.size(); ++i) {
            // Issues of a collapsed group get no entry here. A key present in two open groups
            // keeps the later row.
            m_keyRows.insert(group.issues.at(i).key, int(m_rows.size()));
            m_rows.append({RowKind::issue, g, i});
        }
    }
    // Belongs to no group: its -1 positions must not be used as indexes, so check the kind first.
    m_rows.append({RowKind::spacer, -1, -1});
}
