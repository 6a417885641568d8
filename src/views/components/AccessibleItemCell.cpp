/*
 * Answers a client's questions about one child of an item view, reading the view and its model
 * anew at each call and keeping no text, place or state of its own. Four static makers fix the
 * kind, and the methods that read the model check isValid() first, because a client can hold a
 * cell after its row, or the whole view, has gone. Header cells are fetched through the view's own
 * interface, which numbers the children. The toggle action also goes there when the view selects
 * whole rows or columns.
 */
#include "views/components/AccessibleItemCell.h"

#include "views/components/AccessibleItemView.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

AccessibleItemCell::AccessibleItemCell(QAbstractItemView *view, Kind kind, const QModelIndex &index,
                                       Qt::Orientation orientation, int section)
    : m_view(view)
    , m_kind(kind)
    , m_index(index)
    , m_orientation(orientation)
    , m_section(section)
{
}

// An item is known by its persistent index alone, which follows the row as others are inserted or
// removed before it; the orientation and the section of -1 are fillers that no item path reads.
AccessibleItemCell *AccessibleItemCell::item(QAbstractItemView *view, const QModelIndex &index)
{
    return new AccessibleItemCell(view, Kind::Item, index, Qt::Horizontal, -1);
}

// A header has no model index, so its section is a plain number that must be moved through
// setSection() when the model changes.
AccessibleItemCell *AccessibleItemCell::header(QAbstractItemView *view, Qt::Orientation orientation,
                                               int section)
{
    return new AccessibleItemCell(view, orientation == Qt::Horizontal ? Kind::ColumnHeader : Kind::RowHeader,
                                  {}, orientation, section);
}

AccessibleItemCell *AccessibleItemCell::corner(QAbstractItemView *view)
{
    return new AccessibleItemCell(view, Kind::Corner, {}, Qt::Horizontal, -1);
}

AccessibleItemCell *AccessibleItemCell::absent(QAbstractItemView *view)
{
    return new AccessibleItemCell(view, Kind::Absent, {}, Qt::Horizontal, -1);
}

// The view pointer turns null by itself when the view is destroyed, and a living view may have no
// model: both are ruled out before the model is read.
bool AccessibleItemCell::viewAlive() const
{
    return m_view && m_view->model();
}

// An item is valid while its persistent index is, so removing its row ends it. A header is checked
// against the model's present count: with 3 columns, sections 0 to 2 are valid and 3 is not. The
// corner stands for no data and stays valid.
bool AccessibleItemCell::isValid() const
{
    switch (m_kind) {
    case Kind::Item:
        return viewAlive() && m_index.isValid();
    case Kind::ColumnHeader:
    case Kind::RowHeader: {
        if (!viewAlive())
            return false;
        const QAbstractItemModel *model = m_view->model();
        const int sections = m_kind == Kind::ColumnHeader ? model->columnCount(m_view->rootIndex())
                                                          : model->rowCount(m_view->rootIndex());
        return m_section >= 0 && m_section < sections;
    }
    case Kind::Corner:
        return true;
    case Kind::Absent:
        break;
    }
    return false;
}

QObject *AccessibleItemCell::object() const
{
    return nullptr;
}

QAccessibleInterface *AccessibleItemCell::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *AccessibleItemCell::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view);
}

QAccessibleInterface *AccessibleItemCell::child(int) const
{
    return nullptr;
}

int AccessibleItemCell::childCount() const
{
    return 0;
}

int AccessibleItemCell::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QString AccessibleItemCell::text(QAccessible::Text t) const
{
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
        return {};
    const QAbstractItemModel *model = m_view->model();
    const int role = t == QAccessible::Name ? Qt::AccessibleTextRole : Qt::AccessibleDescriptionRole;
    QString value;
    switch (m_kind) {
    case Kind::Item:
        value = model->data(m_index, role).toString();
        // Only the name falls back on the displayed text: an item with no accessible text is still
        // read by what it shows, while an empty description stays empty.
        if (value.isEmpty() && t == QAccessible::Name)
            value = model->data(m_index, Qt::DisplayRole).toString();
        break;
    case Kind::ColumnHeader:
    case Kind::RowHeader:
        value = model->headerData(m_section, m_orientation, role).toString();
        if (value.isEmpty() && t == QAccessible::Name)
            value = model->headerData(m_section, m_orientation, Qt::DisplayRole).toString();
        break;
    case Kind::Corner:
    case Kind::Absent:
        break;
    }
    return value;
}

void AccessibleItemCell::setText(QAccessible::Text, const QString &text)
{
    if (m_kind == Kind::Item && isValid() && (m_index.flags() & Qt::ItemIsEditable))
        m_view->model()->setData(m_index, text);
}

QHeaderView *AccessibleItemCell::headerView() const
{
    const auto *table = qobject_cast<const QTableView *>(m_view);
    if (!table)
        return nullptr;
    return m_orientation == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
}

QRect AccessibleItemCell::rect() const
{
    if (!isValid())
        return {};
    switch (m_kind) {
    case Kind::Item: {
        // visualRect() is relative to the viewport, so the viewport's offset in the view and the
        // view's place on screen are both added: (0, 20) with a viewport at (30, 25) in a view at
        // (100, 200) gives (130, 245).
        QRect rect = m_view->visualRect(m_index);
        if (!rect.isNull())
            rect.translate(m_view->viewport()->mapTo(m_view, QPoint(0, 0)) +
                           m_view->mapToGlobal(QPoint(0, 0)));
        return rect;
    }
    case Kind::ColumnHeader:
    case Kind::RowHeader: {
        const QHeaderView *header = headerView();
        if (!header)
            return {};
        const QPoint zero = header->mapToGlobal(QPoint(0, 0));
        const int size = header->sectionSize(m_section);
        const int position = header->sectionPosition(m_section);
        return m_orientation == Qt::Horizontal ? QRect(zero.x() + position, zero.y(), size, header->height())
                                               : QRect(zero.x(), zero.y() + position, header->width(), size);
    }
    case Kind::Corner:
    case Kind::Absent:
        break;
    }
    return {};
}

// The absent cell takes the role of the item it is given in place of, so a client sees an ordinary
// cell or list item that reports itself invalid.
QAccessible::Role AccessibleItemCell::role() const
{
    switch (m_kind) {
    case Kind::Item:
    case Kind::Absent:
        return qobject_cast<const QTableView *>(m_view) ? QAccessible::Cell : QAccessible::ListItem;
    case Kind::ColumnHeader:
        return QAccessible::ColumnHeader;
    case Kind::RowHeader:
        return QAccessible::RowHeader;
    case Kind::Corner:
        break;
    }
    return QAccessible::Pane;
}

QAccessible::State AccessibleItemCell::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    if (m_kind == Kind::ColumnHeader || m_kind == Kind::RowHeader) {
        if (const QHeaderView *header = headerView()) {
            state.invisible = !header->testAttribute(Qt::WA_WState_Visible);
            state.disabled = !header->isEnabled();
        }
        return state;
    }
    if (m_kind != Kind::Item)
        return state;
    // Both rectangles are in screen coordinates. An item with no place on screen has a null
    // rectangle, which intersects nothing, so it counts as invisible too.
    const QRect shown(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    if (!shown.intersects(rect()))
        state.invisible = true;
    const QItemSelectionModel *selection = m_view->selectionModel();
    if (selection && selection->isSelected(m_index))
        state.selected = true;
    if (selection && selection->currentIndex() == m_index)
        state.focused = true;
    // A model with no check state gives an invalid value that reads as 0, unchecked; a partly
    // checked item is not reported as checked either. Being checkable needs both the flag and a
    // valid value.
    const QVariant checkState = m_index.data(Qt::CheckStateRole);
    if (checkState.toInt() == Qt::Checked)
        state.checked = true;
    const Qt::ItemFlags flags = m_index.flags();
    if ((flags & Qt::ItemIsUserCheckable) && checkState.isValid())
        state.checkable = true;
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        if (m_view->selectionMode() == QAbstractItemView::MultiSelection)
            state.multiSelectable = true;
        if (m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
            state.extSelectable = true;
    }
    return state;
}

// The casts matter: with several base classes, each interface lies at its own address within the
// object, and a bare this returned as void * would point at the wrong one. Headers and the corner
// offer neither interface.
void *AccessibleItemCell::interface_cast(QAccessible::InterfaceType t)
{
    if (m_kind != Kind::Item && m_kind != Kind::Absent)
        return nullptr;
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool AccessibleItemCell::isSelected() const
{
    if (m_kind != Kind::Item || !isValid() || !m_view->selectionModel())
        return false;
    return m_view->selectionModel()->isSelected(m_index);
}

// The header is fetched as a child of the view, so the client gets the same registered cell as by
// browsing. Column headers follow the corner: column 2 is child 3 when there is a vertical header.
QList<QAccessibleInterface *> AccessibleItemCell::columnHeaderCells() const
{
    auto *table = dynamic_cast<AccessibleItemView *>(this->table());
    if (m_kind != Kind::Item || !isValid() || !table || !table->horizontalHeader())
        return {};
    const int vHeader = table->verticalHeader() ? 1 : 0;
    QAccessibleInterface *header = table->child(m_index.column() + vHeader);
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

// A row header opens its line of children: with 3 columns and both headers a line holds 4, so row
// 1 has its header at (1 + 1) * 4 = 8.
QList<QAccessibleInterface *> AccessibleItemCell::rowHeaderCells() const
{
    auto *table = dynamic_cast<AccessibleItemView *>(this->table());
    if (m_kind != Kind::Item || !isValid() || !table || !table->verticalHeader())
        return {};
    const int hHeader = table->horizontalHeader() ? 1 : 0;
    QAccessibleInterface *header = table->child((m_index.row() + hHeader) * (table->columnCount() + 1));
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

// A list shows one column of its model, so its items answer 0 whichever column that is.
int AccessibleItemCell::columnIndex() const
{
    if (m_kind != Kind::Item || !isValid())
        return -1;
    return qobject_cast<const QTableView *>(m_view) ? m_index.column() : 0;
}

int AccessibleItemCell::rowIndex() const
{
    return m_kind == Kind::Item && isValid() ? m_index.row() : -1;
}

int AccessibleItemCell::columnExtent() const
{
    return m_kind == Kind::Item && isValid() ? 1 : 0;
}

int AccessibleItemCell::rowExtent() const
{
    return m_kind == Kind::Item && isValid() ? 1 : 0;
}

QAccessibleInterface *AccessibleItemCell::table() const
{
    return QAccessible::queryAccessibleInterface(m_view);
}

QStringList AccessibleItemCell::actionNames() const
{
    if (m_kind != Kind::Item)
        return {};
    return {toggleAction()};
}

void AccessibleItemCell::doAction(const QString &actionName)
{
    if (actionName != toggleAction())
        return;
    if (isSelected())
        unselectCell();
    else
        selectCell();
}

QStringList AccessibleItemCell::keyBindingsForAction(const QString &) const
{
    return {};
}

void AccessibleItemCell::selectCell()
{
    if (m_kind != Kind::Item || !isValid() || m_view->selectionMode() == QAbstractItemView::NoSelection)
        return;
    QAccessibleInterface *table = this->table();
    QAccessibleTableInterface *rows = table ? table->tableInterface() : nullptr;
    // Where the view chooses whole rows or columns, the table interface does the work, since it
    // applies the selection mode to lines; only single items are handled below.
    switch (m_view->selectionBehavior()) {
    case QAbstractItemView::SelectItems:
        break;
    case QAbstractItemView::SelectColumns:
        if (rows)
            rows->selectColumn(m_index.column());
        return;
    case QAbstractItemView::SelectRows:
        if (rows)
            rows->selectRow(m_index.row());
        return;
    }
    // The selection model does not enforce the view's mode, so the earlier choice is cleared by
    // hand.
    if (m_view->selectionMode() == QAbstractItemView::SingleSelection)
        m_view->clearSelection();
    m_view->selectionModel()->select(m_index, QItemSelectionModel::Select);
}

void AccessibleItemCell::unselectCell()
{
    if (m_kind != Kind::Item || !isValid() || m_view->selectionMode() == QAbstractItemView::NoSelection)
        return;
    QAccessibleInterface *table = this->table();
    QAccessibleTableInterface *rows = table ? table->tableInterface() : nullptr;
    switch (m_view->selectionBehavior()) {
    case QAbstractItemView::SelectItems:
        break;
    case QAbstractItemView::SelectColumns:
        if (rows)
            rows->unselectColumn(m_index.column());
        return;
    case QAbstractItemView::SelectRows:
        if (rows)
            rows->unselectRow(m_index.row());
        return;
    }
    // Where the user can choose one item only, the last one chosen stays.
    const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
    if (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection &&
        m_view->selectionModel()->selectedIndexes().size() <= 1)
        return;
    m_view->selectionModel()->select(m_index, QItemSelectionModel::Deselect);
}
