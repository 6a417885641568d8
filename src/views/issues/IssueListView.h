#pragma once

#include "store/PickerKind.h"

#include <QListView>
#include <QPointer>

#include <optional>

class AppStore;
class IssueListDelegate;
class IssueListModel;
class OptionListView;
class QMimeData;

// The issues of the current scope in the store's groups, each group under a header that stays pinned at the
// top while its rows scroll beneath it and is pushed away by the next one. Headers and rows are painted by
// one delegate; the list follows the store's focus by scrolling the least distance.
class IssueListView : public QListView
{
    Q_OBJECT

public:
    explicit IssueListView(AppStore &store, QWidget *parent = nullptr);

    const IssueListModel &listModel() const { return *m_model; }
    IssueListDelegate &delegate() const { return *m_delegate; }

    // The group whose header is pinned at the top and the rectangle it is drawn in, in viewport coordinates;
    // no group while a header row itself is at the top edge or the list is empty.
    struct Pinned
    {
        int group = -1;
        QRect rect;
    };
    Pinned pinnedHeader() const;

    // Scrolls the least distance that shows the issue's row whole below the pinned header; nothing when the
    // issue has no row (its group is collapsed or it is not shown).
    void scrollToIssue(const QString &key);

    // The picker open over the list, if any, and the keys it acts on.
    OptionListView *openPicker() const;
    const QStringList &pickerKeys() const { return m_pickerKeys; }

    // What dragging an issue's row carries: its key alone, as plain text.
    static QMimeData *dragData(const QString &key);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshGroups();
    void repaintRows();
    void relayout();
    void clickHeader(int group, const QRect &rect, const QPoint &pos);
    void setHoveredRow(int row);
    void showPicker(PickerKind kind, const QString &key, const QRect &zone);
    void dragIssue(const QString &key);
    // Rows under a pinned header are out of reach of the pointer.
    int rowAt(const QPoint &pos) const;

    AppStore &m_store;
    IssueListModel *m_model;
    IssueListDelegate *m_delegate;
    // The first issue on screen and its distance from the top, kept across a rebuild of the rows.
    std::optional<std::pair<QString, int>> m_anchor;
    // The issue row pressed outside its pickers and where, until the button is released or a drag starts.
    std::optional<std::pair<QString, QPoint>> m_press;
    // Where the open picker points: the zone it was opened from.
    QWidget *m_pickerAnchor;
    QPointer<OptionListView> m_picker;
    QStringList m_pickerKeys;
};
