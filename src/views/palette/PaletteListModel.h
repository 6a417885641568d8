#pragma once

#include "store/OptionItem.h"
#include "views/palette/PaletteSection.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The palette's sections as one list for the view: each section's title, then its rows; when there is no
// row at all, one note saying whether the tracker is still being searched. The rows are numbered as in the
// palette's flat row list, which the highlight counts in.
class PaletteListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind
    {
        title,
        row,
        note,
    };
    Q_ENUM(Kind)

    enum Role
    {
        KindRole = Qt::UserRole + 1,
        // The row's OptionItem.
        ItemRole,
        HighlightedRole,
        // The text of a title or of the note.
        TextRole,
    };

    static const QString searchingNote;
    static const QString emptyNote;

    explicit PaletteListModel(QObject *parent = nullptr);

    // Same entries as before (a check mark moved, say): repainted in place, the scroll kept.
    void setSections(const QList<PaletteSection> &sections, bool searching);
    void setHighlighted(int row);

    // The row's position in the flat row list; -1 for a title or the note.
    int rowAt(const QModelIndex &index) const;
    // The list entry of a row of the flat list; invalid outside the rows.
    QModelIndex indexOfRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Entry
    {
        Kind kind = Kind::row;
        QString text;
        int row = -1;
        OptionItem item;
    };

    QList<Entry> m_entries;
    // The entry of each row of the flat list.
    QList<int> m_rowEntries;
    int m_highlighted = 0;
};
