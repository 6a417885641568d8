/*
 * Builds the list of keys a drop moves, with a set beside it to skip repeats.
 */
#include "BoardDropKeys.h"

#include <QSet>

QStringList boardDropKeys(const QStringList &dropped, const std::set<QString> &checked)
{
    QStringList keys;
    QSet<QString> taken;
    const auto take = [&](const QString &key) {
        if (!taken.contains(key)) {
            taken.insert(key);
            keys.append(key);
        }
    };
    for (const QString &text : dropped) {
        // With A, B and C checked, dropping B gives A, B, C, the set's sorted order.
        if (checked.contains(text)) {
            for (const QString &key : checked)
                take(key);
        } else {
            take(text);
        }
    }
    return keys;
}
