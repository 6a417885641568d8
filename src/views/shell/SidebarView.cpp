/*
 * Lays the sidebar out as a header, a list and a foot of badges, and keeps the list's selection
 * and the store's scope in step both ways. A change in the store goes through refreshRows(), which
 * renews the rows and then selects the one for the store's selection; a row selected by the user
 * goes through chooseSelectedRow() back to the store. m_syncing tells the two apart, so a
 * selection set from the store is not sent back as a choice. Mouse presses pass through
 * eventFilter() first, which settles where the keyboard goes.
 */
#include "views/shell/SidebarView.h"

#include "store/AppStore.h"
#include "views/components/MenuText.h"
#include "views/components/TextFocus.h"
#include "views/shell/DemoBadge.h"
#include "views/shell/SidebarDelegate.h"
#include "views/shell/SidebarModel.h"
#include "views/shell/WorkspaceHeader.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"
#include "views/update/UpdateBadge.h"

#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>

SidebarView::SidebarView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_header(new WorkspaceHeader(store, opener, this))
    , m_list(new QListView(this))
    , m_model(new SidebarModel(this))
    , m_updateBadge(new UpdateBadge(updater, this))
    , m_demoBadge(new DemoBadge(opener, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The list takes all the spare height, which holds the badges at the bottom of the column.
    column->addWidget(m_list, 1);
    auto *foot = new QVBoxLayout;
    foot->setSpacing(0);
    foot->addWidget(m_updateBadge);
    foot->addWidget(m_demoBadge);
    column->addLayout(foot);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent.
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The rows draw their own plates on the sidebar's background.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // A click on a scope takes the keyboard to the list; one on a heading or the space below the scopes
    // leaves a text being written with it (see eventFilter).
    m_list->setFocusPolicy(Qt::TabFocus);
    // A list's mouse events are delivered to its viewport, so the filter has to be installed
    // there, not on the list.
    m_list->viewport()->installEventFilter(this);

    // This must come after setModel(), which gives the list a new selection model; calling
    // setModel() again would leave this connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_syncing)
            chooseSelectedRow();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &SidebarView::showProjectMenu);
    // The scope is among these because it decides which project shows its sub-rows, not only which
    // row is selected.
    for (auto changed :
         {&AppStore::projectsChanged, &AppStore::favoriteProjectsChanged, &AppStore::loadErrorChanged,
          &AppStore::myOpenIssuesChanged, &AppStore::scopeChanged})
        connect(&m_store, changed, this, &SidebarView::refreshRows);
    connect(&m_store, &AppStore::isDemoChanged, this, [this] { m_demoBadge->setVisible(m_store.isDemo()); });
    m_demoBadge->setVisible(m_store.isDemo());
    // The connections tell only of later changes, so the rows are filled once by hand.
    refreshRows();
}

void SidebarView::paintEvent(QPaintEvent *)
{
    // A faint wash sets the sidebar apart from the issues beside it.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::primary(palette(), 0.035));
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double click arrives as its own event type, so both are handled alike.
    if (watched == m_list->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex index = m_list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Empty space gives an invalid index, which has no flags, and so counts with the headings.
        if (index.flags().testFlag(Qt::ItemIsSelectable))
            m_list->setFocus(Qt::MouseFocusReason);
        else
            TextFocus::takeOnClick(*m_list);
    }
    // The event goes on to the list, which still does the selecting.
    return QWidget::eventFilter(watched, event);
}

void SidebarView::refreshRows()
{
    // The rows come first: a reset drops the selection, and the row to select has to be looked up
    // among the new ones.
    m_model->setRows(SidebarModel::rows(m_store));
    syncSelection();
}

void SidebarView::syncSelection()
{
    // The flag gets its former value back on each way out, the early returns included.
    const QScopedValueRollback syncing(m_syncing, true);
    const std::optional<IssueScope> selection = m_store.sidebarSelection();
    const int row = selection ? m_model->rowOf(*selection) : -1;
    QItemSelectionModel *selectionModel = m_list->selectionModel();
    if (row < 0) {
        selectionModel->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    // Without this return, a mere change of the badge would scroll the list back to the selected
    // row after the user had scrolled away from it.
    if (selectionModel->isSelected(index) && selectionModel->currentIndex() == index)
        return;
    // The current row moves with the selection, so the arrow keys start from the scope on show.
    selectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void SidebarView::chooseSelectedRow()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // A selection cleared by the list (a click on empty space) leaves the scope as it is.
    if (selected.isEmpty()) {
        syncSelection();
        return;
    }
    // Single selection leaves at most one index here, and a row can be selected only if it carries
    // a scope, so the store is given a real one.
    m_store.setSidebarSelection(m_model->row(selected.first().row()).scope);
}

void SidebarView::chooseCurrentRow()
{
    // The current row can differ from the selected one, when the keyboard has moved without
    // selecting.
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !current.flags().testFlag(Qt::ItemIsSelectable))
        return;
    // Already chosen when the arrows brought the keyboard here: the selection, and so the scope, stay.
    m_list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void SidebarView::showProjectMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    const SidebarRow &row = m_model->row(index.row());
    // Sub-rows hold a project as well, but only the project's own row has the menu.
    if (row.kind != SidebarRow::Kind::project || !row.project)
        return;
    QMenu menu(this);
    fillProjectMenu(menu, m_store, *row.project);
    // exec() runs an event loop in which the store may change and the rows be replaced, so row
    // must not be used after it.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void SidebarView::fillProjectMenu(QMenu &menu, AppStore &store, const Project &project)
{
    const bool favorite = store.favoriteProjects().contains(project.key);
    // The actions keep their own copy of the key, since the project passed in may be gone by the
    // time one is triggered.
    const QString key = project.key;
    QAction *toggle = menu.addAction(
        Symbols::icon(favorite ? QStringLiteral("star.slash") : QStringLiteral("star"), TextStyle::primary),
        favorite ? QStringLiteral("Retirer des favoris") : QStringLiteral("Ajouter aux favoris"));
    // With the store as context the connection ends with it, so the reference captured here cannot
    // outlive the store.
    QObject::connect(toggle, &QAction::triggered, &store, [&store, key] { store.toggleFavorite(key); });
    QAction *create = menu.addAction(Symbols::icon(QStringLiteral("square.and.pencil"), TextStyle::primary),
                                     QStringLiteral("Nouveau ticket dans ") + MenuText::plain(key));
    QObject::connect(create, &QAction::triggered, &store, [&store, key] { store.newIssue(key); });
}
