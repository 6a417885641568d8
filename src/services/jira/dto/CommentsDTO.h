#pragma once

#include "services/jira/dto/CommentDTO.h"

#include <QList>

// One page of an issue's comments.
struct CommentsDTO
{
    QList<CommentDTO> comments;

    static CommentsDTO read(const JsonReader &reader);

    bool operator==(const CommentsDTO &) const = default;
};
