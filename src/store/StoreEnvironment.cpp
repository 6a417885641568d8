/*
 * Binds the store's outside calls to the desktop's clipboard, browser, file manager, clock and
 * focus, and leaves the remaining members at their defaults for the caller to fill.
 */
#include "store/StoreEnvironment.h"

#include "platform/AppearancePalettes.h"
#include "platform/Desktop.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QCoroTimer>

StoreEnvironment StoreEnvironment::desktop()
{
    StoreEnvironment environment;
    environment.copyText = Desktop::copyText;
    environment.openUrl = Desktop::openUrl;
    environment.pastedFiles = Pasteboard::fileUrls;
    environment.pastedImage = Pasteboard::image;
    environment.revealFile = Workspace::reveal;
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
    environment.isApplicationActive = Desktop::isApplicationActive;
    // Made once here and shared by the callback and its copies, since std::function needs a
    // callable it can copy.
    const auto palettes = std::make_shared<const AppearancePalettes>();
    environment.applyAppearance = [palettes](AppearanceMode mode) { palettes->apply(mode); };
    return environment;
}
