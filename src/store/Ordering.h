#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// How issues are ordered inside a list or group; stored in the preferences by its raw text.
enum class Ordering
{
    priority,
    updated,
    created,
    key,
    manual,
};

// Every case, in declaration order.
inline const QList<Ordering> &allOrderings()
{
    static const QList<Ordering> all{Ordering::priority, Ordering::updated, Ordering::created, Ordering::key,
                                     Ordering::manual};
    return all;
}

// The raw text is the case's name.
inline QString toRaw(Ordering ordering)
{
    switch (ordering) {
    case Ordering::priority:
        return QStringLiteral("priority");
    case Ordering::updated:
        return QStringLiteral("updated");
    case Ordering::created:
        return QStringLiteral("created");
    case Ordering::key:
        return QStringLiteral("key");
    case Ordering::manual:
        return QStringLiteral("manual");
    }
    Q_UNREACHABLE();
    return {};
}

// The French name shown to the user, the same wherever an ordering is named.
inline QString label(Ordering ordering)
{
    switch (ordering) {
    case Ordering::priority:
        return QStringLiteral("Priorité");
    case Ordering::updated:
        return QStringLiteral("Mise à jour");
    case Ordering::created:
        return QStringLiteral("Création");
    case Ordering::key:
        return QStringLiteral("Numéro");
    case Ordering::manual:
        return QStringLiteral("Ordre Jira");
    }
    Q_UNREACHABLE();
    return {};
}

// The case whose raw text is exactly `raw` (case included), or none.
inline std::optional<Ordering> orderingFromRaw(QStringView raw)
{
    for (const Ordering candidate : allOrderings()) {
        if (toRaw(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

inline size_t qHash(Ordering ordering, size_t seed = 0)
{
    return qHash(static_cast<int>(ordering), seed);
}
