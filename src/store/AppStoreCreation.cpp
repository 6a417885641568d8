#include "store/AppStore.h"

#include "models/Text.h"
#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"
#include "services/adf/ADFMarkdown.h"

#include <algorithm>
#include <utility>

namespace {

const QString lastProjectKey = QStringLiteral("lastProject");
const QString errorSymbol = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

std::optional<CreationForm> AppStore::takeUnsentCreation()
{
    m_creationInSheet = std::nullopt;
    if (m_unsentCreations.isEmpty())
        return std::nullopt;
    m_creationInSheet = m_unsentCreations.takeFirst();
    return m_creationInSheet->creation;
}

std::optional<QString> AppStore::defaultProjectKey() const
{
    if (m_createProjectKey)
        return m_createProjectKey;
    // The last project is proposed only while the site still has it.
    if (const std::optional<QString> last = m_environment.defaults.string(lastProjectKey)) {
        if (std::any_of(m_projects.cbegin(), m_projects.cend(),
                        [&](const Project &project) { return project.key == *last; }))
            return last;
    }
    if (!m_projects.isEmpty())
        return m_projects.first().key;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppStore::create(IssueDraft draft, std::optional<CreationSheet> sheet)
{
    if (!m_service)
        co_return std::nullopt;
    const QPointer<AppStore> self(this);
    const std::shared_ptr<IssueService> service = m_service;
    const quint64 session = m_session;
    const QString projectKey = draft.projectKey;
    const auto stillCurrent = [self, session] { return self && self->m_session == session; };

    // What the user wrote, as the sheet held it; the draft's own fields when no sheet sent it.
    CreationForm written;
    if (sheet) {
        written = sheet->written;
    } else {
        written.projectKey = draft.projectKey;
        written.typeID = draft.issueTypeID;
        written.summary = draft.summary;
        written.labels = draft.labels;
        written.details = ADFMarkdown::markdown(draft.description);
    }
    QString key;
    const UnsentWork unsent =
        UnsentWork(projectKey, QStringLiteral(u"le nouveau ticket ") + UnsentWork::named(draft.summary))
            .withCreation(written);
    // Sent again from its sheet, a creation that came back no longer waits there: should it fail now, its
    // send keeps it or the sheet gets it back.
    if (sheet)
        m_creationInSheet = std::nullopt;
    std::optional<SendUnderWay> sending(std::in_place, *this, session, unsent);
    try {
        key = co_await service->create(std::move(draft));
        sending.reset();
    } catch (const Failure &failure) {
        // Once the program is ending or the session over, nothing on screen can tell it: it waits for the
        // next session on the site and account.
        const bool kept = sending->keepIfUntold(failure);
        sending.reset();
        if (kept || !stillCurrent())
            co_return std::nullopt;
        // The sheet that sent it keeps what was written for another attempt, as a text that came back: an
        // end keeps it as the sheet reads then. Once that sheet has closed, nothing on screen holds it any
        // more.
        if (!sheet || (sheet->isOpen && sheet->isOpen())) {
            if (sheet)
                m_creationInSheet = unsent.failedWith(failure);
            reportFailure(failure);
            co_return std::nullopt;
        }
        returnText(unsent.failedWith(failure));
        if (!isCancellation(failure))
            toast(QStringLiteral("Ticket non créé : ") + Text::asSentence(failure.localizedDescription()) +
                      QStringLiteral(" Ton texte t'attend dans « Nouveau ticket »."),
                  errorSymbol, true);
        co_return std::nullopt;
    }
    // Created on the site of a session that has ended: nothing on screen is about it.
    if (!stillCurrent())
        co_return key;

    m_environment.defaults.setString(lastProjectKey, projectKey);
    toast(key + QStringLiteral(" créé"), QStringLiteral("checkmark.circle.fill"), false);
    co_await reload();
    if (!stillCurrent())
        co_return key;
    co_await refreshMyIssues();
    if (!stillCurrent())
        co_return key;
    // Focused even when the scope on screen does not list it, so the inspector shows it at once.
    setFocusedKey(key);
    setInspectorKey(key);
    co_return key;
}
