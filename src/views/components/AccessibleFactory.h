#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// Gives the program's own accessible interfaces to the widgets whose Qt 6.4 interfaces a screen reader's
// ordinary questions crash or freeze: scroll areas, one-line fields, spin boxes and item views.
class AccessibleFactory
{
public:
    // Called once the application exists, before any window is made: Qt asks the factory installed last
    // first, before its own, for each class name of an object's line from its own up.
    static void install();

private:
    static QAccessibleInterface *create(const QString &className, QObject *object);
};
