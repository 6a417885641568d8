/*
 * Runs the user's operations on an attachment as coroutines that share one first step: fetch()
 * gets the local file from the store, and the caller then shows, opens, reveals or copies it. Each
 * coroutine holds its attachment by value and a guarded pointer to the previewer, because the
 * previewer or the store may be gone when a co_await returns. Two counters settle overlapping
 * work, one for the file shown and one for the loading marker, and both of those values signal
 * only a real change.
 */
#include "views/detail/AttachmentPreviewer.h"

#include "services/AttachmentCache.h"
#include "store/AppStore.h"

AttachmentPreviewer::AttachmentPreviewer(AppStore &store, std::unique_ptr<AttachmentDesktop> desktop,
                                         QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_desktop(std::move(desktop))
{
}

AttachmentPreviewer::~AttachmentPreviewer() = default;

QCoro::Task<> AttachmentPreviewer::preview(Attachment attachment)
{
    const QPointer<AttachmentPreviewer> self(this);
    // Say A is asked for as request 1 and B as request 2: if A arrives last, 1 no longer equals
    // m_latestPreview and its result is dropped, even when that result is a failure.
    const quint64 request = ++m_latestPreview;
    const std::optional<QUrl> file = co_await fetch(attachment);
    if (!self || self->m_latestPreview != request)
        co_return;
    self->setPreview(file, file ? std::optional<Attachment>(std::move(attachment)) : std::nullopt);
}

QCoro::Task<> AttachmentPreviewer::open(Attachment attachment)
{
    const QPointer<AttachmentPreviewer> self(this);
    const std::optional<QUrl> file = co_await fetch(attachment);
    if (!self || !file || !self->m_store)
        co_return;
    if (self->m_store->open(attachment, *file))
        co_return;
    // Opening it could have run it: the user may still keep a copy or look at it in the file manager.
    const AttachmentDesktop::Instead choice =
        co_await self->m_desktop->offerInsteadOfOpening(attachment.filename);
    if (!self || !self->m_store)
        co_return;
    switch (choice) {
    case AttachmentDesktop::Instead::save:
        co_await self->saveCopy(std::move(attachment), *file);
        break;
    case AttachmentDesktop::Instead::reveal:
        self->m_store->reveal(*file);
        break;
    case AttachmentDesktop::Instead::nothing:
        break;
    }
}

QCoro::Task<> AttachmentPreviewer::reveal(Attachment attachment)
{
    const QPointer<AttachmentPreviewer> self(this);
    const std::optional<QUrl> file = co_await fetch(attachment);
    if (self && file && self->m_store)
        self->m_store->reveal(*file);
}

QCoro::Task<> AttachmentPreviewer::save(Attachment attachment)
{
    const QPointer<AttachmentPreviewer> self(this);
    const std::optional<QUrl> file = co_await fetch(attachment);
    if (self && file)
        co_await self->saveCopy(std::move(attachment), *file);
}

void AttachmentPreviewer::closePreview()
{
    setPreview(std::nullopt, std::nullopt);
}

QCoro::Task<std::optional<QUrl>> AttachmentPreviewer::fetch(Attachment attachment)
{
    const QPointer<AttachmentPreviewer> self(this);
    const QPointer<AppStore> store = m_store;
    if (!store)
        co_return std::nullopt;
    // When fetches overlap the marker goes straight from one attachment to the next: with A as
    // token 1 and B as token 2, the end of A leaves B's marker alone.
    const quint64 token = ++m_latestFetch;
    setLoadingId(attachment.id);
    std::optional<QUrl> file = co_await store->localFile(attachment);
    // A fetch started since owns the marker now; it clears it when it ends.
    if (self && self->m_latestFetch == token)
        self->setLoadingId(std::nullopt);
    co_return file;
}

QCoro::Task<> AttachmentPreviewer::saveCopy(Attachment attachment, QUrl file)
{
    const QPointer<AttachmentPreviewer> self(this);
    // The name comes from the tracker: as one plain file name it cannot point the dialog at another folder.
    const std::optional<QString> destination =
        co_await m_desktop->chooseSaveDestination(AttachmentCache::fileName(attachment.filename));
    if (!self || !destination || !self->m_store)
        co_return;
    self->m_store->saveCopy(attachment, file, *destination);
}

void AttachmentPreviewer::setPreview(std::optional<QUrl> url, std::optional<Attachment> attachment)
{
    // Stored before the comparison and the signal: a slot on urlChanged finds the matching
    // attachment, and a preview that yields the same file still updates the attachment, without a
    // signal.
    m_previewed = std::move(attachment);
    if (url == m_url)
        return;
    m_url = std::move(url);
    Q_EMIT urlChanged();
}

void AttachmentPreviewer::setLoadingId(std::optional<QString> id)
{
    if (id == m_loadingId)
        return;
    m_loadingId = std::move(id);
    Q_EMIT loadingIdChanged();
}
