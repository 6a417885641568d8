#pragma once

#include "models/Issue.h"
#include "store/KeyPress.h"
#include "store/OptionItem.h"
#include "store/PaletteMode.h"
#include "views/palette/FoldedIssue.h"
#include "views/palette/PaletteRows.h"
#include "views/palette/PaletteSection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class AppStore;
class OptionListModel;
class QTimer;
class WindowOpener;

// What the command palette shows and does, apart from any widget: the typed query, the highlighted row, the
// issues the tracker found for the query, the sections of rows for the store's palette mode, and the keys.
//
// The sections always reflect the store and the query: any change marks them stale, the next read computes
// them again, and sectionsChanged() tells the view once per turn of the event loop. A new mode of the
// palette starts again from an empty query, the first row and no tracker results. The model belongs to one
// window: the one the store's palette was in when it was made.
class PaletteModel : public QObject
{
    Q_OBJECT

public:
    // A query left unchanged this long, of two characters or more, is searched on the tracker.
    static constexpr std::chrono::milliseconds searchDelay{260};
    static constexpr int maximumIssueRows = 12;
    // Without a query, the places beyond the personal ones and this week's and this month's wait for a query.
    static constexpr int navigationRowsWithoutQuery = 6;

    PaletteModel(AppStore &store, WindowOpener &opener, QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    // Moves the highlight back to the first row and searches the tracker again.
    void setQuery(const QString &query);
    // An index into the flat row list; it may point past the last row after the rows changed.
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int row);
    // The issues of the latest tracker search that was not overtaken by a newer query.
    const QList<Issue> &remote() const { return m_remote; }
    // A tracker search is under way.
    bool searching() const { return m_searching; }

    // The sections for the palette's mode and the query, computed now from the store.
    QList<PaletteSection> makeSections();
    // The sections as the view draws them.
    const QList<PaletteSection> &sections();
    // The rows of every section, in order.
    QList<OptionItem> rows();

    // The issues the palette acts on, for its header: the picker's, else the targets of its window.
    QStringList targetKeys() const;

    // Runs the row, then closes the palette unless the row keeps it open. An index outside the rows does
    // nothing.
    void activate(int row);
    // The palette's keys; true when the key was used and must not reach the search field.
    bool handleKey(const KeyPress &press);

Q_SIGNALS:
    void sectionsChanged();
    void queryChanged(const QString &query);
    void highlightedChanged(int row);
    void searchingChanged(bool searching);
    // The store switched the palette to another list: the view shows its header and gives the field the
    // focus.
    void modeChanged();

private:
    void invalidate();
    void followMode();
    void restartSearch();
    void searchNow();
    QCoro::Task<> search(quint64 ticket, QString text);
    void setRemote(QList<Issue> remote);
    void setSearching(bool searching);
    void close();

    QList<PaletteSection> pickerSections(const PaletteMode::Picker &picker);
    // The labels picker offers to create the typed label; the other pickers create nothing.
    void offerCreation();
    QList<PaletteSection> rootSections(const QString &trimmed);
    QList<OptionItem> issueRows(const QString &trimmed);
    const QList<FoldedIssue> &foldedMine();

    AppStore &m_store;
    WindowOpener &m_opener;
    // The issue window the palette shows in, as the store's palette said when it was made; none for the
    // main window. A palette asked for in another window is this one's closing.
    std::optional<QString> m_issueWindow;
    PaletteRows m_rows;
    std::optional<PaletteMode> m_mode;
    // The root list was shown since the palette opened: Escape in a picker goes back to it, else it closes
    // the palette, as a picker opened by its key has nothing to go back to.
    bool m_rootShown = false;
    // The picker's rows, filtered by the query as every picker list is; unused on the root list.
    OptionListModel *m_options;

    QString m_query;
    int m_highlighted = 0;
    QList<Issue> m_remote;
    bool m_searching = false;

    QList<PaletteSection> m_sections;
    bool m_stale = true;
    // Coalesces the notifications of one turn of the event loop.
    QTimer *m_notify;

    // Each query gets a new ticket; a search whose ticket is no longer the latest lands nowhere.
    quint64 m_searchTicket = 0;
    QTimer *m_debounce;
    QString m_pendingSearch;

    // The searchable texts of the user's open issues, folded once per list (the store keeps the scope's).
    std::optional<QList<FoldedIssue>> m_foldedMine;
};
