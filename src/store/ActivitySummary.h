#pragma once

#include "models/Issue.h"
#include "models/IssueStatus.h"
#include "store/IssueSlice.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What happened to the issues of an activity period, from the events each issue kept for it. The lists keep
// the issues' order and hold an issue at most once; done and advanced exclude each other, created may share
// issues with either.
struct ActivitySummary
{
    // The status a bare status name of an issue's history stands for, in the issue's project.
    using StatusResolver = std::function<IssueStatus(const QString &name, const QString &projectKey)>;

    // Reached a done status during the period, even if reopened afterwards (a cancelled status is no finish).
    QList<Issue> done;
    // Changed status without reaching done.
    QList<Issue> advanced;
    QList<Issue> created;
    // Display names of the events' authors: two people sharing a name count once.
    QSet<QString> people;

    static ActivitySummary of(const IssueSlice &issues, const StatusResolver &resolve);

    bool operator==(const ActivitySummary &) const = default;
};

size_t qHash(const ActivitySummary &summary, size_t seed = 0);
