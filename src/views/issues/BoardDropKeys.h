#pragma once

#include <QString>
#include <QStringList>

#include <set>

// The issues a drop on a board column moves, in order: a dropped key that is checked brings every checked
// issue along, any other dropped text stands for itself alone. Each key comes once, at its first place, so
// that no issue gets two status changes from one drop.
QStringList boardDropKeys(const QStringList &dropped, const std::set<QString> &checked);
