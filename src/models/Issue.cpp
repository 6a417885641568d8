#include "models/Issue.h"

#include "models/OptionalHash.h"
#include "models/Slug.h"
#include "models/Text.h"

#include <algorithm>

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
    // The last piece between hyphens that is not empty; read without splitting, as every list orders by it.
    QStringView rest(key);
    while (rest.endsWith(u'-'))
        rest.chop(1);
    return Text::parseInteger(rest.sliced(rest.lastIndexOf(u'-') + 1)).value_or(0);
}

namespace {

// What a tracker key may hold: ASCII letters, digits, "_" and "-".
bool isKeyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'-';
}

} // namespace

QString Issue::branchName() const
{
    // The key comes from the tracker as it is, and the branch name is pasted into shells: it stops at the
    // first character no key holds, so no quote, space, "$", ";" or line break comes along.
    const auto end = std::find_if_not(key.cbegin(), key.cend(), isKeyCharacter);
    const QString slug = slugified(summary);
    QString branch = u"feature/"_qs;
    branch += QStringView(key.cbegin(), end);
    if (!slug.isEmpty())
        branch += u'-' + slug;
    return branch;
}

size_t qHash(const Issue &issue, size_t seed)
{
    return qHashMulti(seed, issue.id, issue.key, issue.summary, issue.status, issue.priority, issue.assignee,
                      issue.reporter, issue.labels, issue.type, issue.projectKey, issue.created,
                      issue.updated, issue.dueDate, issue.description, issue.descriptionCut, issue.parent,
                      issue.subtasks, issue.hasDetails, issue.activity, issue.attachments);
}
