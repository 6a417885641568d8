#include "DetailScreens.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QCoroTask>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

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
    auto root = std::make_unique<RootView>(session.store(), noDetailWindows);
    root->resize(size);
    return root;
}

// An issue's own window scrolled to its conversation, the composer set up by `compose`.
std::unique_ptr<QWidget> conversation(ScreenSession &session, const QString &key,
                                      const std::function<void(CommentComposer &)> &compose)
{
    session.startDemo();
    QCoro::waitFor(session.store().loadDetails(key));
    auto window = std::make_unique<IssueWindow>(session.store(), noDetailWindows, key);
    window->resize(760, 820);
    window->show();
    QApplication::processEvents();
    auto *detail = window->findChild<IssueDetailView *>();
    if (!detail || !detail->composer())
        return window;
    compose(*detail->composer());
    QApplication::processEvents();
    if (auto *scroll = detail->findChild<QScrollArea *>(QStringLiteral("detailScroll")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    return window;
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
        // A service desk's thread of notes and replies; the composer on an internal note.
        {QStringLiteral("detail-thread-note"),
         [](ScreenSession &session) {
             return conversation(session, QStringLiteral("SUP-41"), [](CommentComposer &composer) {
                 composer.editor()->setPlainText(
                     QStringLiteral("Le PDF est régénéré, je préviens la cliente."));
             });
         }},
        // The same thread, the composer answering the customer.
        {QStringLiteral("detail-thread-reply"),
         [](ScreenSession &session) {
             return conversation(session, QStringLiteral("SUP-41"),
                                 [](CommentComposer &composer) { composer.setInternal(false); });
         }},
        // An ordinary project's thread with a restricted comment; people offered for a mention.
        {QStringLiteral("detail-mention-popup"),
         [](ScreenSession &session) {
             return conversation(session, QStringLiteral("WEB-205"), [](CommentComposer &composer) {
                 composer.editor()->setPlainText(QStringLiteral("Merci @"));
             });
         }},
    };
}
