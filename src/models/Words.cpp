/*
 * Looks for listed words inside a folded name, stopping at the first hit.
 */
#include "models/Words.h"

namespace Words {

bool containsAny(const QString &folded, std::initializer_list<QStringView> words)
{
    for (QStringView word : words) {
        if (folded.contains(word))
            return true;
    }
    return false;
}

} // namespace Words
