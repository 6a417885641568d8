/*
 * Puts the program's interfaces ahead of Qt's: once install() has registered create(), a class
 * name Qt asks about goes through four makers in turn, and the first that knows it answers.
 */
#include "views/components/AccessibleFactory.h"

#include "views/components/AccessibleItemView.h"
#include "views/components/AccessibleLineEdit.h"
#include "views/components/AccessibleScrollArea.h"
#include "views/components/AccessibleSpinBox.h"

#include <QAccessible>

void AccessibleFactory::install()
{
    QAccessible::installFactory(&AccessibleFactory::create);
}

QAccessibleInterface *AccessibleFactory::create(const QString &className, QObject *object)
{
    if (QAccessibleInterface *area = AccessibleScrollArea::forClass(className, object))
        return area;
    if (QAccessibleInterface *field = AccessibleLineEdit::forClass(className, object))
        return field;
    if (QAccessibleInterface *box = AccessibleSpinBox::forClass(className, object))
        return box;
    // Null here leaves the class to the next factory.
    return AccessibleItemView::forClass(className, object);
}
