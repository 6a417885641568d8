#include "BoardColumnModel.h"

BoardColumnModel::BoardColumnModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The rows that differ lie between the cards both lists start with and those they end with. Of those, as many
// as both lists have are changed in place and the rest removed or inserted, so a card arriving or leaving is
// one inserted or removed row. An empty column's rows are of other kinds: going to or from it rebuilds them.
void BoardColumnModel::setIssues(IssueSlice issues)
{
    if (issues.isEmpty() != m_issues.isEmpty()) {
        beginResetModel();
        m_issues = std::move(issues);
        indexKeys();
        endResetModel();
        return;
    }
    const int before = int(m_issues.size());
    const int after = int(issues.size());
    int head = 0;
    while (head < std::min(before, after) && issues.at(head).key == m_issues.at(head).key)
        ++head;
    int tail = 0;
    while (tail < std::min(before, after) - head &&
           issues.at(after - 1 - tail).key == m_issues.at(before - 1 - tail).key)
        ++tail;
    const int replaced = std::min(before, after) - head - tail;

    // The kept cards whose issue changed, and the replaced ones, are announced once the new issues are in.
    int first = replaced > 0 ? head : -1;
    int last = first >= 0 ? head + replaced - 1 : -1;
    const auto compare = [&](int oldRow, int newRow) {
        if (m_issues.at(oldRow) == issues.at(newRow))
            return;
        first = first < 0 ? newRow : std::min(first, newRow);
        last = std::max(last, newRow);
    };
    for (int row = 0; row < head; ++row)
        compare(row, row);
    for (int i = 0; i < tail; ++i)
        compare(before - 1 - i, after - 1 - i);

    if (before > after) {
        beginRemoveRows({}, head + replaced, head + replaced + before - after - 1);
        m_issues = std::move(issues);
        indexKeys();
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, head + replaced, head + replaced + after - before - 1);
        m_issues = std::move(issues);
        indexKeys();
        endInsertRows();
    } else {
        m_issues = std::move(issues);
        if (replaced > 0)
            indexKeys();
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last));
}

int BoardColumnModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_issues.size()) + (m_issues.isEmpty() ? 2 : 1);
}

QVariant BoardColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || kind(index.row()) != RowKind::card)
        return {};
    switch (role) {
    case KeyRole:
        return issue(index.row()).key;
    case Qt::DisplayRole:
        return issue(index.row()).summary;
    default:
        return {};
    }
}

BoardColumnModel::RowKind BoardColumnModel::kind(int row) const
{
    if (row < m_issues.size())
        return RowKind::card;
    return m_issues.isEmpty() && row == 0 ? RowKind::placeholder : RowKind::footer;
}

void BoardColumnModel::indexKeys()
{
    m_rows.clear();
    m_rows.reserve(m_issues.size());
    for (int row = 0; row < m_issues.size(); ++row)
        m_rows.insert(m_issues.at(row).key, row);
}
