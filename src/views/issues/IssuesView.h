#pragma once

#include "ContentCase.h"
#include "EmptyState.h"

#include <QCoroTask>
#include <QWidget>

class AppStore;
class BoardView;
class FoldingBox;
class GlassButton;
class ContentUnavailableWidget;
class IssueListView;
class LoadingRows;
class QButtonGroup;
class QKeyEvent;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class ToneLabel;
class WindowOpener;

// The screen the user lives in: the issues of the current scope as a grouped list or a board, under the
// activity header and the active-filter bar, with the toolbar above and the selection bar floating over the
// bottom edge. It keeps nothing of its own: what it shows follows the store.
class IssuesView : public QWidget
{
    Q_OBJECT

public:
    IssuesView(AppStore &store, WindowOpener &opener, QWidget *parent = nullptr);

    // "1 ticket", else the number followed by " tickets", and " · synchronisation…" while a load runs.
    static QString subtitle(qsizetype visibleCount, bool loading);

    ContentCase shownCase() const { return m_case; }
    QString subtitleText() const;
    const ContentUnavailableWidget &unavailable() const { return *m_unavailable; }
    IssueListView &list() const { return *m_list; }
    BoardView &board() const { return *m_board; }
    QLineEdit &searchField() const { return *m_search; }

    // The least width of the screen: its toolbar as narrow as it goes with "Nouveau ticket" titled, or
    // shown by its symbol alone, beside the widest of the rest.
    int leastWidth(bool titled) const;
    // As narrow as the toolbar allows with "Nouveau ticket" shown by its symbol alone.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void subtitleChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pieces hosted here and built on their own; each is a plain placeholder until it lands.
    QWidget *makeActivityHeader();
    QWidget *makeFiltersBar();
    QWidget *makeFilterButton();
    QWidget *makeDisplayButton();
    QWidget *makeSelectionBar();
    BoardView *makeBoard();

    QWidget *makeToolbar();
    // "Nouveau ticket" keeps its title where the toolbar has the room for it.
    void fitToolbar();
    void refresh();
    void placeSelectionBar();
    void runEmptyStateAction();
    void previousPeriod();
    void clearSearchAndFilters();
    bool leaveSearch(const QKeyEvent &event);
    void enterSearch();
    QCoro::Task<> reload();

    AppStore &m_store;
    WindowOpener &m_opener;
    ContentCase m_case = ContentCase::empty;
    std::optional<EmptyState> m_emptyState;
    ToneLabel *m_subtitle = nullptr;
    QButtonGroup *m_layoutButtons = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_toolbar = nullptr;
    GlassButton *m_create = nullptr;
    QWidget *m_activityHeader = nullptr;
    FoldingBox *m_filtersBar = nullptr;
    QStackedWidget *m_content = nullptr;
    LoadingRows *m_loading = nullptr;
    ContentUnavailableWidget *m_unavailable = nullptr;
    IssueListView *m_list = nullptr;
    BoardView *m_board = nullptr;
    QWidget *m_selectionBar = nullptr;
};
