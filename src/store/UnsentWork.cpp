/*
 * Describes one change that did not reach the site, from the moment it is prepared until it is
 * read back from JSON. A work starts with a key and a label, gains the user's text through the
 * with… methods, then receives its reason and its "may have reached" flag from one of the outcome
 * methods. Each of these returns a changed copy and leaves the original as it was, so calls can be
 * chained. Writing and reading mirror each other: optional parts are left out when empty, and a
 * part that is present but malformed makes the whole record unreadable.
 */
#include "store/UnsentWork.h"

#include "models/Text.h"
#include "platform/Failure.h"
#include "services/SendOutcome.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Read back strictly: a member of the wrong type makes the record unreadable rather than half read.
std::optional<QString> stringAt(const QJsonObject &json, QLatin1StringView name)
{
    const QJsonValue value = json.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Absence is a valid answer and leaves ok alone, while a wrong type, JSON null included, sets it
// to false. As ok is never set back to true, one flag can gather several reads, but the caller
// must test it before using the results.
std::optional<QString> optionalStringAt(const QJsonObject &json, QLatin1StringView name, bool &ok)
{
    const QJsonValue value = json.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        ok = false;
    return value.toString();
}

QJsonObject userToJson(const JiraUser &user)
{
    // Who was chosen, as the form shows them: no e-mail address.
    QJsonObject json{{u"id"_qs, user.id}, {u"name"_qs, user.name}};
    // Fully encoded so that fromEncoded in userFromJson can parse the same text back.
    if (user.avatarURL)
        json.insert(u"avatar"_qs, user.avatarURL->toString(QUrl::FullyEncoded));
    return json;
}

std::optional<JiraUser> userFromJson(const QJsonValue &value)
{
    // A value that is not an object gives an empty one here, so the reads below simply find
    // nothing and the check after them refuses it.
    const QJsonObject json = value.toObject();
    const std::optional<QString> id = stringAt(json, QLatin1StringView("id"));
    const std::optional<QString> name = stringAt(json, QLatin1StringView("name"));
    if (!value.isObject() || !id || !name)
        return std::nullopt;
    // The two empty places include the avatar, filled in below when the record has one. The e-mail
    // address was never written, so it cannot come back.
    JiraUser user{*id, *name, std::nullopt, std::nullopt};
    bool ok = true;
    if (const std::optional<QString> avatar = optionalStringAt(json, QLatin1StringView("avatar"), ok))
        user.avatarURL = QUrl::fromEncoded(avatar->toUtf8());
    if (!ok)
        return std::nullopt;
    return user;
}

QJsonObject formToJson(const CreationForm &form)
{
    QJsonObject json{{u"project"_qs, form.projectKey},
                     {u"summary"_qs, form.summary},
                     {u"details"_qs, form.details},
                     {u"labels"_qs, QJsonArray::fromStringList(form.labels)},
                     {u"createMore"_qs, form.createMore}};
    // Left out rather than written as null, since formFromJson takes only an absent member for
    // "none" and refuses a null.
    if (form.typeID)
        json.insert(u"type"_qs, *form.typeID);
    if (form.priority)
        json.insert(u"priority"_qs, QJsonObject{{u"id"_qs, form.priority->id},
                                                {u"name"_qs, form.priority->name},
                                                {u"level"_qs, toRaw(form.priority->level)}});
    if (form.assignee)
        json.insert(u"assignee"_qs, userToJson(*form.assignee));
    return json;
}

// Gives a complete form or nothing: one bad label, or an unreadable priority or assignee, refuses
// the whole form, so the user never gets one back with a choice silently missing.
std::optional<CreationForm> formFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    const std::optional<QString> project = stringAt(json, QLatin1StringView("project"));
    const std::optional<QString> summary = stringAt(json, QLatin1StringView("summary"));
    const std::optional<QString> details = stringAt(json, QLatin1StringView("details"));
    const QJsonValue labels = json.value(u"labels");
    if (!project || !summary || !details || !labels.isArray() || !json.value(u"createMore").isBool())
        return std::nullopt;
    CreationForm form;
    form.projectKey = *project;
    form.summary = *summary;
    form.details = *details;
    form.createMore = json.value(u"createMore").toBool();
    for (const QJsonValue &label : labels.toArray()) {
        if (!label.isString())
            return std::nullopt;
        form.labels.append(label.toString());
    }
    // Set by the read of the type and tested only at the end, once the other parts have been read.
    bool ok = true;
    form.typeID = optionalStringAt(json, QLatin1StringView("type"), ok);
    if (const QJsonValue priority = json.value(u"priority"); !priority.isUndefined()) {
        const QJsonObject record = priority.toObject();
        const std::optional<QString> id = stringAt(record, QLatin1StringView("id"));
        const std::optional<QString> name = stringAt(record, QLatin1StringView("name"));
        // A level that is missing or not a whole number becomes -1 instead of toInt's usual 0, so
        // it cannot pass for a level written as 0.
        const std::optional<PriorityLevel> level = priorityLevelFromRaw(record.value(u"level").toInt(-1));
        if (!id || !name || !level)
            return std::nullopt;
        form.priority = IssuePriority{*id, *name, *level};
    }
    if (const QJsonValue assignee = json.value(u"assignee"); !assignee.isUndefined()) {
        form.assignee = userFromJson(assignee);
        if (!form.assignee)
            return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return form;
}

} // namespace

UnsentWork::UnsentWork(QString key, QString what)
    : key(std::move(key))
    , what(std::move(what))
{
}

// Works on a copy, as the other with… methods do, so one prepared work can serve several outcomes.
UnsentWork UnsentWork::withTitle(DetailDrafts::Title written) const
{
    UnsentWork work = *this;
    work.title = std::move(written);
    return work;
}

UnsentWork UnsentWork::withDescription(QString markdown) const
{
    UnsentWork work = *this;
    work.description = std::move(markdown);
    return work;
}

UnsentWork UnsentWork::withComment(DetailDrafts::Comment written) const
{
    UnsentWork work = *this;
    work.comment = std::move(written);
    return work;
}

UnsentWork UnsentWork::withCreation(CreationForm written) const
{
    UnsentWork work = *this;
    work.creation = std::move(written);
    return work;
}

// The order matters: line breaks go first, then the text is cut, and the quotes are added last so
// that shortening cannot remove the closing one.
QString UnsentWork::named(const QString &text)
{
    return Text::quoted(Text::shortened(Text::oneLine(text), 80));
}

// A Failure carries a text meant for the user; for other exceptions what() is read as UTF-8.
// Whether the site may have received the request is judged from the error itself, not from its
// text.
UnsentWork UnsentWork::failedWith(const std::exception &error) const
{
    UnsentWork failed = *this;
    const auto *failure = dynamic_cast<const Failure *>(&error);
    failed.reason =
        Text::asSentence(failure ? failure->localizedDescription() : QString::fromUtf8(error.what()));
    failed.mayHaveReached = mayHaveReachedTheSite(error);
    return failed;
}

// For work still waiting its turn: no request left, so the flag is cleared and the report adds no
// warning about the site's value.
UnsentWork UnsentWork::neverSent() const
{
    UnsentWork waiting = *this;
    waiting.reason = QStringLiteral(u"Jamais envoyé\u00A0: Kestrelux s'est fermé avant son tour.");
    waiting.mayHaveReached = false;
    return waiting;
}

// The request had left but no answer came, so its effect is unknown and the flag must be set: the
// report then warns that the site may have received it.
UnsentWork UnsentWork::unanswered() const
{
    UnsentWork sent = *this;
    sent.reason = QStringLiteral(u"Le site n'avait pas répondu quand Kestrelux s'est fermé.");
    sent.mayHaveReached = true;
    return sent;
}

// Differs from neverSent only in the reason given; here too nothing was sent.
UnsentWork UnsentWork::restarted() const
{
    UnsentWork written = *this;
    written.reason =
        QStringLiteral(u"Pas encore envoyé\u00A0: Kestrelux a redémarré pour installer sa mise à jour.");
    written.mayHaveReached = false;
    return written;
}

// The first four members are always written because fromJson requires them. The optional ones
// appear only when set, and their names and types must match what fromJson reads.
QJsonObject UnsentWork::toJson() const
{
    QJsonObject json{
        {u"key"_qs, key}, {u"what"_qs, what}, {u"reason"_qs, reason}, {u"mayHaveReached"_qs, mayHaveReached}};
    if (title)
        json.insert(u"title"_qs, QJsonObject{{u"text"_qs, title->text}, {u"began"_qs, title->began}});
    if (description)
        json.insert(u"description"_qs, *description);
    if (comment)
        json.insert(u"comment"_qs,
                    QJsonObject{{u"text"_qs, comment->text}, {u"internal"_qs, comment->internal}});
    if (creation)
        json.insert(u"creation"_qs, formToJson(*creation));
    return json;
}

// Returns nothing for a malformed record, and the journal then skips that entry and keeps the
// others. Members it does not know are ignored, and are therefore lost when the journal next
// rewrites the file. A new member should be optional here, or records already on disk become
// unreadable.
std::optional<UnsentWork> UnsentWork::fromJson(const QJsonObject &json)
{
    UnsentWork work;
    const std::optional<QString> key = stringAt(json, QLatin1StringView("key"));
    const std::optional<QString> what = stringAt(json, QLatin1StringView("what"));
    const std::optional<QString> reason = stringAt(json, QLatin1StringView("reason"));
    if (!key || !what || !reason || !json.value(u"mayHaveReached").isBool())
        return std::nullopt;
    work.key = *key;
    work.what = *what;
    work.reason = *reason;
    work.mayHaveReached = json.value(u"mayHaveReached").toBool();
    // A title that is not an object becomes an empty one, so both texts are missing and the record
    // is refused.
    if (const QJsonValue title = json.value(u"title"); !title.isUndefined()) {
        const std::optional<QString> text = stringAt(title.toObject(), QLatin1StringView("text"));
        const std::optional<QString> began = stringAt(title.toObject(), QLatin1StringView("began"));
        if (!text || !began)
            return std::nullopt;
        work.title = DetailDrafts::Title{*text, *began};
    }
    bool ok = true;
    work.description = optionalStringAt(json, QLatin1StringView("description"), ok);
    if (const QJsonValue comment = json.value(u"comment"); !comment.isUndefined()) {
        const std::optional<QString> text = stringAt(comment.toObject(), QLatin1StringView("text"));
        const QJsonValue internal = comment.toObject().value(u"internal");
        if (!text || !internal.isBool())
            return std::nullopt;
        // The third member is not part of the record, so a restored comment starts with it empty.
        work.comment = DetailDrafts::Comment{*text, internal.toBool(), {}};
    }
    if (const QJsonValue creation = json.value(u"creation"); !creation.isUndefined()) {
        work.creation = formFromJson(creation);
        // A creation that is present but unreadable refuses the work, rather than returning it
        // without the user's form.
        if (!work.creation)
            return std::nullopt;
    }
    // Catches a description of the wrong type, whose value has already been stored in work by now.
    if (!ok)
        return std::nullopt;
    return work;
}
