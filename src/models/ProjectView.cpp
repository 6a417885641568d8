/*
 * Converts project views to and from their raw text. Parsing compares against toRaw() for each
 * listed view, so the two directions can't drift apart.
 */
#include "models/ProjectView.h"

QString toRaw(ProjectView value)
{
    switch (value) {
    case ProjectView::all:
        return QStringLiteral("all");
    case ProjectView::active:
        return QStringLiteral("active");
    case ProjectView::backlog:
        return QStringLiteral("backlog");
    }
    // Each case returns above; a new one needs its own return, since getting here is undefined
    // behaviour.
    Q_UNREACHABLE();
}

std::optional<ProjectView> projectViewFromRaw(QStringView raw)
{
    // A view left out of allProjectViews() could be written as text but not read back.
    for (const ProjectView value : allProjectViews()) {
        if (toRaw(value) == raw)
            return value;
    }
    return std::nullopt;
}

const QList<ProjectView> &allProjectViews()
{
    static const QList<ProjectView> all = {ProjectView::all, ProjectView::active, ProjectView::backlog};
    return all;
}
