#pragma once

#include "store/CreationForm.h"
#include "store/DetailDrafts.h"

#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// Something the user made that did not reach the site while the program or its session ended: a field
// write, a status change, an attachment deletion, a comment, an upload or a creation. It is kept for the next
// session on that site and account, which tells it once and gives the user's text back where it was
// written. It holds no credential, and nothing in it is ever sent again by itself.
struct UnsentWork
{
    UnsentWork() = default;
    // What the user made on the issue of that key (or, for a creation, in the project of that key).
    UnsentWork(QString key, QString what);

    // The key; for a creation, its project's.
    QString key;
    // What did not reach it, in French, as it reads after the key: "le titre « … »", "un commentaire".
    QString what;
    // Why, in French, as a sentence: the site's refusal, the network's failure, or the end that came first.
    QString reason;
    // It went out and no answer came: the site may have applied it, and its next read shows what it holds.
    bool mayHaveReached = false;

    // The user's text, given back where it was written: a title or a description as that draft, a
    // comment into its comment field (the people picked as mentions are not kept: a typed "@Nom" still links
    // to the usual candidates), a creation as the form of the next creation sheet.
    std::optional<DetailDrafts::Title> title;
    std::optional<QString> description;
    std::optional<DetailDrafts::Comment> comment;
    std::optional<CreationForm> creation;

    bool operator==(const UnsentWork &) const = default;

    // The same work, carrying the user's text.
    UnsentWork withTitle(DetailDrafts::Title written) const;
    UnsentWork withDescription(QString markdown) const;
    UnsentWork withComment(DetailDrafts::Comment written) const;
    UnsentWork withCreation(CreationForm written) const;

    // A text of the user or of the site as `what` names it: on one line, cut past 80 characters, in
    // guillemets.
    static QString named(const QString &text);

    // Its send failed this way.
    UnsentWork failedWith(const std::exception &error) const;
    // Still waiting for its turn when the end came: never sent.
    UnsentWork neverSent() const;
    // On its way when the end came, and not answered by then.
    UnsentWork unanswered() const;
    // Still being written when the program restarted to install an update.
    UnsentWork restarted() const;

    QJsonObject toJson() const;
    // None when the record is not one this program wrote.
    static std::optional<UnsentWork> fromJson(const QJsonObject &json);
};
