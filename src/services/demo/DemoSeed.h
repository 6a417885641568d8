#pragma once

#include "models/ActivityEvent.h"
#include "models/Comment.h"
#include "models/Issue.h"
#include "models/IssuePriority.h"
#include "models/IssueStatus.h"
#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "models/Project.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The built-in content of the demo workspace: its people, vocabulary, projects, issues, descriptions and
// comment threads. The constants are built once and shared; make() turns the fixtures into fresh domain
// values dated relative to the moment it runs, so the demo always looks recently active.
namespace DemoSeed {

// What make() returns; each field fills the demo service's state of the same name.
struct Seed
{
    // One per fixture row, in row order.
    QList<Issue> issues;
    // Keys of the issues in the current sprint.
    QSet<QString> sprint;
    // Comment threads by issue key, oldest first.
    QHash<QString, QList<Comment>> threads;
    // Viewed issue keys, most recent first.
    QStringList history;
    // Activity by issue key, oldest first; one entry per issue.
    QHash<QString, QList<ActivityEvent>> events;
};

// The demo's own user, signed in whenever the demo runs.
const JiraUser &me();
const JiraUser &maelys();
const JiraUser &basile();
const JiraUser &oriane();
const JiraUser &gaspard();
const JiraUser &naima();
// The six users above, own user first: the assignable users of every demo project.
const QList<JiraUser> &users();
// The customer who writes to the support desk; she is not among the assignable users.
JiraUser customer();

const QList<IssueStatus> &statuses();
const QList<IssuePriority> &priorities();
const QList<IssueType> &types();
const QList<Project> &projects();

// Every date is now moved by a whole number of milliseconds; comment ids are drawn afresh at each call.
Seed make(const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace DemoSeed
