#include "BoardColumnModel.h"

BoardColumnModel::BoardColumnModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void BoardColumnModel::setIssues(IssueSlice issues)
{
    bool sameCards = issues.size() == m_issues.size();
    for (qsizetype i = 0; sameCards && i < issues.size(); ++i)
        sameCards = issues.at(i).key == m_issues.at(i).key;
    if (!sameCards) {
        beginResetModel();
        m_issues = std::move(issues);
        indexKeys();
        endResetModel();
        return;
    }
    const IssueSlice before = std::exchange(m_issues, std::move(issues));
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_issues.size(); ++row) {
        if (before.at(row) == m_issues.at(row))
            continue;
        if (first < 0)
            first = row;
        last = row;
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
