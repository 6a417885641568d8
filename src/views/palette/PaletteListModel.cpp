/*
 * Flattens the sections into one array of entries and keeps two numberings in step: list
 * positions, which count titles and the note, and flat row numbers, which count only the rows.
 * setSections() builds both, rowAt() and indexOfRow() translate between them, and data() reads the
 * entries.
 */
#include "views/palette/PaletteListModel.h"

#include <algorithm>

const QString PaletteListModel::searchingNote = QStringLiteral("Recherche dans Jira…");
const QString PaletteListModel::emptyNote = QStringLiteral("Aucun résultat");

PaletteListModel::PaletteListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PaletteListModel::setSections(const QList<PaletteSection> &sections, bool searching)
{
    QList<Entry> entries;
    QList<int> rowEntries;
    for (const PaletteSection &section : sections) {
        if (section.title)
            entries.append({Kind::title, *section.title, -1, {}});
        for (const OptionItem &item : section.items) {
            // Taken before the append, so the size is the position the row is about to get. Two
            // titled sections of two rows each fill positions 0 to 5, and m_rowEntries becomes 1,
            // 2, 4, 5.
            rowEntries.append(int(entries.size()));
            entries.append({Kind::row, QString(), int(rowEntries.size()) - 1, item});
        }
    }
    // Titles do not count as rows: a titled section without items still gets the note below it.
    if (rowEntries.isEmpty())
        entries.append({Kind::note, searching ? searchingNote : emptyNote, -1, {}});

    const bool sameEntries =
        std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(), m_entries.cend(),
                   [](const Entry &a, const Entry &b) {
                       // A row whose title or check mark changed under the same id still counts as
                       // the same entry. Lists of different lengths compare unequal.
                       return a.kind == b.kind && a.text == b.text && a.item.id == b.item.id;
                   });
    if (sameEntries) {
        // m_rowEntries can stay as it is: the same kinds in the same order put each row at the
        // same position.
        m_entries = std::move(entries);
        if (!m_entries.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
        return;
    }
    beginResetModel();
    m_entries = std::move(entries);
    m_rowEntries = std::move(rowEntries);
    endResetModel();
}

void PaletteListModel::setHighlighted(int row)
{
    if (row == m_highlighted)
        return;
    // Either row may lie outside the list; its index is then invalid and nothing is repainted for
    // it, but the new number is kept.
    const QModelIndex before = indexOfRow(m_highlighted);
    m_highlighted = row;
    for (const QModelIndex &changed : {before, indexOfRow(row)}) {
        if (changed.isValid())
            Q_EMIT dataChanged(changed, changed, {HighlightedRole});
    }
}

int PaletteListModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return -1;
    return m_entries[index.row()].row;
}

QModelIndex PaletteListModel::indexOfRow(int row) const
{
    if (row < 0 || row >= m_rowEntries.size())
        return {};
    return index(m_rowEntries[row]);
}

int PaletteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PaletteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case KindRole:
        return QVariant::fromValue(entry.kind);
    case ItemRole:
        return entry.kind == Kind::row ? QVariant::fromValue(entry.item) : QVariant();
    case HighlightedRole:
        return entry.kind == Kind::row && entry.row == m_highlighted;
    case TextRole:
    case Qt::DisplayRole:
        return entry.kind == Kind::row ? entry.item.title : entry.text;
    default:
        return {};
    }
}
