#include "views/components/AccessibleScrollArea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

AccessibleScrollArea::AccessibleScrollArea(QAbstractScrollArea *area)
    : QAccessibleWidget(area, QAccessible::Client)
{
}

QAccessibleInterface *AccessibleScrollArea::forClass(const QString &className, QObject *object)
{
    // Asked with each class name of the object's line in turn, from its own up: a class Qt has an interface
    // of its own for (a text view, an item view) is answered as what it is before its line reaches these two.
    if (className != u"QScrollArea" && className != u"QAbstractScrollArea")
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(object);
    return area ? new AccessibleScrollArea(area) : nullptr;
}

QAbstractScrollArea *AccessibleScrollArea::area() const
{
    return static_cast<QAbstractScrollArea *>(object());
}

bool AccessibleScrollArea::isValid() const
{
    return QAccessibleWidget::isValid() && area()->viewport();
}

QWidgetList AccessibleScrollArea::shownParts() const
{
    QWidgetList parts;
    if (QWidget *viewport = area()->viewport())
        parts.append(viewport);
    // A scroll bar is read through the container that holds it beside the viewport.
    for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
        if (bar && bar->isVisible() && bar->parentWidget())
            parts.append(bar->parentWidget());
    }
    if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
        parts.append(corner);
    return parts;
}

int AccessibleScrollArea::childCount() const
{
    return isValid() ? int(shownParts().size()) : 0;
}

QAccessibleInterface *AccessibleScrollArea::child(int index) const
{
    if (!isValid())
        return nullptr;
    const QWidgetList parts = shownParts();
    if (index < 0 || index >= parts.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(parts.at(index));
}

int AccessibleScrollArea::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !isValid())
        return -1;
    auto *widget = qobject_cast<QWidget *>(child->object());
    return widget ? int(shownParts().indexOf(widget)) : -1;
}

QAccessibleInterface *AccessibleScrollArea::childAt(int x, int y) const
{
    if (!isValid() || !area()->isVisible())
        return nullptr;
    const QPoint point(x, y);
    for (QWidget *part : shownParts()) {
        if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(point))
            return QAccessible::queryAccessibleInterface(part);
    }
    return nullptr;
}
