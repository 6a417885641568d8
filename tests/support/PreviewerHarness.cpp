/*
 * Builds a store already in its ready phase and previewers whose desktop calls end up in one
 * DesktopRecord. The calls arrive by two paths: the store's environment callbacks record opened
 * and revealed files, and the desktop object given to each previewer records the dialogs. Tests
 * set the answers in the record beforehand and read the requests from it afterwards.
 */
#include "support/PreviewerHarness.h"

namespace {

class ReadyFilesStore final : public AppStore
{
public:
    ReadyFilesStore(StoreEnvironment environment, std::shared_ptr<IssueService> backend)
        : AppStore(std::move(environment))
    {
        // Without a backend no service is set, yet the store still becomes ready.
        if (backend)
            setService(std::move(backend));
        setPhase(Phase::ready);
    }
};

class RecordingAttachmentDesktop final : public AttachmentDesktop
{
public:
    explicit RecordingAttachmentDesktop(DesktopRecord &record)
        : m_record(record)
    {
    }

    QCoro::Task<std::optional<QString>> chooseSaveDestination(QString name) override
    {
        m_record.saveNames.append(name);
        // Read at the moment of asking, so a test can change the answer between two requests.
        co_return m_record.destination;
    }

    QCoro::Task<Instead> offerInsteadOfOpening(QString name) override
    {
        m_record.refusedNames.append(name);
        co_return m_record.instead;
    }

private:
    DesktopRecord &m_record;
};

} // namespace

PreviewerHarness::PreviewerHarness(bool withBackend)
{
    StoreEnvironment environment = m_harness.environment();
    // Both callbacks hold this harness's address, so it must stay where it was built for as long
    // as the store lives.
    environment.openUrl = [this](const QUrl &url) {
        desktop.opened.append(url);
        return desktop.hasApplication;
    };
    environment.revealFile = [this](const QString &path) { desktop.revealed.append(path); };
    store = std::make_unique<ReadyFilesStore>(
        std::move(environment), withBackend ? m_harness.backend : std::shared_ptr<IssueService>());
}

PreviewerHarness::~PreviewerHarness() = default;

std::unique_ptr<AttachmentPreviewer> PreviewerHarness::makePreviewer()
{
    return std::make_unique<AttachmentPreviewer>(*store,
                                                 std::make_unique<RecordingAttachmentDesktop>(desktop));
}
