#include "ScreenList.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/components/PriorityIcon.h"
#include "views/components/PropertyChip.h"
#include "views/components/StatusIcon.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/onboarding/MeshBackground.h"
#include "views/shell/AppGlyph.h"
#include "views/shell/RootView.h"
#include "views/theme/Motion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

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

// The issues screen alone, as the main window's content column shows it.
std::unique_ptr<QWidget> issuesScreen(ScreenSession &session)
{
    auto view = std::make_unique<IssuesView>(session.store(), noWindows);
    view->resize(1000, 700);
    return view;
}

// The demo's rows at three widths in one density, one issue checked and the fourth row under the pointer.
std::unique_ptr<QWidget> issueRows(ScreenSession &session, RowDensity density)
{
    session.startDemo();
    AppStore &store = session.store();
    store.setDensity(density);
    if (!store.visibleIssues().isEmpty())
        store.setChecked({store.visibleIssues().at(0).key});
    auto sheet = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(sheet.get());
    for (const int width : {480, 760, 1100}) {
        auto *list = new IssueListView(store, sheet.get());
        list->setFixedSize(width, 300);
        list->delegate().setHoveredRow(3);
        row->addWidget(list, 0, Qt::AlignTop);
    }
    return sheet;
}

// The issues screen showing the demo's board, wide enough for several columns.
std::unique_ptr<QWidget> boardScreen(ScreenSession &session)
{
    session.startDemo();
    session.store().setLayout(LayoutMode::board);
    auto view = std::make_unique<IssuesView>(session.store(), noWindows);
    view->resize(1320, 760);
    return view;
}

// The board alone while a card is dragged over its second column: the column lit as the drop target.
std::unique_ptr<QWidget> boardDropTarget(ScreenSession &session)
{
    session.startDemo();
    auto board = std::make_unique<BoardView>(session.store());
    board->resize(1000, 560);
    board->show();
    QApplication::processEvents();
    const QList<BoardColumn *> columns = board->columns();
    if (columns.size() > 1) {
        QMimeData dragged;
        dragged.setText(session.store().boardColumns().first().issues.isEmpty()
                            ? QString()
                            : session.store().boardColumns().first().issues.at(0).key);
        // The column is drawn where its light settles, not on its way there.
        Motion::setEnabled(false);
        QDragEnterEvent enter(QPoint(40, 200), Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(columns.at(1), &enter);
        Motion::setEnabled(true);
    }
    return board;
}

// A project's board narrowed by the search to one issue: the project's other statuses keep their columns,
// empty, each with its drop placeholder.
std::unique_ptr<QWidget> boardEmptyColumns(ScreenSession &session)
{
    session.startDemo();
    AppStore &store = session.store();
    store.select(IssueScope::project(QStringLiteral("MOB"), ProjectView::all));
    store.loadProjectMeta(QStringLiteral("MOB"));
    const QDeadlineTimer deadline(10'000);
    while ((store.runningTasks() > 0 || store.isLoading()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    store.setFilterText(QStringLiteral("Crash au démarrage"));
    auto board = std::make_unique<BoardView>(store);
    board->resize(1000, 420);
    return board;
}

// The demo issue the pickers edit: in progress, with a priority, assigned, labelled.
const QString pickedKey = QStringLiteral("MOB-101");

// The demo workspace with the picked issue loaded: its lists arrive a moment after the session starts.
std::optional<Issue> demoIssue(ScreenSession &session)
{
    session.startDemo();
    const QDeadlineTimer deadline(10'000);
    while (!session.store().issue(pickedKey) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return session.store().issue(pickedKey);
}

// A picker as it shows in its popover, at the popover's width.
std::unique_ptr<QWidget> picker(ScreenSession &session, PickerKind kind)
{
    demoIssue(session);
    auto list = std::make_unique<OptionListView>(PropertyChip::placeholder(kind),
                                                 session.store().options(kind, {pickedKey}), [] {});
    list->setFixedWidth(GlassChip::popoverWidth);
    return list;
}

// A chip bar over a demo issue, its status chip open. The popover is a window of its own, so the picture is
// put together from the bar's and the popover's.
std::unique_ptr<QWidget> chips(ScreenSession &session)
{
    const std::optional<Issue> loaded = demoIssue(session);
    if (!loaded)
        return std::make_unique<QLabel>(pickedKey + QStringLiteral(" introuvable"));
    const Issue &issue = *loaded;
    AppStore &store = session.store();

    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    auto *status = new PropertyChip(store, PickerKind::status, {pickedKey}, issue.status.name(), &bar);
    status->setIcon(14, [value = issue.status](QPainter &painter, const QRectF &rect) {
        StatusIcon::paint(painter, rect, value);
    });
    row->addWidget(status);
    if (issue.priority) {
        auto *priority =
            new PropertyChip(store, PickerKind::priority, {pickedKey}, issue.priority->displayName(), &bar);
        priority->setIcon(14, [level = issue.priority->level](QPainter &painter, const QRectF &rect) {
            PriorityIcon::paint(painter, rect, level);
        });
        row->addWidget(priority);
    }
    row->addWidget(new GlassChip(QStringLiteral("Créer"), true, &bar));
    row->addStretch();
    bar.resize(460, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    status->present();
    QApplication::processEvents();

    const QPixmap barPicture = bar.grab();
    Popover *popover = status->popover();
    const QPoint offset = popover->geometry().topLeft() - bar.mapToGlobal(QPoint(0, 0));
    const QPixmap popoverPicture = popover->grab();
    QPixmap picture(barPicture.width(), offset.y() + popoverPicture.height() + 16);
    picture.fill(bar.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, barPicture);
    painter.drawPixmap(offset, popoverPicture);
    painter.end();

    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return shown;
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
             auto window = mainWindow(session);
             // The moving background is held still, so that every run draws the same picture.
             for (auto *background : window->findChildren<MeshBackground *>())
                 background->freezeAt(0);
             return window;
         }},
        {QStringLiteral("workspace"),
         [](ScreenSession &session) {
             session.startDemo();
             return mainWindow(session);
         }},
        {QStringLiteral("issues"),
         [](ScreenSession &session) {
             session.startDemo();
             return issuesScreen(session);
         }},
        {QStringLiteral("issue-rows"),
         [](ScreenSession &session) { return issueRows(session, RowDensity::comfortable); }},
        {QStringLiteral("issue-rows-compact"),
         [](ScreenSession &session) { return issueRows(session, RowDensity::compact); }},
        {QStringLiteral("issues-loading"),
         [](ScreenSession &session) {
             session.startDemo();
             session.store().setIssues({});
             session.store().setIsLoading(true);
             return issuesScreen(session);
         }},
        {QStringLiteral("issues-empty"),
         [](ScreenSession &session) {
             session.startDemo();
             session.store().setFilterText(QStringLiteral("aucun ticket ne porte ce nom"));
             return issuesScreen(session);
         }},
        {QStringLiteral("issues-error"),
         [](ScreenSession &session) {
             session.startDemo();
             session.store().setIssues({});
             session.store().setLoadError(
                 QStringLiteral("Le serveur Jira ne répond pas. Vérifie ta connexion."));
             return issuesScreen(session);
         }},
        {QStringLiteral("board"), boardScreen},
        {QStringLiteral("board-drop-target"), boardDropTarget},
        {QStringLiteral("board-empty-columns"), boardEmptyColumns},
        {QStringLiteral("picker-status"),
         [](ScreenSession &session) { return picker(session, PickerKind::status); }},
        {QStringLiteral("picker-assignee"),
         [](ScreenSession &session) { return picker(session, PickerKind::assignee); }},
        {QStringLiteral("chips"), chips},
        {QStringLiteral("workspace-inspector-toasts"),
         [](ScreenSession &session) {
             session.startDemo();
             auto window = mainWindow(session);
             AppStore &store = session.store();
             if (!store.myOpenIssues().isEmpty())
                 store.setInspectorKey(store.myOpenIssues().first().key);
             // The toasts are drawn where they settle, not on their way in.
             Motion::setEnabled(false);
             store.toast(QStringLiteral("KX-142 créé"), QStringLiteral("checkmark.circle.fill"), false);
             store.toast(QStringLiteral("Lien copié"), QStringLiteral("doc.on.doc.fill"), false);
             store.toast(
                 QStringLiteral("Le serveur a refusé la modification : le champ « Priorité » n'est pas "
                                "modifiable dans l'état actuel du ticket, ou vous n'avez pas la "
                                "permission de le changer. Réessaie après avoir rechargé le ticket, ou "
                                "demande à un administrateur du projet."),
                 QStringLiteral("exclamationmark.triangle.fill"), true);
             Motion::setEnabled(true);
             return window;
         }},
    };
}
