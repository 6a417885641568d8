/*
 * Fits FlowPlacement into Qt's layout protocol. The size queries and setGeometry() run the same
 * placement over the shown items' size hints and differ only in the width they pass, so the height
 * promised for a width is the one used. Nothing is cached. The layout owns its items until
 * takeAt() hands one out.
 */
#include "views/components/FlowLayout.h"

#include "views/components/FlowPlacement.h"

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt's callers find the end.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *taken = m_items.takeAt(index);
    invalidate();
    return taken;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    return withMargins(placement(inner).size).height();
}

QSize FlowLayout::sizeHint() const
{
    return withMargins(placement(std::nullopt).size);
}

QSize FlowLayout::minimumSize() const
{
    // A width of 0 also caps the result's width at 0: the minimum is as wide as the margins and as
    // tall as the items stacked one per line.
    return withMargins(placement(0).size);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // placement() filters with shownItems() too, so positions[i] belongs to items[i]; indexing
    // m_items instead would slip after a hidden item.
    const QList<QLayoutItem *> items = shownItems();
    const FlowPlacement placed = placement(inner.width());
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QRect(inner.topLeft() + placed.positions[i], items[i]->sizeHint()));
}

QList<QLayoutItem *> FlowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

FlowPlacement FlowLayout::placement(std::optional<int> width) const
{
    QList<QSize> sizes;
    for (const QLayoutItem *item : shownItems())
        sizes.append(item->sizeHint());
    return FlowPlacement::of(sizes, width, m_spacing, m_lineSpacing);
}

QSize FlowLayout::withMargins(QSize size) const
{
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}
