/*
 * One test splits comments into notes and replies, so none is both.
 */
#include "views/detail/CommentFilter.h"

bool isNote(const Comment &comment)
{
    return comment.isInternal || comment.restrictedTo.has_value();
}

QList<Comment> visibleComments(const QList<Comment> &comments, CommentFilter filter)
{
    if (filter == CommentFilter::all)
        return comments;
    QList<Comment> kept;
    for (const Comment &comment : comments) {
        // Under replies the right side is false, so a public comment passes as false == false.
        if (isNote(comment) == (filter == CommentFilter::notes))
            kept.append(comment);
    }
    return kept;
}
