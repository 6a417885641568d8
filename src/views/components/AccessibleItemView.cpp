/*
 * Presents a list or table view to accessibility clients as one flat run of children, numbered
 * line by line, with a table's headers in the first line and column. child() makes a cell when it
 * is first asked for and keeps its registered id in m_children; logicalIndex() and indexOfCell()
 * do the reverse sum, and the two directions must agree. modelChange() renumbers the cells already
 * made, and child() checks a known cell's number before handing it out. The selection methods work
 * in model rows and columns, on the view's selection model.
 */
#include "views/components/AccessibleItemView.h"

#include "views/components/AccessibleItemCell.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QTableView>

// The role set here decides list or table for the object's whole life; since forClass() admits no
// other class, a List role means the casts to QListView succeed.
AccessibleItemView::AccessibleItemView(QAbstractItemView *view)
    : QAccessibleObject(view)
    , m_role(qobject_cast<QTableView *>(view) ? QAccessible::Table : QAccessible::List)
{
}

// The absent cell is registered apart from m_children, so it is deleted apart.
AccessibleItemView::~AccessibleItemView()
{
    forgetChildren();
    if (m_absent)
        QAccessible::deleteAccessibleInterface(m_absent);
}

// A subclass is caught when Qt asks for the name of its list or table ancestor. Null leaves the
// object to other factories.
QAccessibleInterface *AccessibleItemView::forClass(const QString &className, QObject *object)
{
    if (className != u"QListView" && className != u"QTableView")
        return nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(object);
    return view ? new AccessibleItemView(view) : nullptr;
}

QAbstractItemView *AccessibleItemView::view() const
{
    return static_cast<QAbstractItemView *>(object());
}

// The base check comes first: view() is null once the widget has gone.
bool AccessibleItemView::isValid() const
{
    return QAccessibleObject::isValid() && view()->model();
}

QHeaderView *AccessibleItemView::horizontalHeader() const
{
    const auto *table = qobject_cast<const QTableView *>(view());
    return table ? table->horizontalHeader() : nullptr;
}

QHeaderView *AccessibleItemView::verticalHeader() const
{
    const auto *table = qobject_cast<const QTableView *>(view());
    return table ? table->verticalHeader() : nullptr;
}

// A list shows one column however many its model has: 5 columns count as 1, and none stays 0.
int AccessibleItemView::columnCount() const
{
    const QAbstractItemModel *model = view()->model();
    if (!model)
        return 0;
    const int columns = model->columnCount(view()->rootIndex());
    return m_role == QAccessible::List ? qMin(1, columns) : columns;
}

int AccessibleItemView::rowCount() const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

// Turns a model index into a child number, or -1 for an index of another model, another parent, or
// a column the list does not show. With 3 columns and both headers a line holds 4 children, so row
// 1, column 2 is (1 + 1) * 4 + 2 + 1 = 11.
int AccessibleItemView::logicalIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != view()->model() || index.parent() != view()->rootIndex())
        return -1;
    if (m_role == QAccessible::List) {
        const auto *list = qobject_cast<const QListView *>(view());
        return index.column() == list->modelColumn() ? index.row() : -1;
    }
    const int vHeader = verticalHeader() ? 1 : 0;
    const int hHeader = horizontalHeader() ? 1 : 0;
    return (index.row() + hHeader) * (columnCount() + vHeader) + index.column() + vHeader;
}

QAccessible::Role AccessibleItemView::role() const
{
    return m_role;
}

QAccessible::State AccessibleItemView::state() const
{
    QAccessible::State state;
    const QWidget *widget = view();
    if (!widget->testAttribute(Qt::WA_WState_Visible))
        state.invisible = true;
    if (widget->focusPolicy() != Qt::NoFocus)
        state.focusable = true;
    if (widget->hasFocus())
        state.focused = true;
    if (!widget->isEnabled())
        state.disabled = true;
    if (widget->isWindow()) {
        if (widget->windowFlags() & Qt::WindowSystemMenuHint)
            state.movable = true;
        if (widget->minimumSize() != widget->maximumSize())
            state.sizeable = true;
        if (widget->isActiveWindow())
            state.active = true;
    }
    return state;
}

QString AccessibleItemView::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return view()->accessibleDescription();
    return view()->accessibleName();
}

QRect AccessibleItemView::rect() const
{
    if (!view()->isVisible())
        return {};
    return QRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
}

// indexAt() expects viewport coordinates, so the viewport's offset is taken off before mapping:
// for a view at (100, 200) with its viewport at (30, 25), the screen point (140, 235) becomes (10,
// 10).
QAccessibleInterface *AccessibleItemView::childAt(int x, int y) const
{
    const QPoint viewportOffset = view()->viewport()->mapTo(view(), QPoint(0, 0));
    const QPoint position = view()->mapFromGlobal(QPoint(x, y) - viewportOffset);
    const QModelIndex index = view()->indexAt(position);
    return index.isValid() ? child(logicalIndex(index)) : nullptr;
}

// Headers and the corner count as children: 2 rows of 3 columns with both headers make 3 * 4 = 12.
int AccessibleItemView::childCount() const
{
    if (!view()->model())
        return 0;
    if (m_role == QAccessible::List)
        return columnCount() > 0 ? rowCount() : 0;
    const int vHeader = verticalHeader() ? 1 : 0;
    const int hHeader = horizontalHeader() ? 1 : 0;
    return (rowCount() + hHeader) * (columnCount() + vHeader);
}

// The inverse of child(). Column headers follow the corner on the first line; a row header starts
// its line, one further down than its section because of the header line. An item whose row has
// gone gives -1 through its invalid index.
int AccessibleItemView::indexOfCell(const AccessibleItemCell &cell) const
{
    switch (cell.kind()) {
    case AccessibleItemCell::Kind::Item:
        return logicalIndex(cell.index());
    case AccessibleItemCell::Kind::ColumnHeader:
        return cell.section() + (verticalHeader() ? 1 : 0);
    case AccessibleItemCell::Kind::RowHeader:
        return (cell.section() + 1) * (columnCount() + 1);
    case AccessibleItemCell::Kind::Corner:
        return 0;
    case AccessibleItemCell::Kind::Absent:
        break;
    }
    return -1;
}

// A cell of another view is refused by comparing its table, since its number would mean nothing
// here.
int AccessibleItemView::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const AccessibleItemCell *>(child);
    if (!cell || !view()->model() || cell->table() != this)
        return -1;
    return indexOfCell(*cell);
}

QAccessibleInterface *AccessibleItemView::parent() const
{
    QObject *parent = view()->parent();
    if (!parent)
        return nullptr;
    // A combo box's list is read as the combo box's own, past the container that holds it.
    if (qstrcmp(parent->metaObject()->className(), "QComboBoxPrivateContainer") == 0)
        return QAccessible::queryAccessibleInterface(parent->parent());
    return QAccessible::queryAccessibleInterface(parent);
}

QAccessibleInterface *AccessibleItemView::child(int index) const
{
    const QAbstractItemModel *model = view()->model();
    const int columns = columnCount();
    // Stopping at zero columns also keeps the division below from a zero divisor when a table has
    // no vertical header.
    if (!model || index < 0 || columns == 0)
        return nullptr;
    // Ids are kept rather than pointers: an interface deleted elsewhere then reads as null instead
    // of dangling. The static cast holds because only cells are stored here.
    if (const auto known = m_children.constFind(index); known != m_children.constEnd()) {
        // A child made before the model changed unseen (no client listening then) may stand for another
        // row now: it is made again.
        auto *cell = static_cast<AccessibleItemCell *>(QAccessible::accessibleInterface(*known));
        if (cell && indexOfCell(*cell) == index)
            return cell;
        QAccessible::deleteAccessibleInterface(*known);
        m_children.remove(index);
    }

    AccessibleItemCell *cell = nullptr;
    if (m_role == QAccessible::List) {
        const auto *list = qobject_cast<const QListView *>(view());
        const QModelIndex item = model->index(index, list->modelColumn(), view()->rootIndex());
        if (!item.isValid())
            return nullptr;
        cell = AccessibleItemCell::item(view(), item);
    } else {
        const int vHeader = verticalHeader() ? 1 : 0;
        const int hHeader = horizontalHeader() ? 1 : 0;
        int row = index / (columns + vHeader);
        int column = index % (columns + vHeader);
        if (vHeader && column == 0) {
            cell = hHeader && row == 0 ? AccessibleItemCell::corner(view())
                                       : AccessibleItemCell::header(view(), Qt::Vertical, row - hHeader);
        } else if (hHeader && row == 0) {
            cell = AccessibleItemCell::header(view(), Qt::Horizontal, column - vHeader);
        } else {
            const QModelIndex item = model->index(row - hHeader, column - vHeader, view()->rootIndex());
            if (!item.isValid())
                return nullptr;
            cell = AccessibleItemCell::item(view(), item);
        }
        // A header number past the model's last row or column fails here. The cell is not
        // registered yet, so it is deleted directly.
        if (!cell->isValid()) {
            delete cell;
            return nullptr;
        }
    }
    // Registering hands the cell to Qt's accessibility cache, so from here on it must be deleted
    // by its id.
    m_children.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void *AccessibleItemView::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return nullptr;
}

// Row and column are the model's, headers not counted. A list takes column 0 and reads its own
// model column instead.
QAccessibleInterface *AccessibleItemView::cellAt(int row, int column) const
{
    if (row >= 0 && column >= 0 && row < rowCount() && column < columnCount()) {
        const auto *list = qobject_cast<const QListView *>(view());
        const QModelIndex index =
            view()->model()->index(row, list ? list->modelColumn() : column, view()->rootIndex());
        if (QAccessibleInterface *cell = child(logicalIndex(index)))
            return cell;
    }
    // Out-of-range requests share one absent cell, made on first need, so that the client gets a
    // cell and not null.
    if (!m_absent)
        m_absent = QAccessible::registerAccessibleInterface(AccessibleItemCell::absent(view()));
    return QAccessible::accessibleInterface(m_absent);
}

QAccessibleInterface *AccessibleItemView::caption() const
{
    return nullptr;
}

QAccessibleInterface *AccessibleItemView::summary() const
{
    return nullptr;
}

QString AccessibleItemView::columnDescription(int column) const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

QString AccessibleItemView::rowDescription(int row) const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->headerData(row, Qt::Vertical).toString() : QString();
}

// Counts the cells that have a child, which can be fewer than the selected indexes: a list skips
// those in columns it does not show.
int AccessibleItemView::selectedCellCount() const
{
    return int(selectedCells().size());
}

// Counts only columns selected over their whole height; a few chosen cells do not make one.
int AccessibleItemView::selectedColumnCount() const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection ? int(selection->selectedColumns().size()) : 0;
}

int AccessibleItemView::selectedRowCount() const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection ? int(selection->selectedRows().size()) : 0;
}

QList<QAccessibleInterface *> AccessibleItemView::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    const QItemSelectionModel *selection = view()->selectionModel();
    if (!selection)
        return cells;
    for (const QModelIndex &index : selection->selectedIndexes()) {
        if (QAccessibleInterface *cell = child(logicalIndex(index)))
            cells.append(cell);
    }
    return cells;
}

QList<int> AccessibleItemView::selectedColumns() const
{
    QList<int> columns;
    if (const QItemSelectionModel *selection = view()->selectionModel()) {
        for (const QModelIndex &index : selection->selectedColumns())
            columns.append(index.column());
    }
    return columns;
}

QList<int> AccessibleItemView::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel *selection = view()->selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool AccessibleItemView::isColumnSelected(int column) const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection && selection->isColumnSelected(column, view()->rootIndex());
}

bool AccessibleItemView::isRowSelected(int row) const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection && selection->isRowSelected(row, view()->rootIndex());
}

bool AccessibleItemView::selectRow(int row)
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!view()->model() || !selection)
        return false;
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    if (!index.isValid() || view()->selectionBehavior() == QAbstractItemView::SelectColumns)
        return false;
    switch (view()->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        // Where cells are chosen one by one, a row of several columns would be more than the one
        // choice allowed.
        if (view()->selectionBehavior() != QAbstractItemView::SelectRows && columnCount() > 1)
            return false;
        view()->clearSelection();
        break;
    case QAbstractItemView::ContiguousSelection:
        // A row next to the chosen run extends it, any other starts a new one: with rows 3 and 4
        // chosen, 5 gives 3 to 5, while 8 leaves only 8. The test on row 0 avoids asking about row
        // -1.
        if ((!row || !selection->isRowSelected(row - 1, view()->rootIndex())) &&
            !selection->isRowSelected(row + 1, view()->rootIndex()))
            view()->clearSelection();
        break;
    default:
        break;
    }
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool AccessibleItemView::selectColumn(int column)
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!view()->model() || !selection)
        return false;
    const QModelIndex index = view()->model()->index(0, column, view()->rootIndex());
    if (!index.isValid() || view()->selectionBehavior() == QAbstractItemView::SelectRows)
        return false;
    switch (view()->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        if (view()->selectionBehavior() != QAbstractItemView::SelectColumns && rowCount() > 1)
            return false;
        Q_FALLTHROUGH();
    case QAbstractItemView::ContiguousSelection:
        // With columns 1 and 2 chosen in contiguous selection, 3 extends the run and 5 replaces
        // it.
        if ((!column || !selection->isColumnSelected(column - 1, view()->rootIndex())) &&
            !selection->isColumnSelected(column + 1, view()->rootIndex()))
            view()->clearSelection();
        break;
    default:
        break;
    }
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Columns);
    return true;
}

bool AccessibleItemView::unselectRow(int row)
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!view()->model() || !selection)
        return false;
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    if (!index.isValid())
        return false;
    QItemSelection unselected(index, index);
    switch (view()->selectionMode()) {
    case QAbstractItemView::SingleSelection:
        // Once an item is chosen, the user cannot choose none.
        if (selectedRowCount() == 1)
            return false;
        break;
    // With rows 2 to 6 chosen out of 0 to 9, unselecting 4 deselects 4 to 9 and leaves 2 and 3.
    case QAbstractItemView::ContiguousSelection:
        if (selectedRowCount() == 1)
            return false;
        // Rows chosen on both sides: those below go too, so that the rest stays one run.
        if ((!row || selection->isRowSelected(row - 1, view()->rootIndex())) &&
            selection->isRowSelected(row + 1, view()->rootIndex()))
            unselected =
                QItemSelection(index, view()->model()->index(rowCount() - 1, 0, view()->rootIndex()));
        break;
    default:
        break;
    }
    // The range holds first-column indexes only; the Rows flag widens it to whole rows.
    selection->select(unselected, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool AccessibleItemView::unselectColumn(int column)
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!view()->model() || !selection)
        return false;
    const QModelIndex index = view()->model()->index(0, column, view()->rootIndex());
    if (!index.isValid())
        return false;
    QItemSelection unselected(index, index);
    switch (view()->selectionMode()) {
    case QAbstractItemView::SingleSelection:
        if (selectedColumnCount() == 1)
            return false;
        break;
    case QAbstractItemView::ContiguousSelection:
        if (selectedColumnCount() == 1)
            return false;
        // A gap in the middle would split the run, so the columns after it go too: with 1 to 4
        // chosen out of 0 to 5, unselecting 2 deselects 2 to 5 and leaves 1.
        if ((!column || selection->isColumnSelected(column - 1, view()->rootIndex())) &&
            selection->isColumnSelected(column + 1, view()->rootIndex()))
            unselected =
                QItemSelection(index, view()->model()->index(0, columnCount() - 1, view()->rootIndex()));
        break;
    default:
        break;
    }
    selection->select(unselected, QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
    return true;
}

// Deletes the registered cells themselves, not just their numbers; a pointer a caller still holds
// is dangling afterwards.
void AccessibleItemView::forgetChildren()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

// Keeps m_children true to the model after it has changed. Item cells follow by their persistent
// index, so only header sections are moved by hand; the numbers are then worked out afresh with
// the present column count, since one added column shifts every later line.
void AccessibleItemView::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (m_children.isEmpty())
        return;
    // A reset invalidates the persistent indexes, so there is nothing to carry over.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset) {
        forgetChildren();
        return;
    }
    // Positions are unchanged, and cells read their text when asked.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged)
        return;
    const bool rowsInserted = event->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted;
    const bool columnsInserted =
        event->modelChangeType() == QAccessibleTableModelChangeEvent::ColumnsInserted;
    const bool rowsRemoved = event->modelChangeType() == QAccessibleTableModelChangeEvent::RowsRemoved;
    const bool columnsRemoved = event->modelChangeType() == QAccessibleTableModelChangeEvent::ColumnsRemoved;
    // Each child made so far moves to its new index; one whose row, column or section has gone is dropped.
    QHash<int, QAccessible::Id> moved;
    // The new numbers go into a second table, since renumbering in place could overwrite a cell
    // not yet visited.
    for (const QAccessible::Id id : std::as_const(m_children)) {
        auto *cell = static_cast<AccessibleItemCell *>(QAccessible::accessibleInterface(id));
        if (!cell)
            continue;
        const bool rowHeader = cell->kind() == AccessibleItemCell::Kind::RowHeader;
        const bool columnHeader = cell->kind() == AccessibleItemCell::Kind::ColumnHeader;
        bool kept = true;
        if ((rowHeader && rowsInserted) || (columnHeader && columnsInserted)) {
            const int first = rowHeader ? event->firstRow() : event->firstColumn();
            const int last = rowHeader ? event->lastRow() : event->lastColumn();
            // Inserting rows 2 and 3 moves section 2 to 4 and leaves section 1.
            if (cell->section() >= first)
                cell->setSection(cell->section() + last - first + 1);
        } else if ((rowHeader && rowsRemoved) || (columnHeader && columnsRemoved)) {
            const int first = rowHeader ? event->firstRow() : event->firstColumn();
            const int last = rowHeader ? event->lastRow() : event->lastColumn();
            // Removing rows 2 and 3 moves section 5 to 3; sections 2 and 3 themselves are dropped.
            if (cell->section() > last)
                cell->setSection(cell->section() - (last - first + 1));
            else if (cell->section() >= first)
                kept = false;
        }
        // An item whose row or column has gone gives -1 here and is deleted below, as is a second
        // cell landing on a number already taken.
        const int index = kept ? indexOfCell(*cell) : -1;
        if (index >= 0 && !moved.contains(index))
            moved.insert(index, id);
        else
            QAccessible::deleteAccessibleInterface(id);
    }
    m_children = moved;
}
