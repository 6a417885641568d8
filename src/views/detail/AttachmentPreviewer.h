#pragma once

#include "models/Attachment.h"
#include "views/detail/AttachmentDesktop.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AppStore;

// How every attachment view of an issue detail reaches a local copy of an attachment: it fetches the copy
// through the store, then shows it in the preview window, opens it in its default application, shows it in
// the file manager or saves a copy where the user chooses. One per issue detail; main thread only.
//
// Two operations may run at once (two clicks in quick succession). Only the preview started last may set the
// file shown, so a slow download never replaces the file the user asked for after it; and the loading
// marker is cleared only by the operation that set it, so it stays on the attachment still being fetched.
// Files that would run as programs are never opened: the user is offered to save or show them instead.
class AttachmentPreviewer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QUrl> url READ url NOTIFY urlChanged)
    Q_PROPERTY(std::optional<QString> loadingId READ loadingId NOTIFY loadingIdChanged)

public:
    AttachmentPreviewer(AppStore &store, std::unique_ptr<AttachmentDesktop> desktop,
                        QObject *parent = nullptr);
    ~AttachmentPreviewer() override;

    // The local file the preview window shows; none when there is no preview.
    const std::optional<QUrl> &url() const { return m_url; }
    // The attachment whose file is shown, while there is one.
    const std::optional<Attachment> &previewed() const { return m_previewed; }
    // The id of the attachment whose local copy is being fetched; none when no fetch runs.
    const std::optional<QString> &loadingId() const { return m_loadingId; }

    // Each operation fetches the local copy first (the store reports a failed download) and never fails.
    // Shows the attachment in the preview window; a failed fetch ends the preview shown.
    QCoro::Task<> preview(Attachment attachment);
    // Hands the file to its default application, unless it could run: then offers to save or show it.
    QCoro::Task<> open(Attachment attachment);
    // Shows the file selected in the file manager.
    QCoro::Task<> reveal(Attachment attachment);
    // Asks where to save a copy, filling in the attachment's name made safe as one file name, and writes it
    // there; the store confirms with a toast or reports the failure.
    QCoro::Task<> save(Attachment attachment);
    // The user closed the preview window.
    void closePreview();

Q_SIGNALS:
    void urlChanged();
    void loadingIdChanged();

private:
    QCoro::Task<std::optional<QUrl>> fetch(Attachment attachment);
    QCoro::Task<> saveCopy(Attachment attachment, QUrl file);
    void setPreview(std::optional<QUrl> url, std::optional<Attachment> attachment);
    void setLoadingId(std::optional<QString> id);

    QPointer<AppStore> m_store;
    std::unique_ptr<AttachmentDesktop> m_desktop;
    std::optional<QUrl> m_url;
    std::optional<Attachment> m_previewed;
    std::optional<QString> m_loadingId;
    // Counts the previews started: only the latest one may show its file.
    quint64 m_latestPreview = 0;
    // Counts the fetches started: the marker belongs to the latest one.
    quint64 m_latestFetch = 0;
};
