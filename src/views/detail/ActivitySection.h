#pragma once

#include "models/Issue.h"
#include "views/detail/ActivityOutline.h"
#include "views/detail/CommentFilter.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AppStore;
class Avatar;
class CommentBubble;
class DetailContext;
class QLabel;
class QTimer;
class QVBoxLayout;
class SegmentedPicker;
class ToneLabel;

// The conversation at the end of an issue's detail: "Activité" with the number of comments, or the filter
// between all, public and internal comments when there is a note or the project is a service desk; who
// created the issue; the comments as bubbles, in the store's order. It follows the store (a comment sent
// from the composer shows at once) and changes nothing but its own filter.
//
// A long thread is built a slice at a time: the first bubbles at once, the rest on the next turns of the
// event loop, so an issue with hundreds of comments opens at once.
class ActivitySection : public QWidget
{
    Q_OBJECT

public:
    ActivitySection(AppStore &store, const Issue &issue, DetailContext *context, QWidget *parent = nullptr);

    void update(const Issue &issue);

    CommentFilter filter() const { return m_filter; }
    void setFilter(CommentFilter filter);
    const ActivityOutline &outline() const { return m_outline; }
    // The bubbles on screen, in order; while a long thread is being built, those built so far.
    QList<CommentBubble *> bubbles() const;
    // Whether every shown comment has its bubble.
    bool isComplete() const;

    SegmentedPicker *filterPicker() const { return m_picker; }
    ToneLabel *countLabel() const { return m_count; }
    QWidget *creationLine() const { return m_creation; }
    QString creationText() const;
    ToneLabel *emptyLabel() const { return m_empty; }

    // Bubbles made at once when the section is shown; the rest follow a slice per turn, each as large as
    // all those before it.
    static constexpr int firstSlice = 12;

private:
    // Animated: what comes and goes moves with the spring (a change of filter, a comment sent or deleted
    // once the thread is on screen), not what the first load or a slice of a long thread builds.
    void refresh(bool animated = false);
    void place(QWidget *widget, bool shown, bool animated);
    void buildMore();
    bool isServiceDesk() const;

    AppStore &m_store;
    Issue m_issue;
    DetailContext *m_context;
    CommentFilter m_filter = CommentFilter::all;
    ActivityOutline m_outline;
    bool m_serviceDesk = false;
    QList<Comment> m_comments;
    bool m_seen = false;
    // Whether the store held this issue's comments at the last refresh: a first load is not animated.
    bool m_known = false;

    ToneLabel *m_count;
    SegmentedPicker *m_picker;
    QWidget *m_creation;
    Avatar *m_reporter;
    ToneLabel *m_reporterName;
    ToneLabel *m_created;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    ToneLabel *m_empty;

    QHash<QString, CommentBubble *> m_bubbles;
    QList<CommentBubble *> m_order;
    int m_buildLimit = firstSlice;
    // A zero timer, not a posted call: the window system's events (a scroll, a click) and painting get
    // their turn between two slices.
    QTimer *m_slicer;
};
