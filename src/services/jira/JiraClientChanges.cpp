#include "services/jira/JiraClient.h"

#include "services/JiraDate.h"
#include "services/jira/dto/CommentDTO.h"
#include "services/jira/dto/CreatedIssueDTO.h"
#include "services/jira/dto/TransitionsDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QDateTime>
#include <QUuid>

#include <type_traits>
#include <variant>

namespace {

// Attachment each media node shows, noted by this program when it read the document. The tracker does
// not know the attribute and refuses documents that carry it.
const QString localAttachmentAttribute = u"kestreluxAttachmentID"_qs;

// A node written as JSON, without the local note. Recursion follows node nesting only, which writing a
// document bounds to ADFNode::maxDepth levels.
JSONValue withoutLocalNotes(const JSONValue &node)
{
    const JSONValue::Object *object = node.objectValue();
    if (!object)
        return node;
    JSONValue::Object copy = *object;
    const auto attrs = copy.find(u"attrs"_qs);
    if (attrs != copy.end() && attrs->objectValue() &&
        attrs->objectValue()->contains(localAttachmentAttribute)) {
        JSONValue::Object kept = *attrs->objectValue();
        kept.remove(localAttachmentAttribute);
        // Noting the attachment made the attributes when the node had none.
        if (kept.isEmpty())
            copy.erase(attrs);
        else
            *attrs = JSONValue(std::move(kept));
    }
    const auto content = copy.find(u"content"_qs);
    if (content != copy.end() && content->arrayValue()) {
        JSONValue::Array children;
        children.reserve(content->arrayValue()->size());
        for (const JSONValue &child : *content->arrayValue())
            children.append(withoutLocalNotes(child));
        *content = JSONValue(std::move(children));
    }
    return JSONValue(std::move(copy));
}

JSONValue documentJson(const ADFNode &document)
{
    return withoutLocalNotes(JSONValue::from(document));
}

JSONValue stringArray(const QStringList &texts)
{
    JSONValue::Array array;
    array.reserve(texts.size());
    for (const QString &text : texts)
        array.append(JSONValue(text));
    return JSONValue(std::move(array));
}

JSONValue withId(const QString &name, const QString &id)
{
    return JSONValue(JSONValue::Object{{name, JSONValue(id)}});
}

// The labels' operations: each label added, then each label removed.
JSONValue labelOperations(const IssueFieldUpdate::Labels &change)
{
    JSONValue::Array operations;
    for (const QString &label : change.added)
        operations.append(JSONValue(JSONValue::Object{{u"add"_qs, JSONValue(label)}}));
    for (const QString &label : change.removed)
        operations.append(JSONValue(JSONValue::Object{{u"remove"_qs, JSONValue(label)}}));
    return JSONValue(std::move(operations));
}

JSONValue fieldsBody(const QString &name, JSONValue value)
{
    return JSONValue(
        JSONValue::Object{{u"fields"_qs, JSONValue(JSONValue::Object{{name, std::move(value)}})}});
}

// What an update sends: the field's new value in "fields", or for the labels the operations of "update".
// Labels change by adding and removing some, never by sending the whole list as last read: that would take
// away the labels someone else added meanwhile and put back those they removed.
JSONValue updateBody(const IssueFieldUpdate &update)
{
    return std::visit(
        [](const auto &change) -> JSONValue {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, IssueFieldUpdate::Summary>) {
                return fieldsBody(u"summary"_qs, JSONValue(change.summary));
            } else if constexpr (std::is_same_v<Change, IssueFieldUpdate::Description>) {
                if (!change.description)
                    return fieldsBody(u"description"_qs, JSONValue(nullptr));
                return fieldsBody(u"description"_qs, documentJson(*change.description));
            } else if constexpr (std::is_same_v<Change, IssueFieldUpdate::Priority>) {
                return fieldsBody(u"priority"_qs, withId(u"id"_qs, change.priority.id));
            } else if constexpr (std::is_same_v<Change, IssueFieldUpdate::Labels>) {
                return JSONValue(JSONValue::Object{
                    {u"update"_qs, JSONValue(JSONValue::Object{{u"labels"_qs, labelOperations(change)}})}});
            } else {
                static_assert(std::is_same_v<Change, IssueFieldUpdate::DueDate>);
                if (!change.dueDate)
                    return fieldsBody(u"duedate"_qs, JSONValue(nullptr));
                return fieldsBody(u"duedate"_qs, JSONValue(JiraDate::day(*change.dueDate)));
            }
        },
        update.change);
}

const QString issuePrefix = u"rest/api/3/issue/"_qs;

} // namespace

QCoro::Task<QList<WorkflowTransition>> JiraClient::transitions(QString key, std::stop_token stop)
{
    const QString path = issuePrefix + pathSegment(key) + u"/transitions"_qs;
    const QByteArray answer = co_await data("GET", path, {}, std::nullopt, std::move(stop));
    co_return co_await decode<TransitionsDTO>(answer, [](const TransitionsDTO &page) {
        QList<WorkflowTransition> result;
        for (const TransitionsDTO::Transition &transition : page.transitions)
            result.append(transition.model());
        return result;
    });
}

QCoro::Task<void> JiraClient::perform(WorkflowTransition transition, QString key, std::stop_token stop)
{
    const QString path = issuePrefix + pathSegment(key) + u"/transitions"_qs;
    const JSONValue body(JSONValue::Object{{u"transition"_qs, withId(u"id"_qs, transition.id)}});
    co_await data("POST", path, {}, body, std::move(stop));
}

QCoro::Task<void> JiraClient::update(QString key, IssueFieldUpdate update, std::stop_token stop)
{
    const QString path = issuePrefix + pathSegment(key);
    co_await data("PUT", path, {}, updateBody(update), std::move(stop));
}

QCoro::Task<void> JiraClient::assign(QString key, std::optional<JiraUser> user, std::stop_token stop)
{
    const QString path = issuePrefix + pathSegment(key) + u"/assignee"_qs;
    const JSONValue accountId = user ? JSONValue(user->id) : JSONValue(nullptr);
    const JSONValue body(JSONValue::Object{{u"accountId"_qs, accountId}});
    co_await data("PUT", path, {}, body, std::move(stop));
}

QCoro::Task<Comment> JiraClient::addComment(QString key, ADFNode body, bool isInternal, std::stop_token stop)
{
    const QString path = issuePrefix + pathSegment(key) + u"/comment"_qs;
    JSONValue::Object members{{u"body"_qs, documentJson(body)}};
    if (isInternal) {
        // The service-desk property that makes the comment an internal note.
        const JSONValue internal(JSONValue::Object{{u"internal"_qs, JSONValue(true)}});
        const JSONValue property(
            JSONValue::Object{{u"key"_qs, JSONValue(u"sd.public.comment"_qs)}, {u"value"_qs, internal}});
        members.insert(u"properties"_qs, JSONValue(JSONValue::Array{property}));
    }
    const QByteArray answer = co_await data("POST", path, {}, JSONValue(std::move(members)), std::move(stop));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Comment comment;
    if (answer.isEmpty()) {
        // The site took the comment without saying what it made of it: it stands as it was sent, under an id
        // of its own, until the comments are read again. Taken for a failure, it would be posted twice.
        comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        comment.body = body;
        comment.created = now;
    } else {
        comment = co_await decode<CommentDTO>(answer,
                                              [now](const CommentDTO &record) { return record.model(now); });
    }
    // The answer of a service desk does not always tell; the note was asked for.
    if (isInternal)
        comment.isInternal = true;
    co_return comment;
}

QCoro::Task<QString> JiraClient::create(IssueDraft draft, std::stop_token stop)
{
    JSONValue::Object fields{{u"project"_qs, withId(u"key"_qs, draft.projectKey)},
                             {u"summary"_qs, JSONValue(draft.summary)}};
    if (draft.issueTypeID)
        fields.insert(u"issuetype"_qs, withId(u"id"_qs, *draft.issueTypeID));
    if (draft.description)
        fields.insert(u"description"_qs, documentJson(*draft.description));
    if (draft.priorityID)
        fields.insert(u"priority"_qs, withId(u"id"_qs, *draft.priorityID));
    if (draft.assigneeID)
        fields.insert(u"assignee"_qs, withId(u"accountId"_qs, *draft.assigneeID));
    // A new issue has no labels to clear: an empty list is not sent.
    if (!draft.labels.isEmpty())
        fields.insert(u"labels"_qs, stringArray(draft.labels));
    const JSONValue body(JSONValue::Object{{u"fields"_qs, JSONValue(std::move(fields))}});
    const QByteArray answer = co_await data("POST", u"rest/api/3/issue"_qs, {}, body, std::move(stop));
    co_return co_await decode<CreatedIssueDTO>(answer,
                                               [](const CreatedIssueDTO &created) { return created.key; });
}

QCoro::Task<QList<JiraUser>> JiraClient::searchUsers(QString query, std::stop_token stop)
{
    const Query items{{u"query"_qs, query}, {u"maxResults"_qs, u"20"_qs}};
    const QByteArray answer =
        co_await data("GET", u"rest/api/3/user/search"_qs, items, std::nullopt, std::move(stop));
    co_return co_await decodeArray<UserDTO>(answer, [](const QList<UserDTO> &records) {
        QList<JiraUser> users;
        for (const UserDTO &user : records) {
            // Apps cannot be mentioned or assigned, and deactivated accounts no longer act.
            if (user.accountType == u"app"_qs || user.active == false)
                continue;
            users.append(user.model());
        }
        return users;
    });
}

QCoro::Task<void> JiraClient::deleteAttachment(QString id, std::stop_token stop)
{
    const QString path = u"rest/api/3/attachment/"_qs + pathSegment(id);
    co_await data("DELETE", path, {}, std::nullopt, std::move(stop));
}
