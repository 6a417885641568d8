/*
 * Filters a flat list of options by the typed text and serves the result to a view, with at most
 * one made-up row after the last match. setQuery() and setItems() recompute m_filtered through
 * matching(), while the create row is never stored: createCandidate() works it out on demand from
 * the query, the items and the callback. Row numbers thus index m_filtered, and the number just
 * past its end is the create row when there is a candidate.
 */
#include "views/components/OptionListModel.h"

#include "models/Text.h"

#include <algorithm>

namespace {

bool containsFolded(const QString &text, const QString &foldedNeedle)
{
    return Text::fold(text).contains(foldedNeedle);
}

// Two lists show the same rows when their ids agree in order; only their looks may differ.
bool sameRows(const QList<OptionItem> &a, const QList<OptionItem> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const OptionItem &x, const OptionItem &y) { return x.id == y.id; });
}

} // namespace

// The query starts empty and so keeps every item: m_filtered can copy m_items, which is declared
// before it and therefore already filled.
OptionListModel::OptionListModel(QList<OptionItem> items, Match match, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
    , m_match(match)
    , m_filtered(m_items)
{
}

QList<OptionItem> OptionListModel::matching(const QList<OptionItem> &items, const QString &query, Match match)
{
    const QString trimmed = Text::trimWhitespace(query);
    if (trimmed.isEmpty())
        return items;
    const QString needle = Text::fold(trimmed);
    const bool subtitles = match == Match::titlesAndSubtitles;
    QList<OptionItem> kept;
    for (const OptionItem &item : items) {
        if (containsFolded(item.title, needle) ||
            (subtitles && item.subtitle && containsFolded(*item.subtitle, needle)))
            kept.append(item);
    }
    return kept;
}

QString OptionListModel::defaultCreateLabel(const QString &candidate)
{
    return QStringLiteral("Créer « ") + candidate + QStringLiteral(" »");
}

void OptionListModel::offerCreation(std::function<void(const QString &)> onCreate, CreateLabel createLabel,
                                    QString createId)
{
    // A full reset, since gaining or losing the callback can add or remove the last row.
    beginResetModel();
    m_onCreate = std::move(onCreate);
    m_createLabel = std::move(createLabel);
    m_createId = std::move(createId);
    endResetModel();
}

void OptionListModel::setItems(QList<OptionItem> items)
{
    // Both values are taken before m_items changes: the move below empties `items`, and the
    // candidate depends on the titles held so far.
    const QList<OptionItem> filtered = matching(items, m_query, m_match);
    const bool hadCandidate = createCandidate().has_value();
    m_items = std::move(items);
    if (sameRows(filtered, m_filtered) && hadCandidate == createCandidate().has_value()) {
        // Same rows (a selection mark moved, say): repaint them in place so the list keeps its scroll.
        m_filtered = filtered;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_filtered = filtered;
    endResetModel();
}

void OptionListModel::setQuery(const QString &query)
{
    if (query != m_query) {
        beginResetModel();
        m_query = query;
        m_filtered = matching(m_items, m_query, m_match);
        endResetModel();
    }
    // Comes after the reset, so that whoever hears highlightedChanged sees the new rows; with no
    // match the highlight is 0 although there is no row 0.
    setHighlighted(0);
}

std::optional<QString> OptionListModel::createCandidate() const
{
    if (!m_onCreate)
        return std::nullopt;
    const QString typed = Text::trimWhitespace(m_query);
    QString text = typed;
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    if (text.isEmpty())
        return std::nullopt;
    // Typing "bug fix" gives the text "bug-fix". The popovers compare that text with the titles,
    // the palette compares "bug fix" as typed, yet both would create "bug-fix".
    const QString &compared = m_match == Match::titles ? typed : text;
    // Looks through all the items, not just the filtered ones: an item titled "bug-fix" does not
    // match the query "bug fix", but still rules out creating it. Accents count here, unlike in
    // the filter.
    const bool taken = std::any_of(m_items.cbegin(), m_items.cend(), [&](const OptionItem &item) {
        return item.title.compare(compared, Qt::CaseInsensitive) == 0;
    });
    if (taken)
        return std::nullopt;
    return text;
}

void OptionListModel::setHighlighted(int row)
{
    if (row == m_highlighted)
        return;
    const int before = m_highlighted;
    // Stored before the two repaints, because data() compares each row with m_highlighted.
    m_highlighted = row;
    updateRow(before);
    updateRow(row);
    Q_EMIT highlightedChanged(row);
}

void OptionListModel::highlightNext()
{
    // With three rows, 2 stays 2, and an index of 7 left over from a longer list comes back to 2;
    // with no rows the result is 0.
    setHighlighted(std::min(m_highlighted + 1, std::max(rowCount() - 1, 0)));
}

void OptionListModel::highlightPrevious()
{
    setHighlighted(std::max(m_highlighted - 1, 0));
}

std::optional<OptionItem> OptionListModel::itemAt(int row) const
{
    if (row >= 0 && row < m_filtered.size())
        return m_filtered[row];
    if (!isCreateRow(row))
        return std::nullopt;
    const QString candidate = *createCandidate();
    // The closure holds its own copies of the callback and the text, so it can still run after the
    // query or the model has changed.
    return OptionItem{m_createId,   m_createLabel(candidate),
                      std::nullopt, OptionIcon{OptionIcon::Symbol{QStringLiteral("plus")}},
                      false,        std::nullopt,
                      true,         [onCreate = m_onCreate, candidate] { onCreate(candidate); }};
}

bool OptionListModel::isCreateRow(int row) const
{
    return row == m_filtered.size() && createCandidate().has_value();
}

int OptionListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_filtered.size()) + (createCandidate() ? 1 : 0);
}

QVariant OptionListModel::data(const QModelIndex &index, int role) const
{
    const std::optional<OptionItem> item = itemAt(index.row());
    if (!index.isValid() || !item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->title;
    case ItemRole:
        return QVariant::fromValue(*item);
    case HighlightedRole:
        return index.row() == m_highlighted;
    case ShowsShortcutRole:
        // Tests the raw query, not the trimmed one: a single space keeps every item but hides the
        // digits, in step with OptionListView::activateShortcut().
        return item->shortcut.has_value() && m_query.isEmpty();
    case WrapsTitleRole:
        return isCreateRow(index.row());
    default:
        return {};
    }
}

void OptionListModel::updateRow(int row)
{
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row), index(row));
}
