#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// How the issue list is split into groups; stored in the preferences by its raw text.
enum class Grouping
{
    status,
    assignee,
    priority,
    project,
    none,
};

// Every case, in declaration order.
inline const QList<Grouping> &allGroupings()
{
    static const QList<Grouping> all{Grouping::status, Grouping::assignee, Grouping::priority,
                                     Grouping::project, Grouping::none};
    return all;
}

// The raw text is the case's name.
inline QString toRaw(Grouping grouping)
{
    switch (grouping) {
    case Grouping::status:
        return QStringLiteral("status");
    case Grouping::assignee:
        return QStringLiteral("assignee");
    case Grouping::priority:
        return QStringLiteral("priority");
    case Grouping::project:
        return QStringLiteral("project");
    case Grouping::none:
        return QStringLiteral("none");
    }
    Q_UNREACHABLE();
    return {};
}

// The French name shown to the user, the same wherever a grouping is named.
inline QString label(Grouping grouping)
{
    switch (grouping) {
    case Grouping::status:
        return QStringLiteral("Statut");
    case Grouping::assignee:
        return QStringLiteral("Assigné");
    case Grouping::priority:
        return QStringLiteral("Priorité");
    case Grouping::project:
        return QStringLiteral("Projet");
    case Grouping::none:
        return QStringLiteral("Aucun");
    }
    Q_UNREACHABLE();
    return {};
}

// The case whose raw text is exactly `raw` (case included), or none.
inline std::optional<Grouping> groupingFromRaw(QStringView raw)
{
    for (const Grouping candidate : allGroupings()) {
        if (toRaw(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

inline size_t qHash(Grouping grouping, size_t seed = 0)
{
    return qHash(static_cast<int>(grouping), seed);
}
