/*
 * Reads a comment from JSON, then turns it into the model the application uses. The HTML body
 * serves only to find attachment ids; the text itself comes from the document body.
 */
#include "services/jira/dto/CommentDTO.h"

#include "services/AttachmentRefs.h"
#include "services/JiraDate.h"

CommentDTO::Visibility CommentDTO::Visibility::read(const JsonReader &reader)
{
    return Visibility{reader.optionalString("type"), reader.optionalShortText("value")};
}

CommentDTO CommentDTO::read(const JsonReader &reader)
{
    CommentDTO comment;
    comment.id = reader.string("id");
    comment.author = reader.optionalRecord<UserDTO>("author");
    // The same call fills bodyCut, so the flag always describes this body.
    comment.body = reader.optionalDocument("body", comment.bodyCut);
    comment.created = reader.optionalString("created");
    comment.jsdPublic = reader.optionalBool("jsdPublic");
    comment.visibility = reader.optionalRecord<Visibility>("visibility");
    comment.renderedBody = reader.optionalString("renderedBody");
    return comment;
}

Comment CommentDTO::model(const QDateTime &now) const
{
    Comment comment;
    // Taken first: the ids decide below whether the body is annotated or copied as it is.
    comment.attachmentIDs = AttachmentRefs::ids(renderedBody);
    comment.id = id;
    if (author)
        comment.author = author->model();
    if (body) {
        qsizetype cursor = 0;
        comment.body =
            comment.attachmentIDs.isEmpty() ? *body : body->annotated(comment.attachmentIDs, cursor);
        comment.bodyCut = bodyCut;
    }
    comment.created = JiraDate::parse(created).value_or(now);
    // Only an explicit false marks an internal note: a missing jsdPublic compares unequal to
    // false, so the comment counts as not internal.
    comment.isInternal = jsdPublic == false;
    if (visibility)
        comment.restrictedTo = visibility->value;
    return comment;
}
