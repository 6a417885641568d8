#include "ScreenList.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/shell/AppGlyph.h"
#include "views/shell/RootView.h"

#include <QHBoxLayout>

namespace {

// The pictures show single windows: whatever they would open is left closed.
class NoWindows final : public WindowOpener
{
public:
    void openIssueWindow(const QString &) override {}
    void showMainWindow() override {}
    void openSettings(const QString &) override {}
};

NoWindows noWindows;

// The main window's content at the window's default size. The session is not started by showing it, so
// each screen is drawn in the phase its maker left the store in.
std::unique_ptr<QWidget> mainWindow(ScreenSession &session)
{
    auto root = std::make_unique<RootView>(session.store(), noWindows);
    root->resize(1320, 840);
    return root;
}

std::unique_ptr<QWidget> glyphs(ScreenSession &)
{
    auto sheet = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(sheet.get());
    row->setSpacing(24);
    for (const qreal size : {64.0, 76.0, 100.0})
        row->addWidget(new AppGlyph(size), 0, Qt::AlignCenter);
    return sheet;
}

} // namespace

QList<Screen> screenList()
{
    return {
        {QStringLiteral("glyph"), glyphs},
        {QStringLiteral("launch"), mainWindow},
        {QStringLiteral("onboarding"),
         [](ScreenSession &session) {
             session.signOut();
             return mainWindow(session);
         }},
        {QStringLiteral("workspace"),
         [](ScreenSession &session) {
             session.startDemo();
             return mainWindow(session);
         }},
    };
}
