#pragma once

#include "store/IssueSlice.h"
#include "store/PickerKind.h"

#include <QListView>
#include <QPointer>

#include <functional>
#include <optional>

class AppStore;
class BoardCardDelegate;
class BoardCardSizes;
class BoardColumnModel;
class OptionListView;
class QMenu;
class QVariantAnimation;

// The cards of one board column, painted by a delegate. A click on a card goes to the store, one on its
// avatar or priority opens that picker, pressing and moving drags the card's key. Drops are left to the
// column around it, and keys to the store's key handler.
class BoardCardList : public QListView
{
    Q_OBJECT

public:
    using ContextMenu = std::function<void(QMenu &menu, const QStringList &keys)>;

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

    // The picker open over the cards, if any, and the keys it acts on.
    OptionListView *openPicker() const;
    const QStringList &pickerKeys() const { return m_pickerKeys; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // Measures the cards in view that were placed at a guessed height; true when one of them is taller or
    // shorter than its place.
    bool measureShownCards();
    // The card row under the point, when the point is on the card itself rather than around it; -1 otherwise.
    int cardAt(const QPoint &pos) const;
    void setHovered(const std::optional<QString> &key);
    void animateHover(QVariantAnimation *animation, QString &animatedKey, const QString &key, qreal to);
    void showPicker(PickerKind kind, const QString &key, const QRectF &zone);
    void repaintCard(const QString &key);

    AppStore &m_store;
    BoardCardSizes &m_sizes;
    const ContextMenu &m_contextMenu;
    BoardColumnModel *m_model;
    BoardCardDelegate *m_delegate;
    // While the rows are being placed: a scroll that placing causes leaves the measuring to it.
    bool m_placing = false;
    // The card pressed outside its pickers and where, until the button is released or a drag starts.
    std::optional<std::pair<QString, QPoint>> m_press;
    std::optional<QString> m_hovered;
    // One card rises under the pointer while the one it left settles back; each animation moves one card.
    QVariantAnimation *m_rising;
    QVariantAnimation *m_settling;
    QString m_risingKey;
    QString m_settlingKey;
    QWidget *m_pickerAnchor;
    QPointer<OptionListView> m_picker;
    QStringList m_pickerKeys;
};
