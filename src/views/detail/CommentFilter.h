#pragma once

#include "models/Comment.h"

#include <QList>

// Which comments of an issue the activity shows: all of them, the replies (public comments), or the notes.
enum class CommentFilter
{
    all,
    replies,
    notes,
};

// A note is internal or restricted to a group or role; every other comment is a reply.
bool isNote(const Comment &comment);

// The comments the filter keeps, in their order.
QList<Comment> visibleComments(const QList<Comment> &comments, CommentFilter filter);
