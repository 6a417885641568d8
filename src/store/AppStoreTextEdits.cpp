#include "store/AppStore.h"

#include "models/Text.h"
#include "services/IssueService.h"

// Every rollback below restores its field only where the copy still holds what its own edit set, so a later
// edit of the same field that the backend accepted is not undone by an earlier one that it refused.

void AppStore::rename(const QString &key, const QString &summary,
                      const std::optional<QString> &titleWhenEditingBegan)
{
    const std::optional<Issue> current = issue(key);
    // A title left as the editor showed it is not sent, even when a reload has changed it meanwhile: sending
    // it would undo someone else's rename.
    if (!current || current->summary == summary || titleWhenEditingBegan == summary)
        return;
    mutate(key, [&](Issue &issue) { issue.summary = summary; });
    commit(
        key, *current,
        [summary](Issue &issue, const Issue &was) {
            if (issue.summary == summary)
                issue.summary = was.summary;
        },
        [key, summary](IssueService &service) {
            return service.update(key, IssueFieldUpdate::summary(summary));
        },
        UnsentWork(key, QStringLiteral(u"le titre ") + UnsentWork::named(summary))
            .withTitle(DetailDrafts::Title{summary, current->summary}),
        WrittenText::title);
}

ADFNode AppStore::descriptionDocument(const QString &markdown, const Issue &issue) const
{
    // People mentioned before stay linkable even when no other source knows them any more.
    const QList<JiraUser> known = issue.description ? issue.description->mentionedUsers() : QList<JiraUser>();
    return documentFrom(markdown, known + mentionCandidates(issue.key, std::nullopt));
}

void AppStore::setDescription(const QString &markdown, const QString &key)
{
    const std::optional<Issue> current = issue(key);
    if (!current)
        return;
    // Only the beginning of that description is known here: saving would put it in place of the whole.
    if (current->descriptionCut) {
        toast(QStringLiteral(u"Cette description est trop longue pour être modifiée ici : modifie-la dans le "
                             u"navigateur."),
              QStringLiteral("exclamationmark.triangle.fill"), true);
        return;
    }
    const std::optional<ADFNode> before = current->description;
    std::optional<ADFNode> after;
    if (!Text::trimWhitespace(markdown).isEmpty())
        after = descriptionDocument(markdown, *current);
    mutate(key, [&](Issue &issue) { issue.description = after; });
    commit(
        key, *current,
        [after](Issue &issue, const Issue &was) {
            if (issue.description == after)
                issue.description = was.description;
        },
        [key, after](IssueService &service) {
            return service.update(key, IssueFieldUpdate::description(after));
        },
        after ? UnsentWork(key, QStringLiteral(u"la description")).withDescription(markdown)
              : UnsentWork(key, QStringLiteral(u"le retrait de la description")),
        WrittenText::description);
}

void AppStore::setDueDate(std::optional<QDate> dueDate, const QString &key)
{
    const std::optional<Issue> current = issue(key);
    if (!current)
        return;
    mutate(key, [&](Issue &issue) { issue.dueDate = dueDate; });
    commit(
        key, *current,
        [dueDate](Issue &issue, const Issue &was) {
            if (issue.dueDate == dueDate)
                issue.dueDate = was.dueDate;
        },
        [key, dueDate](IssueService &service) {
            return service.update(key, IssueFieldUpdate::dueDate(dueDate));
        },
        UnsentWork(key, dueDate ? QStringLiteral(u"l'échéance du ") +
                                      dueDate->toString(QStringLiteral("dd/MM/yyyy"))
                                : QStringLiteral(u"le retrait de l'échéance")));
}
