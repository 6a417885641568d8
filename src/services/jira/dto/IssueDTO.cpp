/*
 * Turns one issue of the tracker into the application's model in two steps: `read()` takes the
 * members out of the JSON and throws when the id or the key is missing, then `model()` converts
 * them and fills the gaps with defaults. The order inside `model()` matters at its end, where the
 * history is built from the creation date and reporter already set on the issue.
 */
#include "services/jira/dto/IssueDTO.h"

#include "services/AttachmentRefs.h"
#include "services/JiraDate.h"

#include <algorithm>

namespace {

// The project of an issue read without its project: the key's first piece ("ABC" of "ABC-12").
QString projectKeyOf(const QString &issueKey)
{
    // Empty pieces are skipped, so a key that is empty or made of dashes alone leaves no piece,
    // and the project key is then empty.
    const QStringList pieces = issueKey.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

} // namespace

IssueDTO IssueDTO::read(const JsonReader &reader)
{
    return IssueDTO{reader.string("id"), reader.string("key"), reader.record<FieldsDTO>("fields"),
                    reader.optionalRecord<ChangelogDTO>("changelog"),
                    reader.optionalRecord<RenderedFieldsDTO>("renderedFields")};
}

Issue IssueDTO::model(const QDateTime &now) const
{
    Issue issue;
    issue.id = id;
    issue.key = key;
    issue.summary = fields.summary.value_or(u"(sans titre)"_qs);
    issue.status = fields.status ? fields.status->model() : IssueStatus(u"?"_qs, u"Inconnu"_qs, std::nullopt);
    if (fields.priority)
        issue.priority = fields.priority->model();
    if (fields.assignee)
        issue.assignee = fields.assignee->model();
    if (fields.reporter)
        issue.reporter = fields.reporter->model();
    issue.labels = fields.labels.value_or(QStringList());
    if (fields.issuetype)
        issue.type = fields.issuetype->model();
    issue.projectKey = fields.project ? fields.project->key : projectKeyOf(key);
    // Both dates fall back to the same instant, so an issue with neither has equal creation and
    // update dates.
    issue.created = JiraDate::parse(fields.created).value_or(now);
    issue.updated = JiraDate::parse(fields.updated).value_or(now);
    if (fields.duedate)
        issue.dueDate = JiraDate::parseDay(*fields.duedate);
    if (fields.description) {
        // The attachment ids come from the rendered description. When it is missing or yields
        // none, the description is taken over unannotated.
        const QStringList ids =
            AttachmentRefs::ids(renderedFields ? renderedFields->description : std::nullopt);
        qsizetype cursor = 0;
        issue.description = ids.isEmpty() ? *fields.description : fields.description->annotated(ids, cursor);
        issue.descriptionCut = fields.descriptionCut;
    }
    if (fields.parent)
        issue.parent = fields.parent->model();
    for (const ParentDTO &subtask : fields.subtasks.value_or(QList<ParentDTO>()))
        issue.subtasks.append(subtask.model());
    // Stays false whatever the answer contained, history included.
    issue.hasDetails = false;
    for (const AttachmentDTO &attachment : fields.attachment.value_or(QList<AttachmentDTO>()))
        issue.attachments.append(attachment.model(now));
    // Without a history the activity stays empty, creation included. With one, a creation event is
    // made up from the issue's own date and reporter and put first, the place the stable sort
    // relies on for ties.
    if (changelog) {
        issue.activity.append({issue.created, issue.reporter, ActivityEvent::Created{}});
        issue.activity.append(changelog->events());
        // Stable: the creation stays before history entries of the same instant.
        std::stable_sort(issue.activity.begin(), issue.activity.end(),
                         [](const ActivityEvent &a, const ActivityEvent &b) { return a.date < b.date; });
    }
    return issue;
}
