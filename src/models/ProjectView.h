#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What part of a project's issues a project scope shows.
enum class ProjectView
{
    all,
    active,
    backlog,
};

QString toRaw(ProjectView value);
// The case whose raw text is exactly this one (case-sensitive), else none.
std::optional<ProjectView> projectViewFromRaw(QStringView raw);
// Every case, in declaration order.
const QList<ProjectView> &allProjectViews();

inline size_t qHash(ProjectView value, size_t seed = 0)
{
    return qHash(toRaw(value), seed);
}
