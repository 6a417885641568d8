#pragma once

#include "models/Comment.h"
#include "views/detail/CommentFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the activity section shows for an issue's comments, its project's kind and the chosen filter: the
// header's count or the filter's segments (always counting the whole list), whether the creation line is
// there, the comments shown and the text that stands for none. One pass over the comments, nothing kept.
struct ActivityOutline
{
    // The count "3 commentaires" when the issue has no note and its project is no service desk; else the
    // three segments of the filter, which alone can change it.
    bool showsFilter = false;
    QString countText;
    QStringList segments;
    bool showsCreationLine = true;
    QList<Comment> shown;
    std::optional<QString> emptyText;

    static ActivityOutline of(const QList<Comment> &comments, bool serviceDesk, CommentFilter filter);

    bool operator==(const ActivityOutline &) const = default;
};
