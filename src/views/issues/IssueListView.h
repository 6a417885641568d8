#pragma once

#include "IssueItemsView.h"
#include "KeyColumn.h"

#include <optional>

class IssueListDelegate;
class IssueListModel;
class QVariantAnimation;

// The issues of the current scope in the store's groups, each group under a header that stays pinned at the
// top while its rows scroll beneath it and is pushed away by the next one. Headers and rows are painted by
// one delegate; the list follows the store's focus by scrolling the least distance. A press on a row selects
// it at once. A group folded or opened from its header closes or opens its rows with a spring, the rows below
// following; the model follows the store at once, and only where rows are drawn and hit moves.
class IssueListView : public IssueItemsView
{
    Q_OBJECT

public:
    explicit IssueListView(AppStore &store, QWidget *parent = nullptr);

    // Fills a row's context menu for the keys it acts on; while empty a row offers no menu.
    ContextMenu contextMenu;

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
    // issue has no row (its group is collapsed or it is not shown). The list glides there with a quick
    // spring; a scroll asked for while it glides starts from where the list is going.
    void scrollToIssue(const QString &key);
    // Where the list is scrolling to, or its position when it is still.
    int scrollTarget() const;

    // Where a row is drawn, and the row drawn at a point, while a group folds or opens as well.
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;

    // The group header's button the keyboard is on, if any: Tab goes through each header's fold toggle and
    // new-issue button and the rows (the focused one, ringed) in the order they are drawn, as a browser goes
    // through links, the rows right after the header of the focused issue's group.
    struct HeaderButton
    {
        QString group;
        // The new-issue button; else the toggle that folds or opens the group (its chevron and title).
        bool plus = false;
        bool operator==(const HeaderButton &) const = default;
    };
    const std::optional<HeaderButton> &headerFocus() const { return m_headerFocus; }
    bool keepsKey(const QKeyEvent &event) const override;

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    std::optional<QString> issueAt(const QPoint &pos) const override;
    std::optional<QString> issueOfRow(int row) const override;
    int rowOfIssue(const QString &key) const override;
    void clearHover() override;

private:
    // The group folding or opening with the spring, as it is drawn now, in viewport coordinates.
    struct Fold
    {
        int headerRow = -1;
        // Where its rows begin, below its header.
        int bodyTop = 0;
        // The height its rows take open, and how much of it shows now.
        int open = 0;
        int shown = 0;
        // Folding: its rows have left the model already and are drawn from the group's issues.
        bool departing = false;
        // The first row of the model below the group.
        int firstBelow = 0;
        // How far the rows below the group are drawn from where the model lays them out.
        int shift() const { return shown - (departing ? 0 : open); }
    };
    std::optional<Fold> fold() const;
    void paintFold(const Fold &fold, const QRect &area);
    // The list scrolls as far as it is drawn while a group folds: a list scrolled to its end follows the
    // closing rows instead of jumping once they are gone.
    void fitScrollToFold();
    // Where the list scrolls to show the issue's row whole below its pinned header, from where it is going;
    // none when the row already shows so, or the issue has no row.
    std::optional<int> scrollFor(const QString &key);
    // Whether some of the focused issue's row shows, below the pinned header.
    bool focusedRowShows() const;
    // The row at a height of the viewport as the model lays the rows out, -1 below the last one.
    int restRowAt(int y) const;
    // The farthest the list scrolls once no group moves.
    int restMaximum() const;
    void refreshGroups();
    void repaintRows();
    void relayout();
    void clickHeader(int group, const QRect &rect, const QPoint &pos);
    // Folds or opens the group, or asks for a new issue in it.
    void pressHeader(int group, bool plus);
    QList<HeaderButton> headerButtons() const;
    // Where Tab stops in the list, in order: a header's button, or the rows (none).
    QList<std::optional<HeaderButton>> stops() const;
    void setStop(const std::optional<HeaderButton> &stop);
    void setHeaderFocus(std::optional<HeaderButton> button);
    // Where the button is drawn now, in viewport coordinates; empty when it is not on screen.
    QRect headerButtonRect(const HeaderButton &button) const;
    void setHoveredRow(int row);
    // Rows under a pinned header are out of reach of the pointer.
    int rowAt(const QPoint &pos) const;
    // The header drawn at a point: the pinned one or a header row, with its rectangle; none elsewhere.
    std::optional<std::pair<int, QRect>> headerAt(const QPoint &pos) const;

    IssueListModel *m_model;
    IssueListDelegate *m_delegate;
    KeyColumn m_keyColumn;
    // The first issue on screen, kept across a rebuild of the rows.
    std::optional<Anchor> m_anchor;
    // Whether the focused issue's row showed when the rows were about to be rebuilt.
    bool m_focusWasShown = false;
    QVariantAnimation *m_glide;
    QVariantAnimation *m_groupMotion;
    std::optional<HeaderButton> m_headerFocus;
};
