#pragma once

#include "BoardCardList.h"
#include "BoardCardPainter.h"
#include "store/IssueGroup.h"

#include <QWidget>

class AppStore;
class BoardCardSizes;
class QVariantAnimation;

// One column of the board: its header (status glyph, title, count and a button for a new issue) above its
// cards, on a faint rounded panel. Dropping issue keys on it moves those issues into its status; while a text
// drag hovers over it, the panel takes the accent.
class BoardColumn : public QWidget
{
    Q_OBJECT

public:
    BoardColumn(AppStore &store, BoardCardSizes &sizes, const BoardCardList::ContextMenu &contextMenu,
                QWidget *parent = nullptr);

    // The column's title, kind and issues; the cards update in place.
    void setColumn(IssueGroup column);
    const IssueGroup &column() const { return m_column; }
    BoardCardList &cards() const { return *m_cards; }

    bool isTargeted() const { return m_targeted; }
    // Moves the dropped issues into the column's status: one status change for all the keys. False, with
    // nothing changed, when the column does not stand for a status.
    bool drop(const QStringList &dropped);

    // Where the new-issue button sits.
    QRect plusRect() const;

    static constexpr int width = BoardCardPainter::cellWidth;
    static constexpr int padding = 8;
    static constexpr int headerHeight = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);
    QRect headerRect() const;

    AppStore &m_store;
    IssueGroup m_column;
    BoardCardList *m_cards;
    bool m_targeted = false;
    // 0 at rest, 1 fully lit as a drop target.
    qreal m_lit = 0;
    QVariantAnimation *m_lighting;
};
