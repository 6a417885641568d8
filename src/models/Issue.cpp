#include "models/Issue.h"

#include "models/OptionalHash.h"
#include "models/Slug.h"
#include "models/Text.h"

std::optional<ActivityEvent> Issue::lastActivity() const
{
    std::optional<ActivityEvent> latest;
    for (const ActivityEvent &event : activity) {
        // Strictly later only, so the first of several events at the same date wins.
        if (!latest || event.date > latest->date)
            latest = event;
    }
    return latest;
}

qint64 Issue::number() const
{
    const QStringList pieces = key.split(u'-', Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? QString() : pieces.last();
    return Text::parseInteger(last).value_or(0);
}

QString Issue::branchName() const
{
    const QString slug = slugified(summary);
    QString branch = u"feature/"_qs + key;
    if (!slug.isEmpty())
        branch += u'-' + slug;
    return branch;
}

size_t qHash(const Issue &issue, size_t seed)
{
    return qHashMulti(seed, issue.id, issue.key, issue.summary, issue.status, issue.priority, issue.assignee,
                      issue.reporter, issue.labels, issue.type, issue.projectKey, issue.created,
                      issue.updated, issue.dueDate, issue.description, issue.parent, issue.subtasks,
                      issue.hasDetails, issue.activity, issue.attachments);
}
