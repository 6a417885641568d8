#pragma once

#include <QObject>

// Deleter for smart pointers to objects that may still have events queued for them, such as a
// network reply or the manager that made it: Qt deletes them once control is back in the loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
