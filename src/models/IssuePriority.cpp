#include "models/IssuePriority.h"

#include <QHash>

QString IssuePriority::displayName() const
{
    // Only the standard names are translated, exactly: "Highest " with a trailing space is the site's own
    // name.
    static const QHash<QString, QString> standard{
        {u"highest"_qs, u"Urgente"_qs}, {u"high"_qs, u"Haute"_qs},        {u"medium"_qs, u"Moyenne"_qs},
        {u"low"_qs, u"Basse"_qs},       {u"lowest"_qs, u"Très basse"_qs},
    };
    return standard.value(name.toLower(), name);
}

size_t qHash(const IssuePriority &priority, size_t seed)
{
    return qHashMulti(seed, priority.id, priority.name, priority.level);
}
