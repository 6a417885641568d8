/*
 * Folds an issue's texts in one pass and then tests plain substrings on them, so the needle must
 * have gone through the same Text::fold.
 */
#include "views/palette/FoldedIssue.h"

#include "models/Text.h"

#include <algorithm>

FoldedIssue FoldedIssue::of(const Issue &issue)
{
    FoldedIssue folded{Text::fold(issue.key), Text::fold(issue.summary), {}, std::nullopt};
    folded.labels.reserve(issue.labels.size());
    for (const QString &label : issue.labels)
        folded.labels.append(Text::fold(label));
    if (issue.assignee)
        folded.assignee = Text::fold(issue.assignee->name);
    return folded;
}

bool FoldedIssue::matches(const QString &foldedNeedle) const
{
    // An empty needle matches every issue, since every string contains it; without an assignee
    // only the other texts count.
    return key.contains(foldedNeedle) || summary.contains(foldedNeedle) ||
           std::any_of(labels.cbegin(), labels.cend(),
                       [&](const QString &label) { return label.contains(foldedNeedle); }) ||
           (assignee && assignee->contains(foldedNeedle));
}
