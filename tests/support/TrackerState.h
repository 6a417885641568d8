#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The fake tracker's data. Records are kept as the JSON the tracker sends, so a test can put any
// shape (a missing key, a wrong type) into an answer.
struct TrackerState
{
    QJsonObject myself;
    QList<QJsonObject> projects;
    QHash<QString, QJsonArray> projectStatuses;
    QJsonArray priorities;
    // Everyone the user search finds; assignable users per project key.
    QJsonArray users;
    QHash<QString, QJsonArray> assignableUsers;
    // Issues in the order searches return them.
    QList<QJsonObject> issues;
    QHash<QString, QJsonArray> comments;
    QHash<QString, QJsonArray> transitions;
    // Issue keys a search answers for a given JQL text; every issue when the text is not listed.
    QHash<QString, QStringList> searchResults;
    // Contents of attachments by id.
    QHash<QString, QByteArray> files;
};
