#pragma once

#include "BoardCardList.h"
#include "BoardCardSizes.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

class AppStore;
class BoardColumn;
class QHBoxLayout;

// The visible issues of the scope as a row of status columns, side by side in a horizontal scroll, each
// column hanging from the top and scrolling its own cards. It draws the store's board columns as they are:
// the columns are made again only when the set of columns changes, otherwise each one updates its cards in
// place.
class BoardView : public QScrollArea
{
    Q_OBJECT

public:
    explicit BoardView(AppStore &store, QWidget *parent = nullptr);

    // Fills the context menu of a card for the keys it acts on; while empty a card offers no menu.
    BoardCardList::ContextMenu contextMenu;

    QList<BoardColumn *> columns() const;
    BoardColumn *column(const QString &id) const;
    // The column that holds the card, if any.
    BoardColumn *columnOf(const QString &key) const;
    const BoardCardSizes &cardSizes() const { return m_sizes; }
    // Gives the keyboard to the cards, on the focused card's column (else the first column), where the list
    // keys act and the Menu key opens the focused card's menu.
    void takeKeyboard();

    static constexpr int spacing = 12;
    static constexpr int sidePadding = 16;
    static constexpr int topPadding = 10;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void repaintCards();
    void showFocusedCard();
    // The card list of this board that holds the window's keyboard, if one does.
    BoardCardList *keyboardOnCards() const;

    AppStore &m_store;
    BoardCardSizes m_sizes;
    QWidget *m_row;
    QHBoxLayout *m_layout;
    QList<QPointer<BoardColumn>> m_columns;
    QStringList m_ids;
    // The store's columns changed while the board was hidden: it catches up once shown.
    bool m_stale = true;
};
