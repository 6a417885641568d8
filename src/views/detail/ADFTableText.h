#pragma once

#include "services/adf/ADFNode.h"
#include "views/detail/ADFRendering.h"
#include "views/detail/ADFTextBlock.h"

#include <QList>

class QTextTable;

// A table of a document whose cells hold only text, drawn as one text with a table in it rather than a
// view per cell: a table of thousands of cells opens at once, and its text can be selected across cells.
// The cells' shading and borders are painted beneath the text, in the theme's colours of the moment.
// Columns are as wide as their widest cell, and at least the table's minimum.
class ADFTableText : public ADFTextBlock
{
    Q_OBJECT

public:
    ADFTableText(const ADFNode &table, const ADFNesting &nesting, QWidget *parent = nullptr);

    // Whether a table at `level` (the document being level 1) can be drawn so: every cell holds only
    // blocks that one text can hold.
    static bool canDraw(const ADFNode &table, int level);

    // A cell's place, padding included, in the view's coordinates; null for the places a row with fewer
    // cells than the widest leaves empty, and outside the table.
    QRectF cellRect(qsizetype row, qsizetype column) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitColumns();
    void placeCells() const;

    // Owned by the document.
    QTextTable *m_table = nullptr;
    // For each row, whether each of its cells is shaded; a row has as many as the document gives it.
    QList<QList<bool>> m_shaded;
    // The edges of the columns and rows, the table's right and bottom last; empty until the table is laid
    // out, and again once its font or its columns change.
    mutable QList<qreal> m_columnEdges;
    mutable QList<qreal> m_rowEdges;
};
