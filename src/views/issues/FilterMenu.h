#pragma once

#include "store/IssueFilters.h"

#include <QSet>
#include <QToolButton>

class AppStore;
class CheckedRowStyle;
class QMenu;

// The toolbar's "Filtrer" menu: one submenu per field (status, priority, assignee, then label and type when
// the loaded issues have any) whose checkable rows add their value to the store's filters or take it out,
// and "Effacer les filtres" while anything is filtered. The rows are made each time the menu opens, from
// what the loaded issues offer at that moment.
class FilterMenu : public QToolButton
{
    Q_OBJECT

public:
    explicit FilterMenu(AppStore &store, QWidget *parent = nullptr);

    // The symbol the button shows: a plain funnel, or a filled one while anything is filtered.
    static QString symbolFor(const IssueFilters &filters);

private:
    // Puts the value into the chosen set of the store's filters, or takes it out.
    template<typename T>
    static void setFiltered(AppStore &store, QSet<T> IssueFilters::*set, const T &value, bool on);
    void fill();
    void refreshIcon();
    template<typename T>
    void addRow(QMenu &submenu, const QString &text, const QIcon &icon, QSet<T> IssueFilters::*set,
                const T &value);

    AppStore &m_store;
    QMenu *m_menu;
    CheckedRowStyle *m_rowStyle;
};
