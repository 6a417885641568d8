#pragma once

#include <QAccessibleObject>
#include <QHash>

class AccessibleItemCell;
class QAbstractItemView;
class QHeaderView;

// What an accessibility client reads of an item view (a list, the calendar's table): Qt 6.4's own reading —
// role, name, rows, cells, headers, selection — but for the cell at a row and column. The desktop's bridge
// answers a client's table questions (a row's extent, whether a cell is selected, the cell at an index) by
// calling through the cell the table gives for that row and column, unchecked; Qt's interface gives none for
// a row the view does not have, and a client that read the row count before the list emptied (the filter
// typed in) crashed the program with its next question. Here every row and column a client may ask has a
// cell: the view's own where it has one, otherwise one that answers that it is not there.
class AccessibleItemView : public QAccessibleObject, public QAccessibleTableInterface
{
public:
    explicit AccessibleItemView(QAbstractItemView *view);
    ~AccessibleItemView() override;

    // The interface for an object asked under one of its class names: list and table views; none for any
    // other class.
    static QAccessibleInterface *forClass(const QString &className, QObject *object);

    bool isValid() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QAccessibleInterface *cellAt(int row, int column) const override;
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The header sections before the cells: a table view's, none for a list.
    QHeaderView *horizontalHeader() const;
    QHeaderView *verticalHeader() const;
    // The child index of a cell of the model, or -1.
    int logicalIndex(const QModelIndex &index) const;

private:
    QAbstractItemView *view() const;
    int indexOfCell(const AccessibleItemCell &cell) const;
    void forgetChildren();

    QAccessible::Role m_role;
    // The children made so far, by child index; the bridge knows them by their ids.
    mutable QHash<int, QAccessible::Id> m_children;
    // The one cell that answers for every row and column the view does not have.
    mutable QAccessible::Id m_absent = 0;
};
