#include "store/AppStore.h"

#include "models/Text.h"

#include <algorithm>

// What could not reach a site while the program or a session ended: kept on disk per site and account, told
// once at the next session there, its texts given back where they were written. Nothing is sent again.

std::optional<UnsentJournal::Account> AppStore::journalAccount(quint64 session) const
{
    const auto account = m_sessionAccounts.constFind(session);
    if (account == m_sessionAccounts.cend())
        return std::nullopt;
    if (account->userId)
        return UnsentJournal::Account{account->site, QStringLiteral("id:") + *account->userId};
    if (!account->email.isEmpty())
        return UnsentJournal::Account{account->site, QStringLiteral("email:") + account->email};
    // Another account of the site could be the one signed in with next: nothing tells them apart.
    return std::nullopt;
}

QList<UnsentJournal::Account> AppStore::journalAccounts(quint64 session) const
{
    QList<UnsentJournal::Account> accounts;
    const auto account = m_sessionAccounts.constFind(session);
    if (account == m_sessionAccounts.cend())
        return accounts;
    if (account->userId)
        accounts.append({account->site, QStringLiteral("id:") + *account->userId});
    // A session of the same e-mail address whose user was never known kept its works under the address.
    if (!account->email.isEmpty())
        accounts.append({account->site, QStringLiteral("email:") + account->email});
    return accounts;
}

void AppStore::keepUnsent(quint64 session, const QList<UnsentWork> &works)
{
    const std::optional<UnsentJournal::Account> account = journalAccount(session);
    if (!account || works.isEmpty())
        return;
    m_journal.add(*account, works);
    // Signed in again to that account meanwhile: it is told now rather than at the next start.
    if (session != m_session)
        deliverUnsent();
}

void AppStore::deliverUnsent()
{
    if (m_ending || m_phase != Phase::ready || m_settledSession != m_session)
        return;
    QList<UnsentWork> works;
    for (const UnsentJournal::Account &account : journalAccounts(m_session))
        works.append(m_journal.take(account));
    if (works.isEmpty())
        return;
    for (const UnsentWork &work : std::as_const(works))
        giveBack(work);
    if (!m_unsentReport)
        m_unsentReport.emplace();
    m_unsentReport->works.append(works);
    Q_EMIT unsentReportChanged();
}

void AppStore::giveBack(const UnsentWork &work)
{
    if (work.creation)
        m_unsentCreations.append(work);
    if (!work.title && !work.description && !work.comment)
        return;
    editDrafts(work.key, [&work](DetailDrafts &drafts) {
        // Of several titles or descriptions kept for one issue, the last one made is the user's last word.
        if (work.title)
            drafts.title = work.title;
        if (work.description)
            drafts.description = work.description;
        // Comments are each the user's: every one comes back, after what the field holds.
        if (work.comment) {
            if (drafts.comment && !drafts.comment->text.isEmpty())
                drafts.comment->text += QStringLiteral("\n\n") + work.comment->text;
            else
                drafts.comment = work.comment;
        }
    });
    // Back in the drafts, it still has not reached the site: another end keeps it again.
    markReturned(work);
}

void AppStore::markReturned(const UnsentWork &work)
{
    const std::pair<QString, QString> entry{m_site, work.key};
    const DetailDrafts drafts = m_drafts.value(entry);
    ReturnedTexts &returned = m_returned[entry];
    if (work.title && drafts.title)
        returned.title = work;
    if (work.description && drafts.description)
        returned.description = work;
    if (work.comment && drafts.comment)
        returned.comment = work;
    if (returned.isEmpty())
        m_returned.remove(entry);
}

void AppStore::returnText(const UnsentWork &failed)
{
    if (failed.creation) {
        m_unsentCreations.append(failed);
        return;
    }
    const std::pair<QString, QString> entry{m_site, failed.key};
    const ReturnedTexts returned = m_returned.value(entry);
    editDrafts(failed.key, [&](DetailDrafts &drafts) {
        // A title or description typed since this one went out is newer: it stays. One that came back
        // earlier is older than this one.
        if (failed.title && (!drafts.title || returned.title))
            drafts.title = failed.title;
        if (failed.description && (!drafts.description || returned.description))
            drafts.description = failed.description;
        // A refused comment never left its field.
    });
    markReturned(failed);
}

QList<UnsentWork> AppStore::returnedWorks() const
{
    QList<UnsentWork> works;
    QList<std::pair<QString, QString>> entries = m_returned.keys();
    std::sort(entries.begin(), entries.end());
    for (const std::pair<QString, QString> &entry : std::as_const(entries)) {
        if (entry.first != m_site)
            continue;
        const ReturnedTexts &returned = m_returned[entry];
        const DetailDrafts drafts = m_drafts.value(entry);
        // As the user left it, which may be more than what came back.
        if (returned.title && drafts.title) {
            UnsentWork work = returned.title->withTitle(*drafts.title);
            work.what = QStringLiteral(u"le titre ") + UnsentWork::named(drafts.title->text);
            works.append(work);
        }
        if (returned.description && drafts.description)
            works.append(returned.description->withDescription(*drafts.description));
        if (returned.comment && drafts.comment)
            works.append(returned.comment->withComment(*drafts.comment));
    }
    works.append(m_unsentCreations);
    return works;
}

void AppStore::keepReturned(quint64 session)
{
    QList<UnsentWork> works = returnedWorks();
    // A creation that came back and that the open sheet shows still waits there, as the user left it.
    if (const std::optional<CreationForm> sheet = creationBeingWritten(); sheet && m_creationInSheet)
        works.append(m_creationInSheet->withCreation(*sheet));
    keepUnsent(session, works);
    m_returned.clear();
    m_unsentCreations.clear();
    m_creationInSheet = std::nullopt;
}

void AppStore::keepCreationBeingWritten(const CreationForm &form)
{
    m_creationBeingWritten = form;
}

std::optional<CreationForm> AppStore::creationBeingWritten()
{
    m_creationBeingWritten.reset();
    Q_EMIT whatIsWrittenWanted();
    std::optional<CreationForm> form = std::exchange(m_creationBeingWritten, std::nullopt);
    if (form && Text::trimWhitespace(form->summary).isEmpty() &&
        Text::trimWhitespace(form->details).isEmpty())
        return std::nullopt;
    return form;
}

AppStore::Sending *AppStore::commentSending(const QString &key)
{
    for (Sending &sending : m_sendsUnderWay) {
        if (sending.session == m_session && sending.unsent.key == key && sending.unsent.comment)
            return &sending;
    }
    return nullptr;
}

void AppStore::keepWhatIsWritten()
{
    if (m_ending || m_phase != Phase::ready)
        return;
    const std::optional<CreationForm> sheet = creationBeingWritten();

    QList<UnsentWork> works;
    QList<std::pair<QString, QString>> entries = m_drafts.keys();
    std::sort(entries.begin(), entries.end());
    for (const std::pair<QString, QString> &entry : std::as_const(entries)) {
        if (entry.first != m_site)
            continue;
        const QString &key = entry.second;
        const DetailDrafts drafts = m_drafts.value(entry);
        const ReturnedTexts returned = m_returned.value(entry);
        if (drafts.title) {
            UnsentWork work =
                returned.title ? *returned.title : UnsentWork(key, {}).withTitle(*drafts.title).restarted();
            work.title = drafts.title;
            work.what = QStringLiteral(u"le titre ") + UnsentWork::named(drafts.title->text) +
                        (returned.title ? QString() : QStringLiteral(u" en cours de modification"));
            works.append(work);
        }
        if (drafts.description) {
            works.append(returned.description
                             ? returned.description->withDescription(*drafts.description)
                             : UnsentWork(key, QStringLiteral(u"la description en cours de modification"))
                                   .withDescription(*drafts.description)
                                   .restarted());
        }
        if (drafts.comment) {
            // A comment on its way is the send's own to keep, should it not arrive: only what follows it
            // here, kept after it by that send.
            DetailDrafts::Comment comment = *drafts.comment;
            Sending *sending = nullptr;
            if (const std::optional<QString> sent = commentBeingSent(key);
                sent && comment.text.startsWith(*sent)) {
                comment.text.remove(0, sent->size());
                sending = commentSending(key);
            }
            if (!Text::trimWhitespace(comment.text).isEmpty()) {
                const UnsentWork work =
                    returned.comment
                        ? returned.comment->withComment(comment)
                        : UnsentWork(key, comment.internal
                                              ? QStringLiteral(u"une note interne en cours d'écriture")
                                              : QStringLiteral(u"un commentaire en cours d'écriture"))
                              .withComment(comment)
                              .restarted();
                if (sending)
                    sending->after.append(work);
                else
                    works.append(work);
            }
        }
    }
    works.append(m_unsentCreations);
    if (sheet && m_creationInSheet) {
        works.append(m_creationInSheet->withCreation(*sheet));
    } else if (sheet) {
        const QString what = Text::trimWhitespace(sheet->summary).isEmpty()
                                 ? QStringLiteral(u"un nouveau ticket en cours d'écriture")
                                 : QStringLiteral(u"le nouveau ticket ") + UnsentWork::named(sheet->summary) +
                                       QStringLiteral(u" en cours d'écriture");
        works.append(UnsentWork(sheet->projectKey, what).withCreation(*sheet).restarted());
    }
    keepUnsent(m_session, works);
    m_returned.clear();
    m_unsentCreations.clear();
    m_creationInSheet = std::nullopt;
}

std::optional<UnsentReport> AppStore::takeUnsentReport()
{
    std::optional<UnsentReport> report = std::exchange(m_unsentReport, std::nullopt);
    if (report)
        Q_EMIT unsentReportChanged();
    return report;
}

void AppStore::keepUntoldReport()
{
    if (!m_unsentReport)
        return;
    const QList<UnsentWork> works = std::exchange(m_unsentReport, std::nullopt)->works;
    keepUnsent(m_session, works);
    // Kept as the message had them: their texts given back are not kept a second time.
    for (const UnsentWork &work : works) {
        if (work.creation) {
            m_unsentCreations.removeOne(work);
            continue;
        }
        const auto returned = m_returned.find({m_site, work.key});
        if (returned == m_returned.end())
            continue;
        if (work.title && returned->title == work)
            returned->title.reset();
        if (work.description && returned->description == work)
            returned->description.reset();
        if (work.comment && returned->comment == work)
            returned->comment.reset();
        if (returned->isEmpty())
            m_returned.erase(returned);
    }
    Q_EMIT unsentReportChanged();
}

void AppStore::beginEnding()
{
    if (m_ending)
        return;
    keepUntoldReport();
    // What came back before the end and still waits for the user goes with what fails during it.
    keepReturned(m_session);
    m_ending = true;
}

void AppStore::abandonUnsent()
{
    // Issue by issue in key order, then the sends in the order they began: the message reads the same
    // whatever order the hashes keep.
    QHash<quint64, QList<UnsentWork>> kept;
    QList<WrittenIssue> issues = m_writes.keys();
    std::sort(issues.begin(), issues.end());
    for (const WrittenIssue &issue : std::as_const(issues)) {
        const std::shared_ptr<IssueWrites> &writes = m_writes[issue];
        writes->abandoned = true;
        bool first = true;
        for (const IssueWrite &write : std::as_const(writes->queue)) {
            kept[write.session].append(first ? write.unsent.unanswered() : write.unsent.neverSent());
            first = false;
        }
    }
    QList<quint64> sends = m_sendsUnderWay.keys();
    std::sort(sends.begin(), sends.end());
    for (const quint64 id : std::as_const(sends)) {
        const Sending &sending = m_sendsUnderWay[id];
        kept[sending.session].append(sending.unsent.unanswered());
        kept[sending.session].append(sending.after);
    }
    m_writes.clear();
    m_sendsUnderWay.clear();
    for (auto session = kept.cbegin(); session != kept.cend(); ++session)
        keepUnsent(session.key(), session.value());
    settleWhenIdle();
}
