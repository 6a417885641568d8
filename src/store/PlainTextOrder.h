#pragma once

#include <QString>
#include <QStringView>

// The order of texts used for keys and identifiers: canonically composed forms compared by Unicode scalar
// values, independent of the user's locale (so "ABC" sorts before "AB" + lower case letters and every
// upper-case ASCII letter before every lower-case one).
namespace PlainTextOrder {

// The form compared; canonically equivalent texts give the same one.
QString comparable(const QString &text);
// Orders two texts already in comparable form.
bool lessComparable(QStringView a, QStringView b);
bool less(const QString &a, const QString &b);

} // namespace PlainTextOrder
