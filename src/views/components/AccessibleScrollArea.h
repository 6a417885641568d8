#pragma once

#include <QAccessibleWidget>
#include <QWidget>

class QAbstractScrollArea;

// What an accessibility client reads of a scroll area: the viewport, then the scroll bars that are shown,
// then the corner widget, in Qt's own order, role and names. Qt 6.4's own interface returns the child at any
// index it is asked without checking it, and the desktop's bridge hands it the client's index as it came;
// a scroll bar hides between a client's reading the count and its asking for the last child whenever the
// content shrinks (an editor closing, another issue shown), and the read past the end crashed the program.
// Here the count, the children and each child's index are read from one list, and an index outside it
// answers "no child".
class AccessibleScrollArea : public QAccessibleWidget
{
public:
    explicit AccessibleScrollArea(QAbstractScrollArea *area);

    // The interface for an object asked under one of its class names: every scroll area that Qt itself would
    // give its plain scroll area interface to takes this one instead; none for any other class.
    static QAccessibleInterface *forClass(const QString &className, QObject *object);

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QAbstractScrollArea *area() const;
    QWidgetList shownParts() const;
};
