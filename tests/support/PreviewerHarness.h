#pragma once

#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/detail/AttachmentDesktop.h"
#include "views/detail/AttachmentPreviewer.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// What the previewer asked of the desktop, and what the desktop answers.
struct DesktopRecord
{
    // Files handed to their default application, and files shown in the file manager, in order.
    QList<QUrl> opened;
    // Whether the desktop has an application for the files handed to it.
    bool hasApplication = true;
    QStringList revealed;
    // Names the save dialog was filled with, and names of files refused opening, in order.
    QStringList saveNames;
    QStringList refusedNames;

    // The save dialog's answer (none: dismissed), and the choice after a refused opening.
    std::optional<QString> destination;
    AttachmentDesktop::Instead instead = AttachmentDesktop::Instead::nothing;
};

// A previewer on a store that is ready, with the scripted backend (or none), and a desktop that records what
// it is asked instead of showing dialogs, opening files or starting a file manager. Must outlive the
// previewers it makes.
class PreviewerHarness
{
    // Made first and gone last: the store uses it to the end.
    StoreHarness m_harness;

public:
    explicit PreviewerHarness(bool withBackend = true);
    ~PreviewerHarness();

    std::unique_ptr<AttachmentPreviewer> makePreviewer();
    FakeIssueService &backend() { return *m_harness.backend; }

    DesktopRecord desktop;
    std::unique_ptr<AppStore> store;
};
