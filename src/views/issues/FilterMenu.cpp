/*
 * Offers the store's filters as checkable menu rows rebuilt at each opening. A click copies the
 * current filters, changes one value in one set and gives the result back to the store, whose
 * filtersChanged signal then updates the button's icon. The menu keeps no filter state of its own:
 * the check marks are read from the store while the rows are made.
 */
#include "FilterMenu.h"

#include "CheckedRowStyle.h"

#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/MenuText.h"
#include "views/components/PriorityIcon.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QMenu>

FilterMenu::FilterMenu(AppStore &store, QWidget *parent)
    : QToolButton(parent)
    , m_store(store)
    , m_menu(new QMenu(this))
    , m_rowStyle(new CheckedRowStyle)
{
    // QWidget::setStyle() does not take ownership, so the button owns the style. One instance
    // serves the submenus of successive openings.
    m_rowStyle->setParent(this);
    setObjectName(QStringLiteral("filterMenu"));
    setText(QStringLiteral("Filtrer"));
    setToolTip(QStringLiteral("Filtrer"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    // The arrow of a menu button would crowd the toolbar's row of icons.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(m_menu);
    // QMenu emits aboutToShow before it appears, so the new rows are there when it is laid out.
    connect(m_menu, &QMenu::aboutToShow, this, &FilterMenu::fill);
    connect(&store, &AppStore::filtersChanged, this, &FilterMenu::refreshIcon);
    refreshIcon();
}

// The pointer to member says which set to change, letting one function serve the different fields.
// Adding a value already present or removing an absent one leaves the set as it was.
template<typename T>
void FilterMenu::setFiltered(AppStore &store, QSet<T> IssueFilters::*set, const T &value, bool on)
{
    IssueFilters filters = store.filters();
    if (on)
        (filters.*set).insert(value);
    else
        (filters.*set).remove(value);
    store.setFilters(std::move(filters));
}

QString FilterMenu::symbolFor(const IssueFilters &filters)
{
    return filters.isEmpty() ? QStringLiteral("line.3.horizontal.decrease")
                             : QStringLiteral("line.3.horizontal.decrease.circle.fill");
}

void FilterMenu::refreshIcon()
{
    setIcon(Symbols::icon(symbolFor(m_store.filters()), TextStyle::primary, 16));
}

template<typename T>
void FilterMenu::addRow(QMenu &submenu, const QString &text, const QIcon &icon, QSet<T> IssueFilters::*set,
                        const T &value)
{
    // The text goes through MenuText because Qt menus read an ampersand as the mark of a shortcut
    // key.
    QAction *row = submenu.addAction(icon, MenuText::plain(text));
    row->setCheckable(true);
    row->setChecked((m_store.filters().*set).contains(value));
    // The triggered signal carries the state after the click, so true means the value is to be
    // added. The value is captured by copy since the row outlives the loop variable it came from.
    connect(row, &QAction::triggered, this,
            [this, set, value](bool checked) { setFiltered(m_store, set, value, checked); });
}

// findChildren() returns a list of its own, so deleting a submenu does not disturb the loop. Only
// direct children are taken, as each deletes its own descendants.
void FilterMenu::fill()
{
    // The previous opening's submenus belong to the menu, which clear() leaves alive.
    for (QMenu *old : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        delete old;
    m_menu->clear();

    QMenu *statuses = m_menu->addMenu(QStringLiteral("Statut"));
    QMenu *priorities = m_menu->addMenu(QStringLiteral("Priorité"));
    QMenu *assignees = m_menu->addMenu(QStringLiteral("Assigné"));
    // Only these submenus have rows with pictures. Label and type rows have an empty icon, so the
    // base style's own check is enough for them.
    for (QMenu *withPictures : {statuses, priorities, assignees})
        withPictures->setStyle(m_rowStyle);
    // The filter stores the status's group key, while the row shows its label.
    for (const IssueStatus &status : m_store.availableStatuses())
        addRow(*statuses, status.label(), StatusIcon::menuImage(status), &IssueFilters::statuses,
               status.groupKey());

    for (const PriorityLevel level : allPriorityLevels())
        addRow(*priorities, PriorityIcon::label(level), PriorityIcon::menuImage(level),
               &IssueFilters::priorities, level);

    // Having no assignee is represented by a reserved value in the same set as the user ids, so
    // this row works like the ones after it and can be combined with them.
    addRow(*assignees, QStringLiteral("Non assigné"), Avatar::menuImage(std::nullopt),
           &IssueFilters::assignees, IssueFilters::unassigned());
    for (const JiraUser &user : m_store.availableAssignees())
        addRow(*assignees, user.name, Avatar::menuImage(user), &IssueFilters::assignees, user.id);

    // Skipped when there are no labels, so that no submenu opens empty; the same goes for types
    // below.
    if (!m_store.availableLabels().isEmpty()) {
        QMenu *labels = m_menu->addMenu(QStringLiteral("Étiquette"));
        for (const QString &label : m_store.availableLabels())
            addRow(*labels, label, QIcon(), &IssueFilters::labels, label);
    }
    if (!m_store.availableTypes().isEmpty()) {
        QMenu *types = m_menu->addMenu(QStringLiteral("Type"));
        for (const IssueType &type : m_store.availableTypes())
            addRow(*types, type.name, QIcon(), &IssueFilters::types, type.name);
    }

    if (!m_store.filters().isEmpty()) {
        m_menu->addSeparator();
        QAction *clear = m_menu->addAction(Symbols::icon(QStringLiteral("xmark.circle"), TextStyle::primary),
                                           QStringLiteral("Effacer les filtres"));
        // Default-made filters replace the whole value at once, so the store gets one change
        // rather than one per field.
        connect(clear, &QAction::triggered, this, [this] { m_store.setFilters(IssueFilters()); });
    }
}
