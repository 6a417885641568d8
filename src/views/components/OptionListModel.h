#pragma once

#include "store/OptionItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The rows of a searchable option list: the items that match the query, then, when creation is offered, a
// row that creates a value from the typed text. It holds the highlighted row, an index into the rows shown
// now; that index is kept when the items are replaced, so it may point past the last row for a while.
//
// The one filter of the application's pickers: every popover's list (OptionListView) and the command
// palette's picker mode keep their rows in one of these, each with the matching its place asks for.
class OptionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // The row's OptionItem (the create row is made up on the spot).
        ItemRole = Qt::UserRole + 1,
        HighlightedRole,
        // Whether the row shows its digit key: the digits run rows only while the query is empty.
        ShowsShortcutRole,
        // Whether the row shows its whole title, on several lines if need be: the create row, whose title
        // holds what was typed, which must be read before it is made.
        WrapsTitleRole,
    };

    // How the query is matched, as each place's own rule says.
    enum class Match
    {
        // The palette's pickers: the titles only; a value is offered for creation unless a title is the
        // typed text (trimmed).
        titles,
        // The popovers' lists: the titles and the subtitles; a value is offered for creation unless a title
        // is the text it would create (trimmed, spaces turned into hyphens).
        titlesAndSubtitles,
    };

    explicit OptionListModel(QList<OptionItem> items, Match match = Match::titlesAndSubtitles,
                             QObject *parent = nullptr);

    // The items the query keeps, in their order: all of them for a query of white space only.
    static QList<OptionItem> matching(const QList<OptionItem> &items, const QString &query, Match match);

    // The title of the create row for the candidate text.
    using CreateLabel = std::function<QString(const QString &)>;
    static QString defaultCreateLabel(const QString &candidate);

    // Offers a create row while the typed text names no item; absent by default. The row, identified by
    // `createId`, keeps the list open and hands the candidate to `onCreate`; an empty `onCreate` offers none.
    void offerCreation(std::function<void(const QString &)> onCreate,
                       CreateLabel createLabel = defaultCreateLabel,
                       QString createId = QStringLiteral("create"));

    const QList<OptionItem> &items() const { return m_items; }
    // Replaces the rows; the highlight stays at its index.
    void setItems(QList<OptionItem> items);
    const QString &query() const { return m_query; }
    // Filters again and moves the highlight back to the first row.
    void setQuery(const QString &query);

    // The items whose title (or subtitle, as the matching says) contains the trimmed query, ignoring case and
    // accents.
    const QList<OptionItem> &filtered() const { return m_filtered; }
    // The trimmed query with its spaces turned into hyphens, unless creation is not offered, that text is
    // empty, or an item already has a title equal to it, in any case (see Match).
    std::optional<QString> createCandidate() const;

    int highlighted() const { return m_highlighted; }
    void setHighlighted(int row);
    // What the arrows do: one row down, stopping on the last; one row up, stopping on the first.
    void highlightNext();
    void highlightPrevious();

    // The row at `row`, the create row included; none outside the rows.
    std::optional<OptionItem> itemAt(int row) const;
    bool isCreateRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void highlightedChanged(int row);

private:
    void refilter();
    void updateRow(int row);

    QList<OptionItem> m_items;
    Match m_match;
    QList<OptionItem> m_filtered;
    QString m_query;
    std::function<void(const QString &)> m_onCreate;
    CreateLabel m_createLabel = defaultCreateLabel;
    QString m_createId;
    int m_highlighted = 0;
};
