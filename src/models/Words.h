#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// The vocabulary tables match words as plain substrings of an already folded name.
namespace Words {

bool containsAny(const QString &folded, std::initializer_list<QStringView> words);

} // namespace Words
