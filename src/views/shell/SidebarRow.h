#pragma once

#include "models/IssueScope.h"
#include "models/Project.h"

#include <QString>

#include <optional>

// One row of the sidebar's list. Only scope, project and sub-rows can be chosen; each carries the scope it
// selects.
struct SidebarRow
{
    enum class Kind
    {
        // A section's title ("Activité", "Favoris", "Projets").
        header,
        // One of the fixed scopes: the user's issues, recent ones, reported ones, an activity week.
        scope,
        // A project of the site, under "Favoris" or "Projets".
        project,
        // The active sprint or the backlog of the project on screen, under its row.
        projectView,
        // "Chargement…" or "Aucun projet", dimmed, while the site's projects are missing.
        status,
    };

    Kind kind = Kind::header;
    QString title;
    // The symbol drawn before the title; none for headers, project rows and the status text.
    QString symbol;
    std::optional<IssueScope> scope;
    // The project of a project row or sub-row.
    std::optional<Project> project;
    // The number drawn at the row's end; 0 draws none.
    int badge = 0;

    bool isSelectable() const { return scope.has_value(); }
    // Two rows are the same row, whatever their texts and badge, when they are of one kind and carry the same
    // scope and the same project id: rows of a project are identified by its id.
    bool isSameRow(const SidebarRow &other) const
    {
        if (kind != other.kind || scope != other.scope)
            return false;
        if (project || other.project)
            return project && other.project && project->id == other.project->id;
        return scope || title == other.title;
    }

    bool operator==(const SidebarRow &) const = default;
};
