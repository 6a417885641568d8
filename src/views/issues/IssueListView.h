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
// it at once.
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

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    std::optional<QString> issueAt(const QPoint &pos) const override;
    std::optional<QString> issueOfRow(int row) const override;
    int rowOfIssue(const QString &key) const override;
    void clearHover() override;

private:
    void refreshGroups();
    void repaintRows();
    void relayout();
    void clickHeader(int group, const QRect &rect, const QPoint &pos);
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
    QVariantAnimation *m_glide;
    QVariantAnimation *m_groupMotion;
};
