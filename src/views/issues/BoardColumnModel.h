#pragma once

#include "store/IssueSlice.h"

#include <QAbstractListModel>
#include <QHash>

// The rows of one board column: a card per issue, the dashed drop placeholder when there is none, and room
// at the bottom to drop below the last card. New issues announce only the cards that differ: changed ones,
// and the ones that came or went as inserted or removed rows.
class BoardColumnModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        card,
        placeholder,
        footer,
    };

    enum Role
    {
        KeyRole = Qt::UserRole + 1,
    };

    explicit BoardColumnModel(QObject *parent = nullptr);

    void setIssues(IssueSlice issues);
    const IssueSlice &issues() const { return m_issues; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    RowKind kind(int row) const;
    // Only for a card row.
    const Issue &issue(int row) const { return m_issues.at(row); }
    // The row of an issue's card; -1 when the column does not hold it.
    int rowOf(const QString &key) const { return m_rows.value(key, -1); }

    // The free room below the last card.
    static constexpr int footerHeight = 86;
    static constexpr int placeholderHeight = 64;

private:
    void indexKeys();

    IssueSlice m_issues;
    QHash<QString, int> m_rows;
};
