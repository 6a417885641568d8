#pragma once

#include "views/shell/SidebarRow.h"

#include <QAbstractListModel>
#include <QList>

class AppStore;

// The sidebar's rows, top to bottom: the fixed scopes, "Activité" and its two weeks, the favourite projects
// under "Favoris", the other projects under "Projets", each project followed by its sprint and backlog while
// it is on screen. New rows from the store replace the old ones in place when only texts or the badge
// changed, so the list keeps its scroll position and its current row; any other change resets the list.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        SymbolRole,
        BadgeRole,
    };

    explicit SidebarModel(QObject *parent = nullptr);

    // The rows for the store's projects, favourites, load error, open issues and scope.
    static QList<SidebarRow> rows(const AppStore &store);

    void setRows(QList<SidebarRow> rows);
    const SidebarRow &row(int row) const { return m_rows.at(row); }
    // The row that carries the scope; -1 when none does.
    int rowOf(const IssueScope &scope) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<SidebarRow> m_rows;
};
