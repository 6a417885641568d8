#pragma once

#include "models/AccentChoice.h"
#include "models/AppearanceMode.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "store/AppStore.h"
#include "store/StoreEnvironment.h"
#include "support/FakeCredentialsStore.h"
#include "support/FakeIssueService.h"
#include "support/FakeTime.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class DemoWorkspace;

// What every store test runs a store on: fake time, a desktop that records what the store asks of it
// (clipboard, browser, appearance, theme, image loader), preferences in a private INI file, and the scripted
// backend. The harness must outlive the stores it makes.
class StoreHarness
{
public:
    StoreHarness();
    StoreHarness(const StoreHarness &) = delete;
    StoreHarness &operator=(const StoreHarness &) = delete;

    // The preferences the stores read and write; a fresh, empty file per harness.
    UserDefaults &defaults() { return m_defaults; }
    StoreEnvironment environment();
    std::unique_ptr<AppStore> makeStore();
    // A store whose remembered demo session has started on the workspace and settled; the workspace must
    // outlive it.
    std::unique_ptr<AppStore> makeDemoStore(const DemoWorkspace &workspace);

    // Processes events until the store has no task running; false when the timeout passes first.
    static bool waitUntilIdle(const AppStore &store,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    FakeTime time;
    std::shared_ptr<FakeCredentialsStore> credentials;
    // Every backend the store makes, REST client or demo, is this one.
    std::shared_ptr<FakeIssueService> backend = std::make_shared<FakeIssueService>();
    int restBackendsMade = 0;
    int demoBackendsMade = 0;

    // Texts put on the clipboard and addresses opened, in order.
    QStringList copied;
    QList<QUrl> opened;
    QList<AppearanceMode> appliedAppearances;
    QList<AccentChoice> publishedAccents;
    QList<std::pair<std::optional<QUrl>, std::optional<QString>>> imageAuthorizations;
    // The folders whose pictures the image loader was allowed to read, in order.
    QList<std::optional<QString>> localImageFolders;
    bool applicationActive = true;

private:
    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    // Never reached: the fake credentials store answers in its place.
    Keychain m_keychain;
};
