#include "ScreenList.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/components/PriorityIcon.h"
#include "views/components/PropertyChip.h"
#include "views/components/StatusIcon.h"
#include "views/issues/ActivityHeader.h"
#include "views/issues/FilterMenu.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/onboarding/MeshBackground.h"
#include "views/shell/AppGlyph.h"
#include "views/shell/RootView.h"
#include "views/theme/Motion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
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
        {QStringLiteral("picker-status"),
         [](ScreenSession &session) { return picker(session, PickerKind::status); }},
        {QStringLiteral("picker-assignee"),
         [](ScreenSession &session) { return picker(session, PickerKind::assignee); }},
        {QStringLiteral("chips"), chips},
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
