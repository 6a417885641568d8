#include "store/AppStore.h"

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
        m_unsentCreations.append(*work.creation);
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
    Q_EMIT unsentReportChanged();
}

void AppStore::beginEnding()
{
    if (m_ending)
        return;
    keepUntoldReport();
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
    }
    m_writes.clear();
    m_sendsUnderWay.clear();
    for (auto session = kept.cbegin(); session != kept.cend(); ++session)
        keepUnsent(session.key(), session.value());
    settleWhenIdle();
}
