#include "models/JiraUser.h"

#include "models/OptionalHash.h"
#include "models/Text.h"

#include <QStringList>

namespace {

// Names are split on the plain space only: a tab or a no-break space belongs to the word.
QStringList words(const QString &name)
{
    return name.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QString JiraUser::initials() const
{
    QString result;
    const QStringList parts = words(name);
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
        // A user-perceived character, so an accented letter or an emoji stays whole.
        const QStringList characters = Text::graphemes(parts.at(i));
        if (!characters.isEmpty())
            result += characters.first();
    }
    if (result.isEmpty())
        return u"?"_qs;
    return result.toUpper();
}

QString JiraUser::firstName() const
{
    const QStringList parts = words(name);
    return parts.isEmpty() ? name : parts.first();
}

size_t qHash(const JiraUser &user, size_t seed)
{
    return qHashMulti(seed, user.id, user.name, user.email, user.avatarURL);
}
