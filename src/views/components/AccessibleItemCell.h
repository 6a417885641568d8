#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;

// One child of an item view as an accessibility client reads it, as Qt 6.4 reads it: a row's item (a list's
// item, a table's cell), a header's section, the corner of a table with both headers; or the cell a client
// asks for where the view has none (a row that has gone), which answers that it is not there: no index, no
// extent, not selected, no text, no place on screen.
class AccessibleItemCell : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    enum class Kind
    {
        Item,
        ColumnHeader,
        RowHeader,
        Corner,
        Absent
    };

    static AccessibleItemCell *item(QAbstractItemView *view, const QModelIndex &index);
    static AccessibleItemCell *header(QAbstractItemView *view, Qt::Orientation orientation, int section);
    static AccessibleItemCell *corner(QAbstractItemView *view);
    static AccessibleItemCell *absent(QAbstractItemView *view);

    Kind kind() const { return m_kind; }
    QModelIndex index() const { return m_index; }
    int section() const { return m_section; }
    // Moves a header's section when sections are added or removed before it.
    void setSection(int section) { m_section = section; }

    bool isValid() const override;
    QObject *object() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface *table() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    AccessibleItemCell(QAbstractItemView *view, Kind kind, const QModelIndex &index,
                       Qt::Orientation orientation, int section);

    bool viewAlive() const;
    QHeaderView *headerView() const;
    void selectCell();
    void unselectCell();

    QPointer<QAbstractItemView> m_view;
    Kind m_kind;
    QPersistentModelIndex m_index;
    Qt::Orientation m_orientation;
    int m_section;
};
