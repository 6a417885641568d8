/*
 * Builds the JSON records that tests put into the tracker's state or into scripted pages, and
 * queues such pages as replies. The record builders are static and touch no tracker, so the same
 * records serve both uses. The two page methods wrap their records in an object and pass it to
 * enqueue for the route of the search, so pages queued one after another answer successive
 * searches in that order.
 */
#include "support/FakeTracker.h"

#include <QJsonArray>

QJsonObject FakeTracker::issueRecord(const QString &key, const QString &summary, const QString &timestamp)
{
    // The project key is what stands before the first hyphen: "P0-1" belongs to "P0".
    const QString projectKey = key.section(u'-', 0, 0);
    const QJsonObject status{{u"id"_qs, u"3"_qs},
                             {u"name"_qs, u"In Progress"_qs},
                             {u"statusCategory"_qs, QJsonObject{{u"key"_qs, u"indeterminate"_qs}}}};
    // An empty summary is replaced by one made from the key, such as "Ticket P0-1", so a record
    // with no summary text cannot be had from here.
    const QJsonObject fields{{u"summary"_qs, summary.isEmpty() ? u"Ticket "_qs + key : summary},
                             {u"status"_qs, status},
                             {u"project"_qs, QJsonObject{{u"id"_qs, u"1"_qs}, {u"key"_qs, projectKey}}},
                             {u"created"_qs, timestamp},
                             {u"updated"_qs, timestamp}};
    return QJsonObject{{u"id"_qs, u"id-"_qs + key}, {u"key"_qs, key}, {u"fields"_qs, fields}};
}

QList<QJsonObject> FakeTracker::issueRecords(const QString &projectKey, int first, int count)
{
    QList<QJsonObject> records;
    for (int n = first; n < first + count; ++n)
        records.append(issueRecord(projectKey + u'-' + QString::number(n)));
    return records;
}

QList<QJsonObject> FakeTracker::projectRecords(int first, int count)
{
    QList<QJsonObject> records;
    for (int n = first; n < first + count; ++n) {
        // Padding makes the names sort as text in the order of their numbers: "0009" comes before
        // "0010", whereas "9" would come after "10". This holds up to 9999. For n = 7 the record
        // has id 20007, key "P7" and name "Projet 0007".
        const QString number = QString::number(n).rightJustified(4, u'0');
        records.append(QJsonObject{{u"id"_qs, QString::number(20000 + n)},
                                   {u"key"_qs, u"P"_qs + QString::number(n)},
                                   {u"name"_qs, u"Projet "_qs + number}});
    }
    return records;
}

std::optional<bool> FakeTracker::optionalFlag(int code)
{
    if (code < 0)
        return std::nullopt;
    return code != 0;
}

QJsonObject FakeTracker::userRecord(const QString &accountId, const QString &displayName)
{
    return QJsonObject{{u"accountId"_qs, accountId}, {u"displayName"_qs, displayName}};
}

void FakeTracker::enqueueProjectPage(const QList<QJsonObject> &projects, std::optional<bool> isLast)
{
    QJsonArray values;
    for (const QJsonObject &project : projects)
        values.append(project);
    QJsonObject page{{u"values"_qs, values}};
    // Absent and false give different pages: false is written out, absent leaves the member out.
    if (isLast)
        page.insert(u"isLast", *isLast);
    enqueue("GET", u"rest/api/3/project/search"_qs, ScriptedReply::json(200, page));
}

void FakeTracker::enqueueSearchPage(const QList<QJsonObject> &issues,
                                    const std::optional<QString> &nextPageToken, std::optional<bool> isLast)
{
    QJsonArray records;
    for (const QJsonObject &issue : issues)
        records.append(issue);
    QJsonObject page{{u"issues"_qs, records}};
    if (nextPageToken)
        page.insert(u"nextPageToken", *nextPageToken);
    if (isLast)
        page.insert(u"isLast", *isLast);
    enqueue("POST", u"rest/api/3/search/jql"_qs, ScriptedReply::json(200, page));
}
