#include "views/shell/MainView.h"

#include "store/AppStore.h"
#include "views/WindowOpener.h"
#include "views/components/ControlKeys.h"
#include "views/components/KeyMonitor.h"
#include "views/components/ScreenFit.h"
#include "views/components/TabOrder.h"
#include "views/components/TextFocus.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/IssueItemsView.h"
#include "views/issues/IssuesView.h"
#include "views/shell/SidebarView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sidebarMinimum = 210;
constexpr int sidebarIdeal = 240;
constexpr int sidebarMaximum = 320;
constexpr int inspectorMinimum = 380;
constexpr int inspectorIdeal = 500;
constexpr int inspectorMaximum = 780;
constexpr int issuesMinimum = 360;

// A focused list moves through its own rows and opens its own current row.
bool staysWithList(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

MainView::MainView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_updater(updater)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebar(makeSidebar())
    , m_issuesScreen(makeIssuesScreen())
    , m_inspector(new QWidget)
    , m_sidebarWidth(sidebarIdeal)
    , m_inspectorWidth(inspectorIdeal)
{
    // The workspace is titled as its issues screen is.
    setWindowTitle(m_issuesScreen->windowTitle());
    connect(m_issuesScreen, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    new KeyMonitor(this, [this](const QKeyEvent &event) { return routeKey(event); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_issuesScreen->setObjectName(QStringLiteral("issuesScreen"));
    for (QWidget *column : {m_sidebar, m_issuesScreen}) {
        fitColumn(column);
        column->installEventFilter(this);
    }
    m_sidebar->setMaximumWidth(sidebarMaximum);
    m_inspector->setObjectName(QStringLiteral("inspector"));
    m_inspector->setMaximumWidth(inspectorMaximum);
    auto *inspectorLayout = new QVBoxLayout(m_inspector);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    fitColumn(m_inspector);
    m_inspector->installEventFilter(this);

    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_issuesScreen);
    m_splitter->addWidget(m_inspector);
    // Widening the window widens the issues; the side columns keep their width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_splitter->setSizes({sidebarIdeal, 1, inspectorIdeal});
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainView::followDivider);

    connect(&m_store, &AppStore::inspectorKeyChanged, this, &MainView::syncInspector);
    syncInspector();
}

// The workspace that takes the window's place (after the sign-in, the demo's start) has the keyboard the
// screen it replaced had: on the issues where j, k and Return act, or, while they are on their way, on the
// scope they are of, from which the list keys take it to them.
void MainView::takeKeyboard()
{
    if (focusIssues())
        return;
    if (QWidget *scopes = static_cast<SidebarView *>(m_sidebar)->list(); scopes->isVisible())
        scopes->setFocus(Qt::OtherFocusReason);
    else if (const QList<QWidget *> stops = tabStops(); !stops.isEmpty())
        stops.constFirst()->setFocus(Qt::OtherFocusReason);
}

QWidget *MainView::makeSidebar()
{
    return new SidebarView(m_store, m_opener, m_updater);
}

QWidget *MainView::makeIssuesScreen()
{
    // The sidebar and the inspector keep their ideal widths in the default window; the issues give way
    // first, down to a width that still shows the toolbar and a row's summary (fitColumn()).
    return new IssuesView(m_store, m_opener);
}

QWidget *MainView::makeDetail(const QString &key)
{
    return new IssueDetailView(m_store, m_opener, key, false);
}

// Inspecting another issue makes a fresh detail, so nothing of the previous issue's view carries over.
void MainView::syncInspector()
{
    const std::optional<QString> &key = m_store.inspectorKey();
    // The keyboard on the detail that goes (a sub-issue opened by Return, an issue just created while the
    // sheet was over the window) goes to the next one, or to the issues, never back to the window's first
    // control. The window's own focus counts, for a window a sheet covers.
    bool hadKeyboard = false;
    // The issues' keyboard where they do not draw the issue inspected now (one just created in another scope,
    // one opened from the palette): its detail takes it, and shows where it is, rather than the list as a
    // whole.
    const auto *issues = qobject_cast<const IssueItemsView *>(window()->focusWidget());
    const bool issuesLoseIt = issues && key && *key != m_detailKey && !issues->shows(*key);
    if (m_detail && (!key || *key != m_detailKey)) {
        QWidget *focus = window()->focusWidget();
        hadKeyboard = focus && (focus == m_detail || m_detail->isAncestorOf(focus));
        // Closing the inspector ends a title edit typed in it as leaving the field does.
        if (auto *detail = qobject_cast<IssueDetailView *>(m_detail); detail && !key && detail->titleEditor())
            detail->titleEditor()->viewGoes();
        // Let go of the keyboard first: a hidden focus moves on to the next control of the window.
        if (hadKeyboard)
            focus->clearFocus();
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
        m_detailKey.clear();
    }
    if (key && !m_detail) {
        m_detail = makeDetail(*key);
        m_detail->setObjectName(QStringLiteral("detail"));
        m_detailKey = *key;
        m_inspector->layout()->addWidget(m_detail);
        m_detail->show();
    }
    // The keyboard goes on to a control that shows it: the new detail's first one (which the detail gives it
    // once it has loaded), else the issues' focused row.
    if (issuesLoseIt)
        m_detail->setFocus(Qt::OtherFocusReason);
    else if (hadKeyboard) {
        const auto *detail = qobject_cast<IssueDetailView *>(m_detail);
        const QList<QWidget *> stops = detail ? detail->tabStops() : QList<QWidget *>();
        if (!stops.isEmpty())
            stops.constFirst()->setFocus(Qt::OtherFocusReason);
        else if (m_detail)
            m_detail->setFocus(Qt::OtherFocusReason);
        else
            focusIssues();
    }
    const bool wasShown = !m_inspector->isHidden();
    m_inspector->setVisible(key.has_value());
    fitWorkspace();
    if (key && !wasShown) {
        // The inspector opens at the width the user left it at (its ideal width at first), taken from the
        // issues.
        const int width = std::clamp(m_inspectorWidth, m_inspector->minimumWidth(), inspectorMaximum);
        QList<int> sizes = m_splitter->sizes();
        sizes[1] = std::max(1, sizes[1] + sizes[2] - width);
        sizes[2] = width;
        m_splitter->setSizes(sizes);
    }
}

void MainView::setColumnWidths(ColumnWidths widths)
{
    m_sidebarWidth = std::clamp(widths.sidebar, sidebarMinimum, sidebarMaximum);
    m_inspectorWidth = std::clamp(widths.inspector, inspectorMinimum, inspectorMaximum);
    applyColumnWidths();
}

void MainView::applyColumnWidths()
{
    QList<int> sizes = m_splitter->sizes();
    const int total = sizes[0] + sizes[1] + sizes[2];
    int sides = 0;
    if (!m_sidebar->isHidden()) {
        sizes[0] = std::clamp(m_sidebarWidth, m_sidebar->minimumWidth(), sidebarMaximum);
        sides += sizes[0];
    }
    if (!m_inspector->isHidden()) {
        sizes[2] = std::clamp(m_inspectorWidth, m_inspector->minimumWidth(), inspectorMaximum);
        sides += sizes[2];
    }
    sizes[1] = std::max(1, total - sides);
    m_splitter->setSizes(sizes);
}

// Only a divider the user drags changes the widths remembered: a window made narrower squeezes the columns
// without changing where the user wants them.
void MainView::followDivider()
{
    if (!m_sidebar->isHidden())
        m_sidebarWidth = m_sidebar->width();
    if (!m_inspector->isHidden())
        m_inspectorWidth = m_inspector->width();
    Q_EMIT columnWidthsChanged(columnWidths());
}

// A column is never narrower than what its content needs, so that nothing in it is cut short: the
// workspace's name, fixed at its ideal size, in the sidebar; the toolbar of the issues, whose search field
// gives way first (and, on a small screen, "Nouveau ticket"'s title); the detail's toolbar and header in the
// inspector, up to the inspector's widest.
void MainView::fitColumn(QWidget *column)
{
    if (column == m_issuesScreen) {
        const auto *issues = qobject_cast<const IssuesView *>(column);
        m_issuesLeast =
            std::max(issuesMinimum, issues ? issues->leastWidth(false) : column->minimumSizeHint().width());
        m_issuesTitled = std::max(m_issuesLeast, issues ? issues->leastWidth(true) : 0);
        fitWorkspace();
        return;
    }
    int needed =
        std::max(column == m_sidebar ? sidebarMinimum : inspectorMinimum, column->minimumSizeHint().width());
    if (column == m_inspector)
        needed = std::min(needed, inspectorMaximum);
    column->setMinimumWidth(needed);
    fitWorkspace();
}

bool MainView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_sidebar || watched == m_issuesScreen || watched == m_inspector) &&
        event->type() == QEvent::LayoutRequest)
        fitColumn(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

bool MainView::isSidebarShown() const
{
    return !m_sidebar->isHidden();
}

bool MainView::sidebarGivesWay() const
{
    return m_sidebarWanted && m_sidebar->isHidden();
}

void MainView::setSidebarShown(bool shown)
{
    m_sidebarWanted = shown;
    fitWorkspace();
}

// The workspace is never narrower than its shown columns at their least widths: columns that do not fit
// would be drawn over each other, or past the window's edge. With the inspector open the window grows to
// make room, up to its screen: on a screen too narrow for the columns, the sidebar gives way to the issues
// and the inspector while they need its room.
void MainView::fitWorkspace()
{
    const auto least = [this](bool withSidebar, bool titled) {
        int width = 0;
        int shown = 0;
        for (QWidget *column : {m_sidebar, m_issuesScreen, m_inspector}) {
            if (column == m_sidebar ? !withSidebar : column->isHidden())
                continue;
            if (column == m_issuesScreen)
                width += titled ? m_issuesTitled : m_issuesLeast;
            else
                width += column->minimumWidth();
            ++shown;
        }
        return width + std::max(0, shown - 1) * m_splitter->handleWidth();
    };
    const QScreen *screen = window()->screen();
    const int room = screen ? ScreenFit::fits(screen->availableGeometry()).width() : least(true, true);
    // The sidebar gives way first; then, where the room is still short, the issues' toolbar.
    const bool sidebar = m_sidebarWanted && least(true, true) <= room;
    const bool titled = least(sidebar, true) <= room;
    m_issuesScreen->setMinimumWidth(titled ? m_issuesTitled : m_issuesLeast);
    const bool gaveWay = sidebarGivesWay();
    const bool changed = m_sidebar->isHidden() == sidebar;
    if (changed) {
        // The keyboard on the sidebar that gives way goes to the issues, never to nothing.
        const bool hadKeyboard = !sidebar && m_sidebar->isAncestorOf(QApplication::focusWidget());
        m_sidebar->setVisible(sidebar);
        if (hadKeyboard)
            focusIssues();
    }
    setMinimumWidth(least(sidebar, titled));
    if (changed || gaveWay != sidebarGivesWay())
        Q_EMIT sidebarChanged();
}

bool MainView::routeKey(const QKeyEvent &event)
{
    // The palette and the creation sheet handle their own keys; a palette over an issue window leaves this
    // window's keys be.
    if ((m_store.palette() && !m_store.palette()->issueWindow) || m_store.isCreating())
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (TextFocus::keepsKey(focus, event))
        return false;
    // Return on a scope chooses it and hands the keyboard to the issues, where j, k and Return act next.
    auto *sidebar = static_cast<SidebarView *>(m_sidebar);
    const bool inSidebar = focus && focus == sidebar->list();
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (inSidebar && plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)) {
        sidebar->chooseCurrentRow();
        // With no issue to show, the keyboard stays on the scope, which shows it.
        focusIssues();
        return true;
    }
    // The issue list and the board's cards leave every key to the store, their rows' Return included, but for
    // a group header's button the keyboard is on.
    if (const auto *items = qobject_cast<const IssueItemsView *>(focus); items && items->keepsKey(event))
        return false;
    const bool itemView = qobject_cast<const QAbstractItemView *>(focus) != nullptr;
    if (itemView && !qobject_cast<const IssueItemsView *>(focus) && staysWithList(event.key()))
        return false;
    // A button, a chip, a switch, a tile or a segmented control the keyboard reached is pressed or moved in
    // by its own keys; the list's keys act everywhere else.
    if (!itemView && ControlKeys::keeps(focus, event))
        return ControlKeys::pressWithReturn(focus, event);
    const KeyPress press{event.key(), event.modifiers(), event.text()};
    const QPointer<QWidget> focused(focus);
    const bool onIssues = qobject_cast<const IssueItemsView *>(focus) != nullptr;
    const bool inInspector = focus && m_inspector->isAncestorOf(focus);
    const std::optional<QString> focusedIssue = m_store.focusedKey();
    const bool used = m_store.handleKey(press, [this](const QString &key) { m_opener.openIssueWindow(key); });
    if (!used || onIssues)
        return used;
    const bool moved = m_store.focusedKey() != focusedIssue;
    // A list key pressed from the sidebar takes the keyboard to the issues: the next Return opens the
    // focused issue, and no further key moves in the sidebar and changes the scope unseen. So does a key
    // that moved the issues' focus from a button: the next Return must open the issue, not press the button;
    // and from a control of the inspector, whose detail went with the issue it showed.
    if (moved && inInspector && (!focused || !focused->hasFocus())) {
        focusIssues();
        return used;
    }
    if (!focused || !focused->hasFocus())
        return used;
    if ((inSidebar || moved) && !focusIssues())
        focused->clearFocus();
    return used;
}

QList<QWidget *> MainView::tabStops() const
{
    return tabStops(nullptr);
}

QList<QWidget *> MainView::tabStops(const QWidget *focus) const
{
    QList<QWidget *> stops;
    for (const QWidget *column : {m_sidebar, m_issuesScreen}) {
        if (column->isVisible())
            stops += TabOrder::stopsIn(*column, focus);
    }
    if (const auto *detail = qobject_cast<const IssueDetailView *>(m_detail); detail && detail->isVisible())
        stops += detail->tabStops();
    return stops;
}

// Tab and Maj+Tab go through the window's controls as they are drawn, column by column, whatever order they
// were made in: the columns' content comes and goes (an issue inspected, a scope chosen).
bool MainView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)) && TabOrder::step(tabStops(focus), next, true))
        return true;
    return QWidget::focusNextPrevChild(next);
}

bool MainView::focusIssues()
{
    const std::optional<QString> &key = m_store.focusedKey();
    const QList<IssueItemsView *> views = m_issuesScreen->findChildren<IssueItemsView *>();
    auto showing = std::find_if(views.cbegin(), views.cend(), [&](const IssueItemsView *view) {
        return key && view->isVisible() && view->shows(*key);
    });
    // A list that does not show the focused issue yet (a scope whose issues are still on their way) takes
    // the keyboard all the same, and shows its focused row once they are there.
    if (showing == views.cend())
        showing =
            std::find_if(views.cbegin(), views.cend(), [](const QWidget *view) { return view->isVisible(); });
    if (showing == views.cend())
        return false;
    (*showing)->setFocus(Qt::OtherFocusReason);
    return true;
}
