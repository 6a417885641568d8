#include "DetailScreens.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/components/Popover.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/IssueWindow.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {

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

std::unique_ptr<QWidget> inspectedIssue(ScreenSession &session, const QString &key, QSize size)
{
    session.store().setFocusedKey(key);
    session.store().setInspectorKey(key);
    auto root = std::make_unique<RootView>(session.store(), session.windows(), session.updater());
    // As the main window does: never narrower than its columns need, the inspector's included, which they
    // know once laid out on screen.
    root->resize(size);
    root->show();
    QApplication::processEvents();
    root->resize(size.expandedTo(root->minimumSizeHint()));
    return root;
}

std::unique_ptr<QWidget> inspected(ScreenSession &session, QSize size)
{
    return inspectedIssue(session, shownIssue(session), size);
}

// A service desk's issue in the inspector at the main window's smallest size, scrolled to its conversation,
// whose header holds the filter of notes and replies.
std::unique_ptr<QWidget> inspectedServiceDeskThread(ScreenSession &session)
{
    session.startDemo();
    const QString key = QStringLiteral("SUP-41");
    QCoro::waitFor(session.store().loadDetails(key));
    std::unique_ptr<QWidget> root = inspectedIssue(session, key, QSize(940, 580));
    QApplication::processEvents();
    if (auto *detail = root->findChild<IssueDetailView *>()) {
        if (auto *scroll = detail->findChild<QScrollArea *>(QStringLiteral("detailScroll"))) {
            if (QWidget *activity = detail->findChild<QWidget *>(QStringLiteral("activity")))
                scroll->verticalScrollBar()->setValue(activity->mapTo(scroll->widget(), QPoint(0, 0)).y() -
                                                      12);
        }
    }
    return root;
}

// The key of the first demo issue that `wanted` accepts, else of the first issue.
QString demoKey(ScreenSession &session, const std::function<bool(const Issue &)> &wanted)
{
    session.startDemo();
    const QList<Issue> issues = session.store().issues();
    const auto found = std::find_if(issues.cbegin(), issues.cend(), wanted);
    if (found != issues.cend())
        return found->key;
    return issues.isEmpty() ? QString() : issues.first().key;
}

// The window of an issue, loaded in full.
std::unique_ptr<IssueWindow> windowOf(ScreenSession &session, const QString &key)
{
    if (!key.isEmpty())
        QCoro::waitFor(session.store().loadDetails(key));
    auto window = std::make_unique<IssueWindow>(session.store(), session.windows(), key);
    window->resize(760, 820);
    return window;
}

std::unique_ptr<IssueWindow> windowOf(ScreenSession &session,
                                      const std::function<bool(const Issue &)> &wanted)
{
    return windowOf(session, demoKey(session, wanted));
}

// An issue whose description holds a picture, in its window, its description being edited.
std::unique_ptr<QWidget> descriptionEditor(ScreenSession &session)
{
    auto window = windowOf(session, [](const Issue &issue) {
        return issue.description && issue.description->containsRichContent();
    });
    if (IssueDetailView *detail = window->detail())
        detail->description()->startEditing();
    return window;
}

// The due-date chip of a demo issue with its calendar open. The panel is a window of its own, which a
// picture of the chip's window leaves out: it is drawn in place, below the chip, as the user sees it.
std::unique_ptr<QWidget> dueDatePanel(ScreenSession &session)
{
    const std::unique_ptr<IssueWindow> window =
        windowOf(session, [](const Issue &issue) { return issue.dueDate.has_value(); });
    auto picture = std::make_unique<QWidget>();
    picture->setAutoFillBackground(true);
    picture->resize(420, 440);
    if (!window->detail())
        return picture;
    const std::optional<Issue> issue = session.store().issue(window->detail()->key());
    if (!issue)
        return picture;
    auto *chip = new DueDateChip(session.store(), *issue, picture.get());
    chip->resize(chip->sizeHint());
    chip->move((picture->width() - chip->width()) / 2, 16);
    picture->show();
    chip->present();
    QApplication::processEvents();
    if (Popover *panel = chip->popover()) {
        auto *drawn = new QLabel(picture.get());
        drawn->setPixmap(panel->grab());
        drawn->resize(panel->size());
        drawn->move((picture->width() - panel->width()) / 2,
                    chip->geometry().bottom() + 1 + Popover::gapBelowAnchor);
        drawn->show();
        chip->dismiss();
    }
    picture->hide();
    return picture;
}

// An issue's own window scrolled to its conversation, the composer set up by `compose`.
std::unique_ptr<QWidget> conversation(ScreenSession &session, const QString &key,
                                      const std::function<void(CommentComposer &)> &compose)
{
    session.startDemo();
    QCoro::waitFor(session.store().loadDetails(key));
    auto window = std::make_unique<IssueWindow>(session.store(), session.windows(), key);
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
        {QStringLiteral("detail-inspector-minimum-service-desk"), inspectedServiceDeskThread},
        {QStringLiteral("detail-window"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             auto window =
                 std::make_unique<IssueWindow>(session.store(), session.windows(), shownIssue(session));
             window->resize(760, 820);
             return window;
         }},
        // The palette opened in an issue's window, about that issue, another one focused in the main window.
        {QStringLiteral("detail-window-palette"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             const QString key = shownIssue(session);
             const QStringList keys = session.store().flatVisibleKeys();
             session.store().setFocusedKey(keys.value(keys.indexOf(key) == 0 ? 1 : 0));
             auto window = windowOf(session, key);
             session.store().setPalette(PaletteMode::root(key));
             return window;
         }},
        {QStringLiteral("detail-description-editor"), descriptionEditor},
        {QStringLiteral("detail-due-date"), dueDatePanel},
        {QStringLiteral("detail-subissues"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             // The parent of a listed issue: the demo gives it its children as sub-issues.
             const QString child =
                 demoKey(session, [](const Issue &issue) { return issue.parent.has_value(); });
             const std::optional<Issue> known = session.store().issue(child);
             return windowOf(session, known && known->parent ? known->parent->key : child);
         }},
        {QStringLiteral("detail-window-waiting"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             session.signOut();
             auto window = std::make_unique<IssueWindow>(session.store(), session.windows(), u"WEB-12"_qs);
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
