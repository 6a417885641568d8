#pragma once

#include <QLayout>
#include <QList>

#include <optional>

struct FlowPlacement;

// Lays its widgets out left to right at their size hints, wrapping onto new lines within its width (see
// FlowPlacement). Its height follows its width. Hidden widgets take no room.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    // `spacing`: the gap between neighbours on a line; `lineSpacing`: the gap between lines.
    FlowLayout(int spacing, int lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    int horizontalSpacing() const { return m_spacing; }
    int lineSpacing() const { return m_lineSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // All items on one line.
    QSize sizeHint() const override;
    // Items never shrink, so the layout can be narrower than an item: that item then sticks out.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    FlowPlacement placement(std::optional<int> width) const;
    QSize withMargins(QSize size) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_lineSpacing;
};
