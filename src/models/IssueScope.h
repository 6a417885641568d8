#pragma once

#include "models/ActivityPeriod.h"
#include "models/ProjectView.h"

#include <QHashFunctions>
#include <QString>

#include <utility>
#include <variant>

// Which issues the issues screen shows. Backends load a list for it and the store caches lists by it, so two
// scopes are the same exactly when their case and payload are equal.
struct IssueScope
{
    // Assigned to the signed-in user.
    struct MyIssues
    {
        bool operator==(const MyIssues &) const = default;
    };
    // Viewed recently by the user.
    struct Recent
    {
        bool operator==(const Recent &) const = default;
    };
    // Reported by the user.
    struct Reported
    {
        bool operator==(const Reported &) const = default;
    };
    // One view of one project; the key is compared exactly.
    struct Project
    {
        QString key;
        ProjectView view = ProjectView::all;
        bool operator==(const Project &) const = default;
    };
    // With activity in a week or month.
    struct Activity
    {
        ActivityPeriod period;
        bool operator==(const Activity &) const = default;
    };

    std::variant<MyIssues, Recent, Reported, Project, Activity> value;

    static IssueScope myIssues() { return {MyIssues{}}; }
    static IssueScope recent() { return {Recent{}}; }
    static IssueScope reported() { return {Reported{}}; }
    static IssueScope project(QString key, ProjectView view) { return {Project{std::move(key), view}}; }
    static IssueScope activity(ActivityPeriod period) { return {Activity{period}}; }

    bool operator==(const IssueScope &) const = default;
};

size_t qHash(const IssueScope &scope, size_t seed = 0);
