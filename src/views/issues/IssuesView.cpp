#include "IssuesView.h"

#include "ActiveFiltersBar.h"
#include "ActivityHeader.h"
#include "BoardView.h"
#include "DisplayOptionsButton.h"
#include "FilterMenu.h"
#include "IssueContextMenu.h"
#include "IssueListDelegate.h"
#include "IssueListView.h"
#include "LoadingRows.h"
#include "SelectionBar.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/components/CommandShortcuts.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/FoldingBox.h"
#include "views/components/GlassButton.h"
#include "views/components/ShortcutText.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *symbolButton(const QString &symbol, const QString &name, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, TextStyle::primary, 16));
    button->setText(name);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

IssuesView::IssuesView(AppStore &store, WindowOpener &opener, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = makeToolbar();
    column->addWidget(m_toolbar);
    m_activityHeader = makeActivityHeader();
    column->addWidget(m_activityHeader);
    // The bar slides down under the toolbar, pushing the issues down with it, and back up when the filters
    // are cleared.
    m_filtersBar = new FoldingBox(makeFiltersBar(), Motion::Spring::filterBar, this);
    m_filtersBar->setObjectName(QStringLiteral("filtersBox"));
    column->addWidget(m_filtersBar);

    m_content = new QStackedWidget(this);
    m_loading = new LoadingRows(m_content);
    m_unavailable = new ContentUnavailableWidget(m_content);
    m_list = new IssueListView(store, m_content);
    // Rows and cards offer one and the same menu.
    m_list->contextMenu = [this](QMenu &menu, const QStringList &keys) {
        IssueContextMenu::populate(menu, m_store, keys, m_opener);
    };
    m_board = makeBoard();
    for (QWidget *page : {static_cast<QWidget *>(m_loading), static_cast<QWidget *>(m_unavailable),
                          static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_board)})
        m_content->addWidget(page);
    column->addWidget(m_content, 1);

    m_selectionBar = makeSelectionBar();
    m_selectionBar->raise();
    // Hidden, the bar is placed when it shows: measuring its texts at every resize would be wasted.
    m_selectionBar->installEventFilter(this);

    connect(m_unavailable, &ContentUnavailableWidget::buttonClicked, this, &IssuesView::runEmptyStateAction);
    for (auto changed :
         {&AppStore::issuesChanged, &AppStore::isLoadingChanged, &AppStore::loadErrorChanged,
          &AppStore::visibleIssuesChanged, &AppStore::layoutChanged, &AppStore::scopeChanged,
          &AppStore::filtersChanged, &AppStore::filterTextChanged, &AppStore::scopeTitleChanged})
        connect(&store, changed, this, &IssuesView::refresh);
    refresh();
}

QString IssuesView::subtitle(qsizetype visibleCount, bool loading)
{
    QString text = visibleCount == 1 ? QStringLiteral("1 ticket")
                                     : QString::number(visibleCount) + QStringLiteral(" tickets");
    if (loading)
        text += QStringLiteral(" · synchronisation…");
    return text;
}

QString IssuesView::subtitleText() const
{
    return m_subtitle->text();
}

void IssuesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToolbar();
    if (!m_selectionBar->isHidden())
        placeSelectionBar();
}

int IssuesView::leastWidth(bool titled) const
{
    int rest = 0;
    QLayout *column = layout();
    for (int index = 0; index < column->count(); ++index) {
        if (QLayoutItem *item = column->itemAt(index); item->widget() != m_toolbar)
            rest = std::max(rest, item->minimumSize().width());
    }
    int toolbar = m_toolbar->minimumSizeHint().width();
    if (titled != !m_create->isCompact())
        toolbar += (titled ? 1 : -1) * (m_create->widthFor(false) - m_create->widthFor(true));
    return std::max(rest, toolbar);
}

QSize IssuesView::minimumSizeHint() const
{
    return QSize(leastWidth(false), QWidget::minimumSizeHint().height());
}

// "Nouveau ticket" shows its title where the toolbar has the room for it, else its symbol alone rather than
// its title cut short.
void IssuesView::fitToolbar()
{
    m_create->setCompact(width() < leastWidth(true));
}

bool IssuesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_selectionBar && event->type() == QEvent::Show)
        placeSelectionBar();
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        leaveSearch(*static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// The filter field is no dead end: Escape empties it, and when it is empty gives the keyboard back to the
// issues, as Down and Return do at once; the filter stays as typed.
bool IssuesView::leaveSearch(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
        if (!m_search->text().isEmpty()) {
            m_search->clear();
            m_store.setFilterText(QString());
            return true;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }
    m_search->clearFocus();
    return true;
}

// The text already typed is selected: the next word replaces it, and the arrows keep it.
void IssuesView::enterSearch()
{
    // The palette and the creation sheet keep the keyboard while they are open.
    if (m_store.palette() || m_store.isCreating())
        return;
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

QWidget *IssuesView::makeActivityHeader()
{
    return new ActivityHeader(m_store, this);
}

QWidget *IssuesView::makeFiltersBar()
{
    return new ActiveFiltersBar(m_store, this);
}

QWidget *IssuesView::makeFilterButton()
{
    return new FilterMenu(m_store, this);
}

QWidget *IssuesView::makeDisplayButton()
{
    return new DisplayOptionsButton(m_store, this);
}

QWidget *IssuesView::makeSelectionBar()
{
    return new SelectionBar(m_store, this);
}

BoardView *IssuesView::makeBoard()
{
    auto *board = new BoardView(m_store, m_content);
    board->contextMenu = m_list->contextMenu;
    return board;
}

QWidget *IssuesView::makeToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("issuesToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 6, 10, 6);
    row->setSpacing(6);

    m_subtitle = new ToneLabel(QString(), TextStyle::primary, Theme::font(12), bar);
    m_subtitle->setObjectName(QStringLiteral("issuesSubtitle"));
    row->addWidget(m_subtitle);
    row->addStretch(1);

    m_layoutButtons = new QButtonGroup(bar);
    m_layoutButtons->setExclusive(true);
    const Command &list = CommandTable::of(CommandId::showList);
    const Command &board = CommandTable::of(CommandId::showBoard);
    const QString layoutHelp = ShortcutText::withHint(list.shortTitle, list) + QStringLiteral(" · ") +
                               ShortcutText::withHint(board.shortTitle, board);
    for (const auto &[mode, command] :
         {std::pair(LayoutMode::list, &list), std::pair(LayoutMode::board, &board)}) {
        QToolButton *button = symbolButton(command->symbol, command->shortTitle, layoutHelp, bar);
        button->setCheckable(true);
        m_layoutButtons->addButton(button, int(mode));
        row->addWidget(button);
    }
    connect(m_layoutButtons, &QButtonGroup::idClicked, this,
            [this](int id) { m_store.setLayout(LayoutMode(id)); });
    row->addSpacing(12);

    row->addWidget(makeFilterButton());
    row->addWidget(makeDisplayButton());
    const Command &reloading = CommandTable::of(CommandId::reload);
    QToolButton *refresh = symbolButton(reloading.symbol, reloading.title,
                                        ShortcutText::withHint(reloading.title, reloading), bar);
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    row->addWidget(refresh);
    row->addSpacing(12);

    const Command &newIssue = CommandTable::of(CommandId::newIssue);
    m_create =
        new GlassButton(newIssue.title, GlassButton::Look::prominent, GlassButton::ControlSize::regular, bar);
    m_create->setObjectName(QStringLiteral("newIssueButton"));
    m_create->setIcon(Symbols::icon(QStringLiteral("plus"), Qt::white, 14));
    m_create->setToolTip(ShortcutText::withHint(newIssue.title, newIssue));
    m_create->setFocusPolicy(Qt::NoFocus);
    connect(m_create, &QPushButton::clicked, this, [this] { m_store.newIssue(); });
    row->addWidget(m_create);

    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(QStringLiteral("Filtrer"));
    m_search->setClearButtonEnabled(true);
    // 200 wide where there is room; narrower, rather than cut, beside an open inspector on a small screen.
    m_search->setMinimumWidth(96);
    m_search->setMaximumWidth(200);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_search->setText(m_store.filterText());
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.setFilterText(text); });
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);
    // The desktop's find key reaches the field from anywhere in the window, the list, the board, the
    // inspector or a comment being written alike, where the word typed next would otherwise run commands.
    new QShortcut(CommandShortcuts::filter(), this, this, &IssuesView::enterSearch, Qt::WindowShortcut);
    return bar;
}

void IssuesView::refresh()
{
    const qsizetype count = m_store.visibleIssues().size();
    const QString subtitleNow = subtitle(count, m_store.isLoading());
    if (subtitleNow != m_subtitle->text()) {
        m_subtitle->setText(subtitleNow);
        // The note of a running load gives way first: elided rather than widening the column, which would
        // squeeze the inspector beside it for as long as the load runs and move everything in it.
        m_subtitle->setMinimumWidth(
            qCeil(QFontMetricsF(m_subtitle->font()).horizontalAdvance(subtitle(count, false))));
        Q_EMIT subtitleChanged();
    }
    // A window has no subtitle of its own on this desktop: it follows the title after a dash.
    setWindowTitle(m_store.scopeTitle() + QStringLiteral(" — ") + subtitleNow);
    if (m_search->text() != m_store.filterText())
        m_search->setText(m_store.filterText());
    if (QAbstractButton *button = m_layoutButtons->button(int(m_store.layout())))
        button->setChecked(true);
    m_activityHeader->setVisible(std::holds_alternative<IssueScope::Activity>(m_store.scope().value));
    m_filtersBar->setOpen(!m_store.filters().isEmpty());

    m_case = contentCase(m_store.issues().isEmpty(), m_store.isLoading(), m_store.loadError().has_value(),
                         m_store.visibleIssues().isEmpty(), m_store.layout());
    m_emptyState.reset();
    switch (m_case) {
    case ContentCase::loading:
        m_content->setCurrentWidget(m_loading);
        break;
    case ContentCase::error:
        m_unavailable->setContent(QStringLiteral("exclamationmark.triangle"),
                                  QStringLiteral("Impossible de charger les tickets"),
                                  m_store.loadError().value(), QStringLiteral("Réessayer"), true);
        m_content->setCurrentWidget(m_unavailable);
        break;
    case ContentCase::list:
        m_content->setCurrentWidget(m_list);
        break;
    case ContentCase::board: {
        // The keyboard on the list stays on the issues: the board would leave it on its first column's
        // button.
        const bool listHadKeyboard =
            m_content->currentWidget() == m_list && window()->focusWidget() == m_list;
        m_content->setCurrentWidget(m_board);
        if (listHadKeyboard)
            m_board->takeKeyboard();
        break;
    }
    case ContentCase::empty: {
        const EmptyState state =
            EmptyState::of(m_store.scope(), m_store.filterText(), m_store.filters().isEmpty());
        m_unavailable->setContent(state.symbol, state.title, state.description, state.button,
                                  state.prominent);
        m_emptyState = state;
        m_content->setCurrentWidget(m_unavailable);
        break;
    }
    }
}

void IssuesView::placeSelectionBar()
{
    // The bar spans the bottom edge and centres its capsules itself; it takes no clicks around them.
    const int barHeight = m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void IssuesView::runEmptyStateAction()
{
    if (!m_emptyState) {
        reload();
        return;
    }
    switch (m_emptyState->action) {
    case EmptyState::Action::previousPeriod:
        previousPeriod();
        break;
    case EmptyState::Action::newIssue:
        m_store.newIssue();
        break;
    case EmptyState::Action::clearFilters:
        clearSearchAndFilters();
        break;
    }
}

void IssuesView::previousPeriod()
{
    const auto *activity = std::get_if<IssueScope::Activity>(&m_store.scope().value);
    if (!activity)
        return;
    ActivityPeriod period = activity->period;
    period.offset = std::min(period.offset - 1, 0);
    m_store.setActivityTeamWide(period.teamWide);
    m_store.select(IssueScope::activity(period));
}

void IssuesView::clearSearchAndFilters()
{
    m_store.setFilterText(QString());
    m_store.setFilters(IssueFilters());
}

QCoro::Task<> IssuesView::reload()
{
    // The store outlives every view; a reload it no longer wants is settled by it.
    co_await m_store.reload();
}
