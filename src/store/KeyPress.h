#pragma once

#include <QHashFunctions>
#include <QString>
#include <Qt>

// A key-down event as the list and board keys see it: the key, the modifiers held and the text the key
// typed. The window's key filter makes one from its own key event, so the store never sees a widget event.
struct KeyPress
{
    // A Qt::Key value.
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // What the key typed with the modifiers held; empty for keys that type nothing.
    QString text;

    bool operator==(const KeyPress &) const = default;
};

size_t qHash(const KeyPress &press, size_t seed = 0);
