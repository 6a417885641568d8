#include "ScreenList.h"

#include "AttachmentScreens.h"
#include "CreateScreens.h"
#include "DetailScreens.h"
#include "FocusScreens.h"
#include "PreviewScreens.h"
#include "RichTextScreen.h"
#include "ScreenSession.h"
#include "SettingsScreens.h"
#include "UpdateScreens.h"
#include "app/AppCommands.h"
#include "app/TrayMenuBuilder.h"
#include "app/UnsentMessageBox.h"
#include "views/WindowOpener.h"
#include "views/components/AppGlyph.h"
#include "views/components/OptionListView.h"
#include "views/components/PickerList.h"
#include "views/components/Popover.h"
#include "views/components/PriorityIcon.h"
#include "views/components/PropertyChip.h"
#include "views/components/ScreenFit.h"
#include "views/components/StatusIcon.h"
#include "views/components/TabOrder.h"
#include "views/issues/ActivityHeader.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/issues/DisplayOptionsButton.h"
#include "views/issues/FilterMenu.h"
#include "views/issues/IssueContextMenu.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/onboarding/MeshBackground.h"
#include "views/palette/CommandPalette.h"
#include "views/palette/PaletteModel.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarView.h"
#include "views/shell/WorkspaceHeader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The main window's content at the window's default size. The session is not started by showing it, so
// each screen is drawn in the phase its maker left the store in.
std::unique_ptr<QWidget> mainWindow(ScreenSession &session)
{
    auto root = std::make_unique<RootView>(session.store(), session.windows(), session.updater());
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
    auto view = std::make_unique<IssuesView>(session.store(), session.windows());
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
    std::unique_ptr<OptionListView> list(PickerList::make(
        session.store(), kind, [] { return QStringList{pickedKey}; }, [] {}, PickerList::Creation::labels));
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

// The main window with the command palette open in the mode, over the picked issue, focused.
std::unique_ptr<QWidget> palette(ScreenSession &session, PaletteMode mode)
{
    demoIssue(session);
    session.store().setFocusedKey(pickedKey);
    auto window = mainWindow(session);
    session.store().setPalette(std::move(mode));
    return window;
}

// The root list with a query typed, once the tracker's results have joined the local ones.
std::unique_ptr<QWidget> paletteSearching(ScreenSession &session)
{
    auto window = palette(session, PaletteMode::root());
    auto *open = qobject_cast<CommandPalette *>(static_cast<RootView *>(window.get())->commandPalette());
    if (!open)
        return window;
    open->model().setQuery(QStringLiteral("connexion"));
    const QDeadlineTimer deadline(10'000);
    while ((open->model().remote().isEmpty() || open->model().searching()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return window;
}

// The demo workspace once the user's open issues are in: they arrive a moment after the session starts.
void startDemoWithOpenIssues(ScreenSession &session)
{
    session.startDemo();
    const QDeadlineTimer deadline(10'000);
    while (session.store().myOpenIssues().isEmpty() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The demo's sidebar at its ideal width, one project a favourite and another on screen with its sprint and
// backlog rows.
std::unique_ptr<SidebarView> demoSidebar(ScreenSession &session)
{
    startDemoWithOpenIssues(session);
    AppStore &store = session.store();
    const QList<Project> &projects = store.projects();
    if (projects.size() > 1) {
        store.setFavoriteProjects({projects.at(1).key});
        store.select(IssueScope::project(projects.at(0).key, ProjectView::backlog));
    }
    auto sidebar = std::make_unique<SidebarView>(store, session.windows(), session.updater());
    sidebar->resize(240, 840);
    return sidebar;
}

// A picture of a widget with a menu laid over it where it opens. A menu is a window of its own, so the two
// pictures are put together by hand.
std::unique_ptr<QWidget> withMenu(QWidget &under, QMenu &menu, QPoint at)
{
    under.show();
    QApplication::processEvents();
    menu.ensurePolished();
    menu.adjustSize();
    const QPixmap underPicture = under.grab();
    const QPixmap menuPicture = menu.grab();
    QPixmap picture(std::max(underPicture.width(), at.x() + menuPicture.width() + 16),
                    std::max(underPicture.height(), at.y() + menuPicture.height() + 16));
    picture.fill(under.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, underPicture);
    painter.drawPixmap(at, menuPicture);
    painter.end();

    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return shown;
}

std::unique_ptr<QWidget> headerMenu(ScreenSession &session)
{
    const std::unique_ptr<SidebarView> sidebar = demoSidebar(session);
    sidebar->resize(240, 400);
    QToolButton *button = sidebar->header()->menuButton();
    const QPoint below = button->mapTo(sidebar.get(), button->rect().bottomLeft()) + QPoint(0, 4);
    return withMenu(*sidebar, *sidebar->header()->menu(), below);
}

// The tray's menu as a click on the icon opens it, over an empty strip standing for the desktop.
std::unique_ptr<QWidget> trayMenu(ScreenSession &session)
{
    startDemoWithOpenIssues(session);
    QWidget desktop;
    desktop.resize(520, 24);
    QMenu menu;
    TrayMenuBuilder::build(menu, session.store(), session.windows());
    return withMenu(desktop, menu, QPoint(16, 24));
}

// One menu of the menu bar open under its title, in a running demo session; the "Affichage" menu with its
// appearance submenu open too. Menus are windows of their own, so the picture is put together from the
// bar's and the menus'.
std::unique_ptr<QWidget> openMenu(ScreenSession &session, int index)
{
    session.startDemo();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar;
    column->setMenuBar(bar);
    column->addStretch();
    AppCommands commands(session.store(), session.windows(), [] { return nullptr; });
    commands.populate(*bar);
    window.resize(560, bar->sizeHint().height());
    window.show();
    QApplication::processEvents();

    QAction *title = bar->actions().at(index);
    QMenu *menu = title->menu();
    menu->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
    QApplication::processEvents();
    QList<QWidget *> popups{menu};
    for (QAction *entry : menu->actions()) {
        if (QMenu *submenu = entry->menu()) {
            submenu->popup(menu->mapToGlobal(menu->actionGeometry(entry).topRight()));
            QApplication::processEvents();
            popups.append(submenu);
        }
    }

    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect area = window.rect();
    for (const QWidget *popup : popups)
        area |= popup->geometry().translated(-origin);
    QPixmap picture(area.size() + QSize(16, 16));
    picture.fill(window.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, window.grab());
    for (QWidget *popup : popups)
        painter.drawPixmap(popup->geometry().topLeft() - origin, popup->grab());
    painter.end();
    for (QWidget *popup : popups)
        popup->hide();

    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return shown;
}

// A window's picture with the popup windows open over it, each where it is on screen; the picture grows to
// hold a popup that reaches past the window.
std::unique_ptr<QWidget> withPopups(QWidget &window, const QList<QWidget *> &popups)
{
    const QPixmap base = window.grab();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect bounds(QPoint(0, 0), base.deviceIndependentSize().toSize());
    for (const QWidget *popup : popups)
        bounds |= popup->geometry().translated(-origin) + QMargins(0, 0, 16, 16);
    QPixmap picture(bounds.size() * base.devicePixelRatio());
    picture.setDevicePixelRatio(base.devicePixelRatio());
    picture.fill(window.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, base);
    for (QWidget *popup : popups)
        painter.drawPixmap(popup->geometry().topLeft() - origin, popup->grab());
    painter.end();

    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(bounds.size());
    return shown;
}

// The demo's issues with the first three on screen checked, so that the selection bar shows.
QStringList checkThree(AppStore &store)
{
    QStringList keys;
    for (const Issue &issue : store.visibleIssues()) {
        if (keys.size() == 3)
            break;
        keys.append(issue.key);
    }
    store.setChecked(std::set<QString>(keys.begin(), keys.end()));
    return keys;
}

// The issues screen with three issues checked and the context menu of one of them open, its status submenu
// open beside it.
std::unique_ptr<QWidget> contextMenu(ScreenSession &session)
{
    demoIssue(session);
    AppStore &store = session.store();
    const QStringList checked = checkThree(store);
    auto view = issuesScreen(session);
    view->show();
    QApplication::processEvents();
    if (checked.isEmpty())
        return view;

    auto &issues = static_cast<IssuesView &>(*view);
    IssueListView &list = issues.list();
    const int row = list.listModel().rowOf(checked.at(1));
    const QRect rowRect = list.visualRect(list.listModel().index(row));
    QMenu menu(view.get());
    IssueContextMenu::populate(menu, store, store.contextKeys(checked.at(1)), session.windows());
    menu.adjustSize();
    menu.move(
        list.viewport()->mapToGlobal(rowRect.topLeft() + QPoint(rowRect.width() / 3, rowRect.height() / 2)));
    QMenu *statuses = menu.actions().first()->menu();
    statuses->adjustSize();
    const QRect statusEntry = menu.actionGeometry(menu.actions().first());
    statuses->move(menu.pos() + QPoint(menu.width() - 4, statusEntry.top() - 4));
    return withPopups(*view, {&menu, statuses});
}

// The issues screen with three issues checked: the selection bar floats over the list.
std::unique_ptr<QWidget> selectionBar(ScreenSession &session)
{
    demoIssue(session);
    checkThree(session.store());
    return issuesScreen(session);
}

// The issues screen with the display options open below their toolbar button.
std::unique_ptr<QWidget> displayOptions(ScreenSession &session)
{
    demoIssue(session);
    auto view = issuesScreen(session);
    view->show();
    QApplication::processEvents();
    auto *button = view->findChild<DisplayOptionsButton *>();
    if (!button)
        return view;
    button->present();
    QApplication::processEvents();
    return withPopups(*view, {button->popover()});
}

// The demo workspace showing another scope, once its list has arrived.
void showScope(ScreenSession &session, const IssueScope &scope)
{
    session.startDemo();
    AppStore &store = session.store();
    store.setActivityTeamWide(std::holds_alternative<IssueScope::Activity>(scope.value) &&
                              std::get<IssueScope::Activity>(scope.value).period.teamWide);
    store.select(scope);
    const QDeadlineTimer deadline(10'000);
    while ((store.isLoading() || store.runningTasks() > 0) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Filters on two fields of the demo's loaded issues: the first two status groups and the urgent and high
// priorities.
IssueFilters demoFilters(const AppStore &store)
{
    IssueFilters filters;
    for (const IssueStatus &status : store.availableStatuses().mid(0, 2))
        filters.statuses.insert(status.groupKey());
    filters.priorities = {PriorityLevel::urgent, PriorityLevel::high};
    if (!store.availableAssignees().isEmpty())
        filters.assignees = {store.availableAssignees().first().id, IssueFilters::unassigned()};
    return filters;
}

// The filter menu open on its status submenu, both drawn side by side as the screen shows them.
std::unique_ptr<QWidget> filterMenu(ScreenSession &session)
{
    demoIssue(session);
    AppStore &store = session.store();
    store.setFilters(demoFilters(store));
    FilterMenu button(store);
    QMenu *menu = button.menu();
    Q_EMIT menu->aboutToShow();
    QMenu *statuses = menu->actions().first()->menu();
    menu->setActiveAction(menu->actions().first());
    Q_EMIT statuses->aboutToShow();
    menu->adjustSize();
    statuses->adjustSize();
    const QPixmap menuPicture = menu->grab();
    const QPixmap statusesPicture = statuses->grab();

    QPixmap picture(menuPicture.width() + statusesPicture.width() + 24,
                    std::max(menuPicture.height(), statusesPicture.height()) + 16);
    picture.fill(menu->palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(8, 8, menuPicture);
    painter.drawPixmap(8 + menuPicture.width() + 8, 8, statusesPicture);
    painter.end();
    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return shown;
}

// The issues screen showing the demo's board, wide enough for several columns.
std::unique_ptr<QWidget> boardScreen(ScreenSession &session)
{
    session.startDemo();
    session.store().setLayout(LayoutMode::board);
    auto view = std::make_unique<IssuesView>(session.store(), session.windows());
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
        QDragEnterEvent enter(QPoint(40, 200), Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(columns.at(1), &enter);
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

} // namespace

QList<Screen> screenList()
{
    QList<Screen> screens{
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
        // On a 1920 × 1080 screen at twice the scale, 960 × 540: the card scrolls, its fields whole, and the
        // keyboard on "Se connecter" brings it into view.
        {QStringLiteral("onboarding-short-screen"),
         [](ScreenSession &session) {
             session.signOut();
             auto window = mainWindow(session);
             for (auto *background : window->findChildren<MeshBackground *>())
                 background->freezeAt(0);
             constexpr int menuBar = 30;
             window->resize(ScreenFit::fits(QRect(0, 0, 960, 540)) - QSize(0, menuBar));
             window->show();
             window->activateWindow();
             QApplication::processEvents();
             const QList<QLineEdit *> fields = window->findChildren<QLineEdit *>();
             auto *connect = window->findChild<QWidget *>(QStringLiteral("connect"));
             if (fields.size() >= 3 && connect) {
                 fields.at(0)->setText(QStringLiteral("mon-equipe.atlassian.net"));
                 fields.at(2)->setText(QStringLiteral("jeton"));
                 window->setAttribute(Qt::WA_KeyboardFocusChange);
                 TabOrder::focus(*connect, true);
                 QApplication::processEvents();
             }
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
        {QStringLiteral("picker-status"),
         [](ScreenSession &session) { return picker(session, PickerKind::status); }},
        {QStringLiteral("picker-assignee"),
         [](ScreenSession &session) { return picker(session, PickerKind::assignee); }},
        // A label being created whose name runs longer than the popover: shown whole, on two lines.
        {QStringLiteral("picker-labels-create"),
         [](ScreenSession &session) {
             std::unique_ptr<QWidget> list = picker(session, PickerKind::labels);
             if (auto *query = list->findChild<QLineEdit *>())
                 query->setText(QStringLiteral("hotfix-urgent-paiements-carte"));
             return list;
         }},
        {QStringLiteral("chips"), chips},
        {QStringLiteral("palette"),
         [](ScreenSession &session) { return palette(session, PaletteMode::root()); }},
        {QStringLiteral("palette-picker"),
         [](ScreenSession &session) {
             return palette(session, PaletteMode::picker(PickerKind::status, {pickedKey}));
         }},
        {QStringLiteral("palette-searching"), paletteSearching},
        {QStringLiteral("sidebar"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> { return demoSidebar(session); }},
        {QStringLiteral("sidebar-header-menu"), headerMenu},
        {QStringLiteral("tray-menu"), trayMenu},
        {QStringLiteral("menu-application"), [](ScreenSession &session) { return openMenu(session, 0); }},
        {QStringLiteral("menu-file"), [](ScreenSession &session) { return openMenu(session, 1); }},
        {QStringLiteral("menu-issues"), [](ScreenSession &session) { return openMenu(session, 2); }},
        {QStringLiteral("menu-view"), [](ScreenSession &session) { return openMenu(session, 3); }},
        {QStringLiteral("issues-context-menu"), contextMenu},
        {QStringLiteral("issues-selection-bar"), selectionBar},
        {QStringLiteral("issues-display-options"), displayOptions},
        {QStringLiteral("filter-menu"), filterMenu},
        {QStringLiteral("issues-filtered"),
         [](ScreenSession &session) {
             demoIssue(session);
             session.store().setFilters(demoFilters(session.store()));
             auto view = issuesScreen(session);
             view->resize(760, 520);
             return view;
         }},
        {QStringLiteral("activity-week"),
         [](ScreenSession &session) {
             showScope(session, IssueScope::activity(ActivityPeriod{ActivityRange::week, 0, false}));
             return issuesScreen(session);
         }},
        {QStringLiteral("activity-month-team"),
         [](ScreenSession &session) {
             showScope(session, IssueScope::activity(ActivityPeriod{ActivityRange::month, -1, true}));
             return issuesScreen(session);
         }},
        {QStringLiteral("activity-header-narrow"),
         [](ScreenSession &session) {
             showScope(session, IssueScope::activity(ActivityPeriod{ActivityRange::week, -1, true}));
             auto header = std::make_unique<ActivityHeader>(session.store());
             header->resize(460, header->heightForWidth(460));
             return header;
         }},
        {QStringLiteral("detail-rich-text"), richTextScreen},
        {QStringLiteral("board"), boardScreen},
        {QStringLiteral("board-drop-target"), boardDropTarget},
        {QStringLiteral("board-empty-columns"), boardEmptyColumns},
        {QStringLiteral("workspace-inspector-toasts"),
         [](ScreenSession &session) {
             session.startDemo();
             auto window = mainWindow(session);
             AppStore &store = session.store();
             if (!store.myOpenIssues().isEmpty())
                 store.setInspectorKey(store.myOpenIssues().first().key);
             store.toast(QStringLiteral("KX-142 créé"), QStringLiteral("checkmark.circle.fill"), false);
             store.toast(QStringLiteral("Lien copié"), QStringLiteral("doc.on.doc.fill"), false);
             store.toast(
                 QStringLiteral("Le serveur a refusé la modification : le champ « Priorité » n'est pas "
                                "modifiable dans l'état actuel du ticket, ou vous n'avez pas la "
                                "permission de le changer. Réessaie après avoir rechargé le ticket, ou "
                                "demande à un administrateur du projet."),
                 QStringLiteral("exclamationmark.triangle.fill"), true);
             return window;
         }},
        // What did not reach the site when the program last ended, told at the next start.
        {QStringLiteral("unsent-message"),
         [](ScreenSession &) {
             UnsentWork title = UnsentWork(QStringLiteral("KX-142"),
                                           QStringLiteral(u"le titre ") +
                                               UnsentWork::named(QStringLiteral(u"Export CSV vide pour les "
                                                                                u"comptes créés avant mars")))
                                    .withTitle(DetailDrafts::Title{QStringLiteral("Export CSV vide"),
                                                                   QStringLiteral("Export vide")});
             title.reason = QStringLiteral(u"Composant est obligatoire.");
             UnsentWork priority(QStringLiteral("KX-142"), QStringLiteral(u"la priorité ") +
                                                               UnsentWork::named(QStringLiteral("Haute")));
             UnsentWork comment =
                 UnsentWork(QStringLiteral("KX-97"), QStringLiteral("un commentaire"))
                     .withComment(DetailDrafts::Comment{QStringLiteral("Corrigé en 2.4"), false, {}});
             UnsentWork creation =
                 UnsentWork(QStringLiteral("KX"), QStringLiteral(u"le nouveau ticket ") +
                                                      UnsentWork::named(QStringLiteral("Relances")))
                     .withCreation(CreationForm());
             creation.reason = QStringLiteral(u"Le serveur a rencontré une erreur interne.");
             const UnsentReport report{{title, priority.neverSent(), comment.unanswered(), creation}};
             return std::unique_ptr<QWidget>(UnsentMessageBox::make(report, nullptr));
         }},
    };
    screens += previewScreens();
    screens += settingsScreens();
    screens += detailScreens();
    screens += focusScreens();
    screens += createScreens();
    screens += attachmentScreens();
    screens += updateScreens();
    return screens;
}
