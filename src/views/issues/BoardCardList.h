#pragma once

#include "IssueItemsView.h"
#include "store/IssueSlice.h"

#include <optional>

class BoardCardDelegate;
class BoardCardSizes;
class BoardColumnModel;
class QVariantAnimation;

// The cards of one board column, painted by a delegate. A card is clicked when the button comes up without a
// drag, one on its avatar or priority opens that picker, pressing and moving drags the card's key. Drops are
// left to the column around it.
class BoardCardList : public IssueItemsView
{
    Q_OBJECT

public:
    // contextMenu: the board's menu hook, read when a menu is asked for; while empty a card offers none.
    BoardCardList(AppStore &store, BoardCardSizes &sizes, const ContextMenu &contextMenu,
                  QWidget *parent = nullptr);

    void setIssues(IssueSlice issues);
    // Places the rows, then measures the cards that came into view at a guessed height, and places the
    // rows again while that changed a height.
    void doItemsLayout() override;
    const BoardColumnModel &cardModel() const { return *m_model; }
    BoardCardDelegate &delegate() const { return *m_delegate; }
    // The card of an issue, in viewport coordinates; empty when the column does not hold it.
    QRect cardRect(const QString &key) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

    std::optional<QString> issueAt(const QPoint &pos) const override;
    std::optional<QString> issueOfRow(int row) const override;
    int rowOfIssue(const QString &key) const override;
    void clearHover() override;

private:
    // Measures the cards in view that were placed at a guessed height; true when one of them is taller or
    // shorter than its place.
    bool measureShownCards();
    // The card row under the point, when the point is on the card itself rather than around it; -1 otherwise.
    int cardAt(const QPoint &pos) const;
    void setHovered(const std::optional<QString> &key);
    void animateHover(QVariantAnimation *animation, QString &animatedKey, const QString &key, qreal to);
    void repaintCard(const QString &key);

    BoardCardSizes &m_sizes;
    BoardColumnModel *m_model;
    BoardCardDelegate *m_delegate;
    // While the rows are being placed: a scroll that placing causes leaves the measuring to it.
    bool m_placing = false;
    std::optional<QString> m_hovered;
    // One card rises under the pointer while the one it left settles back; each animation moves one card.
    QVariantAnimation *m_rising;
    QVariantAnimation *m_settling;
    QString m_risingKey;
    QString m_settlingKey;
};
