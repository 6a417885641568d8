#include "store/AppStore.h"

#include "platform/Failure.h"
#include "services/Cancellation.h"
#include "services/IssueService.h"

#include <algorithm>
#include <utility>

namespace {

const QString lastProjectKey = QStringLiteral("lastProject");
const QString errorSymbol = QStringLiteral("exclamationmark.triangle.fill");

// The text ending as a sentence does, so that another can follow it.
QString asSentence(QString text)
{
    text = text.trimmed();
    if (!text.isEmpty() && !QStringView(u".!?…").contains(text.back()))
        text += u'.';
    return text;
}

} // namespace

std::optional<CreationForm> AppStore::takeUnsentCreation()
{
    return std::exchange(m_unsentCreation, std::nullopt);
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

    QString key;
    std::optional<SendUnderWay> sending(std::in_place, *this);
    try {
        key = co_await service->create(std::move(draft));
        sending.reset();
    } catch (const Failure &failure) {
        sending.reset();
        // A failure of a session that has ended meanwhile concerns nothing on screen any more.
        if (!stillCurrent())
            co_return std::nullopt;
        // The sheet that sent it keeps what was written for another attempt; once it has closed, nothing
        // on screen holds it any more.
        if (!sheet || (sheet->isOpen && sheet->isOpen())) {
            reportFailure(failure);
            co_return std::nullopt;
        }
        m_unsentCreation = std::move(sheet->written);
        if (!isCancellation(failure))
            toast(QStringLiteral("Ticket non créé : ") + asSentence(failure.localizedDescription()) +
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
