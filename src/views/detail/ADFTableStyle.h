#pragma once

#include <QtGlobal>

class QFont;
class QPainter;
class QPalette;
class QRectF;

// The look of a document's tables, shared by the tables drawn as one text and those whose cells hold views
// of their own: cells padded around their blocks, columns at least a minimum wide, a smaller font (semibold
// in header cells), the first row and header cells shaded, and a hairline around every cell.
namespace ADFTableStyle {

constexpr int cellPadding = 8;
constexpr int minimumColumnWidth = 90;
// The gap between the blocks of one cell.
constexpr qreal blockSpacing = 4;

QFont cellFont(bool header);
// Whether a cell is shaded: every cell of the first row, and header cells wherever they are.
bool isShaded(bool header, qsizetype row);
// Paints one cell's shading and border inside `cell`, so that neighbours show one line between them. The
// colours are read from the palette when it paints, so they follow the appearance.
void paintCell(QPainter &painter, const QRectF &cell, bool shaded, const QPalette &palette);

} // namespace ADFTableStyle
