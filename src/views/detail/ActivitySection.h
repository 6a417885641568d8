#pragma once

#include "models/Issue.h"
#include "views/detail/ActivityOutline.h"
#include "views/detail/CommentFilter.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class ActivityBubbleColumn;
class AppStore;
class Avatar;
class CommentBubble;
class ContentUnavailableWidget;
class DetailContext;
class QAbstractScrollArea;
class QLabel;
class QTimer;
class SegmentedPicker;
class ToneLabel;

// The conversation at the end of an issue's detail: "Activité" with the number of comments, or the filter
// between all, public and internal comments when there is a note or the project is a service desk; who
// created the issue; the comments as bubbles, in the store's order. It follows the store (a comment sent
// from the composer shows at once) and changes nothing but its own filter. Comments not read yet or that
// could not be had are never shown as none: while they load the count says so, and when they could not be
// read the section says why, with "Réessayer".
//
// A long thread is built lazily: the first bubbles at once, then, a few at a time on the next turns of the
// event loop, those that come near the visible part of the scroll area the section is in (every one when it
// is in none). A bubble not made yet takes the room of an average bubble; once made, a bubble is kept, moved
// and updated in place.
class ActivitySection : public QWidget
{
    Q_OBJECT

public:
    ActivitySection(AppStore &store, const Issue &issue, DetailContext *context, QWidget *parent = nullptr);

    void update(const Issue &issue);

    CommentFilter filter() const { return m_filter; }
    void setFilter(CommentFilter filter);
    const ActivityOutline &outline() const { return m_outline; }
    // The bubbles made for the shown comments, in order: in a long thread, those that have come near the
    // visible part so far.
    QList<CommentBubble *> bubbles() const;
    // Whether every shown comment has its bubble.
    bool isComplete() const;
    // Whether bubbles near the visible part are still waiting to be made.
    bool isBuilding() const;

    SegmentedPicker *filterPicker() const { return m_picker; }
    ToneLabel *countLabel() const { return m_count; }
    QWidget *creationLine() const { return m_creation; }
    QString creationText() const;
    ToneLabel *emptyLabel() const { return m_empty; }
    ContentUnavailableWidget *failureView() const { return m_failure; }

    // Bubbles made at once when the section is made; the others follow on the next turns.
    static constexpr int firstSlice = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ActivityBubbleColumn;

    // A bubble's height at the last two widths it was measured at.
    struct MeasuredHeights
    {
        int width[2] = {-1, -1};
        int height[2] = {0, 0};
        int next = 0;
    };

    // Animated: what comes and goes moves with the spring (a change of filter, a comment sent or deleted
    // once the thread is on screen), not what the first load or a slice of a long thread builds.
    void refresh(bool animated = false);
    void showOrHide(QWidget *widget, bool shown, bool animated);
    // Makes bubbles for the shown comments near the visible part (for at most a few milliseconds when
    // `build`), moves every bubble to its place, and keeps what shows still when a bubble above it turns
    // out taller or shorter than the room it was given.
    void place(bool build);
    void placeOnce(bool build);
    CommentBubble *makeBubble(const Comment &comment);
    int columnHeight(int width) const;
    int slotHeight(const Comment &comment, int width) const;
    int bubbleHeight(const CommentBubble *bubble, int width) const;
    // The part of the column worth having bubbles for: the visible part and a screen either side; all of
    // it outside a scroll area.
    QRect nearArea() const;
    void watchScrollArea();
    bool isServiceDesk() const;

    AppStore &m_store;
    Issue m_issue;
    DetailContext *m_context;
    CommentFilter m_filter = CommentFilter::all;
    ActivityOutline m_outline;
    bool m_serviceDesk = false;
    // Whether the store held this issue's comments at the last refresh: a first load is not animated.
    bool m_known = false;
    QList<Comment> m_comments;

    ToneLabel *m_count;
    SegmentedPicker *m_picker;
    QWidget *m_creation;
    Avatar *m_reporter;
    ToneLabel *m_reporterName;
    ToneLabel *m_created;
    ActivityBubbleColumn *m_list;
    ToneLabel *m_empty;
    ContentUnavailableWidget *m_failure;

    QHash<QString, CommentBubble *> m_bubbles;
    mutable QHash<const CommentBubble *, MeasuredHeights> m_heights;
    QList<CommentBubble *> m_order;
    // The room given to a comment without its bubble: the average of the bubbles made.
    int m_estimate = 96;
    int m_estimateWidth = -1;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_placing = false;
    bool m_placeAgain = false;
    // A zero timer, not a posted call: the window system's events (a scroll, a click) and painting get
    // their turn between two slices.
    QTimer *m_slicer;
};
