#pragma once

#include "models/Issue.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Issues spread over eight projects, with labels and due dates, in three statuses: ten thousand unless told.
// Every summary holds "tableau", so that a filter on it keeps every row.
inline QList<Issue> manyIssues(int count = 10'000)
{
    const QList<IssueStatus> statuses{
        IssueStatus(QStringLiteral("1"), QStringLiteral("À faire"), QStringLiteral("new")),
        IssueStatus(QStringLiteral("3"), QStringLiteral("En cours"), QStringLiteral("indeterminate")),
        IssueStatus(QStringLiteral("5"), QStringLiteral("Terminé"), QStringLiteral("done"))};
    const QStringList projects{QStringLiteral("WEB"), QStringLiteral("API"),  QStringLiteral("IOS"),
                               QStringLiteral("OPS"), QStringLiteral("DATA"), QStringLiteral("DOC"),
                               QStringLiteral("PAY"), QStringLiteral("SEC")};
    QList<Issue> issues;
    issues.reserve(count);
    // In UTC, as both backends give their dates: a local time would cost a time-zone look-up per date.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        Issue issue;
        issue.projectKey = projects.at(i % projects.size());
        issue.key = issue.projectKey + QLatin1Char('-') + QString::number(i + 1);
        issue.id = QString::number(i + 1);
        issue.summary =
            QStringLiteral("Corriger l'affichage du tableau de bord numéro ") + QString::number(i);
        issue.status = statuses.at(i % statuses.size());
        issue.labels =
            QStringList{QStringLiteral("ui"), QStringLiteral("backend"), QStringLiteral("urgent")}.mid(0,
                                                                                                       i % 4);
        if (i % 5 == 0)
            issue.dueDate = now.date().addDays(i % 11 - 5);
        issue.updated = now.addSecs(-60 * i);
        issues.append(issue);
    }
    return issues;
}
