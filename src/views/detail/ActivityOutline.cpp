/*
 * Counts the internal notes in one pass, lets that count and the project's kind settle the header
 * and the filter in force, then picks the comments and the empty text with that filter.
 */
#include "views/detail/ActivityOutline.h"

ActivityOutline ActivityOutline::of(const QList<Comment> &comments, bool serviceDesk, CommentFilter filter)
{
    ActivityOutline outline;
    qsizetype notes = 0;
    for (const Comment &comment : comments)
        notes += isNote(comment) ? 1 : 0;
    const qsizetype all = comments.size();
    outline.showsFilter = notes > 0 || serviceDesk;
    if (outline.showsFilter) {
        // The order must follow CommentFilter's values, since ActivitySection casts the chosen
        // index to it. Five comments with two notes give 5, 3 and 2.
        outline.segments = {
            QStringLiteral("Tout ") + QString::number(all),
            (serviceDesk ? QStringLiteral("Réponses ") : QStringLiteral("Commentaires ")) +
                QString::number(all - notes),
            QStringLiteral("Notes internes ") + QString::number(notes),
        };
    } else {
        // Without a note nothing can be filtered out.
        filter = CommentFilter::all;
        outline.countText = all == 1 ? QStringLiteral("1 commentaire")
                                     : QString::number(all) + QStringLiteral(" commentaires");
    }
    // Read after the reset above, so a notes filter left over from earlier cannot hide this line.
    outline.showsCreationLine = filter == CommentFilter::all;
    outline.shown = visibleComments(comments, filter);
    // Under the filter for all, emptyText stays unset even without comments, and ActivitySection
    // hides its label.
    if (outline.shown.isEmpty() && filter == CommentFilter::notes)
        outline.emptyText = QStringLiteral("Aucune note interne sur ce ticket.");
    else if (outline.shown.isEmpty() && filter == CommentFilter::replies)
        outline.emptyText = QStringLiteral("Aucun commentaire public sur ce ticket.");
    return outline;
}
