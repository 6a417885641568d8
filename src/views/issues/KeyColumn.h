#pragma once

#include <QHash>
#include <QStringList>

// The width of the key column shared by every row of a list, so that keys line up across groups.
class KeyColumn
{
public:
    // The widest key in the row's key font, rounded up, plus 4, kept between 36 and 150; 36 with no key.
    static int width(const QStringList &keys);

    // The same, each key measured once for the life of this object: a list asks again at every keystroke of
    // the search field, mostly for keys it has measured before.
    int widthOf(const QStringList &keys);

    static constexpr int minimum = 36;
    static constexpr int maximum = 150;

private:
    static int clamped(qreal widest);

    QHash<QString, qreal> m_measured;
};
