#include "services/jira/dto/CommentDTO.h"

#include "services/AttachmentRefs.h"
#include "services/JiraDate.h"

CommentDTO::Visibility CommentDTO::Visibility::read(const JsonReader &reader)
{
    return Visibility{reader.optionalString("type"), reader.optionalString("value")};
}

CommentDTO CommentDTO::read(const JsonReader &reader)
{
    return CommentDTO{reader.string("id"),
                      reader.optionalRecord<UserDTO>("author"),
                      reader.optionalDocument("body"),
                      reader.optionalString("created"),
                      reader.optionalBool("jsdPublic"),
                      reader.optionalRecord<Visibility>("visibility"),
                      reader.optionalString("renderedBody")};
}

Comment CommentDTO::model(const QDateTime &now) const
{
    Comment comment;
    comment.attachmentIDs = AttachmentRefs::ids(renderedBody);
    comment.id = id;
    if (author)
        comment.author = author->model();
    if (body) {
        qsizetype cursor = 0;
        comment.body =
            comment.attachmentIDs.isEmpty() ? *body : body->annotated(comment.attachmentIDs, cursor);
    }
    comment.created = JiraDate::parse(created).value_or(now);
    comment.isInternal = jsdPublic == false;
    if (visibility)
        comment.restrictedTo = visibility->value;
    return comment;
}
