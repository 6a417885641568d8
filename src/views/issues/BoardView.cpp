#include "BoardView.h"

#include "BoardColumn.h"
#include "BoardColumnModel.h"
#include "store/AppStore.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QScrollBar>

BoardView::BoardView(AppStore &store, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_row(new QWidget)
    , m_layout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("board"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_layout->setContentsMargins(sidePadding, topPadding, sidePadding, 0);
    m_layout->setSpacing(spacing);
    // The row is never narrower than its columns: the scroll takes over where the screen ends.
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_layout->addStretch(1);
    setWidget(m_row);

    connect(&store, &AppStore::boardColumnsChanged, this, &BoardView::refresh);
    for (auto changed :
         {&AppStore::checkedChanged, &AppStore::inspectorKeyChanged, &AppStore::focusedKeyChanged})
        connect(&store, changed, this, &BoardView::repaintCards);
    connect(&store, &AppStore::focusedKeyChanged, this, &BoardView::showFocusedCard);
    connect(&Theme::instance(), &Theme::changed, this, &BoardView::repaintCards);
}

QList<BoardColumn *> BoardView::columns() const
{
    QList<BoardColumn *> shown;
    for (const QPointer<BoardColumn> &column : m_columns)
        shown.append(column.data());
    return shown;
}

BoardColumn *BoardView::column(const QString &id) const
{
    const qsizetype at = m_ids.indexOf(id);
    return at >= 0 ? m_columns.at(at).data() : nullptr;
}

BoardColumn *BoardView::columnOf(const QString &key) const
{
    for (const QPointer<BoardColumn> &column : m_columns) {
        if (column && column->cards().cardModel().rowOf(key) >= 0)
            return column;
    }
    return nullptr;
}

void BoardView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_stale)
        refresh();
}

// The board narrowed (by the inspector opening beside it): the card the keyboard is on stays in view.
void BoardView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (keyboardOnCards())
        showFocusedCard();
}

void BoardView::refresh()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const QList<IssueGroup> &groups = m_store.boardColumns();
    QStringList ids;
    ids.reserve(groups.size());
    for (const IssueGroup &group : groups)
        ids.append(group.id);
    const bool hadKeyboard = keyboardOnCards() != nullptr;
    if (ids != m_ids) {
        // Columns that go take the keyboard they hold with them: it is handed on below, never to whatever
        // control would follow a hidden one.
        if (hadKeyboard)
            window()->focusWidget()->clearFocus();
        // A drop on a column can end with that column gone: it is deleted once its event is over.
        for (const QPointer<BoardColumn> &column : std::as_const(m_columns)) {
            if (column) {
                m_layout->removeWidget(column);
                column->hide();
                column->deleteLater();
            }
        }
        m_columns.clear();
        for (qsizetype i = 0; i < groups.size(); ++i) {
            auto *column = new BoardColumn(m_store, m_sizes, contextMenu, m_row);
            m_layout->insertWidget(int(i), column);
            // Shown now rather than on the layout's next turn, so the first frame already holds the columns.
            column->show();
            m_columns.append(column);
        }
        m_ids = ids;
        // The row takes its new width at once, and the scroll its range with it.
        m_layout->activate();
    }
    for (qsizetype i = 0; i < groups.size(); ++i)
        m_columns.at(i)->setColumn(groups.at(i));
    // Columns made again hand the keyboard on; a card moved to another column (a new status) takes it along.
    if (hadKeyboard)
        takeKeyboard();
}

// The keyboard on the cards stands on the focused card's column, so that the Menu key, Maj+F10 and Return
// act on the card the focus marks: j and k cross from one column to the next. Without a focused card on the
// board, cards that hold the keyboard keep it, and the first column takes it otherwise.
void BoardView::takeKeyboard()
{
    const std::optional<QString> &key = m_store.focusedKey();
    BoardColumn *column = key ? columnOf(*key) : nullptr;
    if (!column && !keyboardOnCards() && !m_columns.isEmpty())
        column = m_columns.constFirst();
    if (column && window()->focusWidget() != &column->cards())
        column->cards().setFocus(Qt::OtherFocusReason);
}

BoardCardList *BoardView::keyboardOnCards() const
{
    auto *cards = qobject_cast<BoardCardList *>(window()->focusWidget());
    return cards && m_row->isAncestorOf(cards) ? cards : nullptr;
}

// The card the keys moved to is brought fully on screen, as the list does with its row: its column into the
// row of columns, then the card into its column.
void BoardView::showFocusedCard()
{
    if (keyboardOnCards())
        takeKeyboard();
    const std::optional<QString> &key = m_store.focusedKey();
    BoardColumn *column = key && isVisible() ? columnOf(*key) : nullptr;
    if (!column)
        return;
    ensureWidgetVisible(column, sidePadding, 0);
    BoardCardList &cards = column->cards();
    const QModelIndex index = cards.model()->index(cards.cardModel().rowOf(*key), 0);
    // Scrolling measures the cards it brings into view, from heights guessed until then: a card taller than
    // guessed moves down, and is brought into view again from its measured height.
    for (int pass = 0; pass < 3 && !cards.viewport()->rect().contains(cards.visualRect(index)); ++pass)
        cards.scrollTo(index, QAbstractItemView::EnsureVisible);
}

void BoardView::repaintCards()
{
    for (const QPointer<BoardColumn> &column : std::as_const(m_columns)) {
        if (column)
            column->cards().viewport()->update();
    }
}
