#include "DetailScreens.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/detail/IssueWindow.h"
#include "views/shell/RootView.h"

#include <QCoroTask>

namespace {

class NoDetailWindows final : public WindowOpener
{
public:
    void openIssueWindow(const QString &) override {}
    void showMainWindow() override {}
    void openSettings(const QString &) override {}
};

NoDetailWindows noDetailWindows;

// A demo issue that shows most of the detail: a parent, labels and an assignee when one has them, loaded
// in full.
QString shownIssue(ScreenSession &session)
{
    session.startDemo();
    AppStore &store = session.store();
    const QList<Issue> issues = store.issues();
    QString key = issues.isEmpty() ? QString() : issues.first().key;
    for (const Issue &issue : issues) {
        if (issue.parent && issue.labels.size() >= 2 && issue.assignee) {
            key = issue.key;
            break;
        }
    }
    if (!key.isEmpty())
        QCoro::waitFor(store.loadDetails(key));
    return key;
}

std::unique_ptr<QWidget> inspected(ScreenSession &session, QSize size)
{
    const QString key = shownIssue(session);
    session.store().setFocusedKey(key);
    session.store().setInspectorKey(key);
    auto root = std::make_unique<RootView>(session.store(), noDetailWindows, session.updater());
    root->resize(size);
    return root;
}

} // namespace

QList<Screen> detailScreens()
{
    return {
        {QStringLiteral("detail-inspector"),
         [](ScreenSession &session) { return inspected(session, QSize(1320, 840)); }},
        {QStringLiteral("detail-inspector-1270"),
         [](ScreenSession &session) { return inspected(session, QSize(1270, 800)); }},
        {QStringLiteral("detail-inspector-minimum"),
         [](ScreenSession &session) { return inspected(session, QSize(940, 580)); }},
        {QStringLiteral("detail-window"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             auto window =
                 std::make_unique<IssueWindow>(session.store(), noDetailWindows, shownIssue(session));
             window->resize(760, 820);
             return window;
         }},
    };
}
