/*
 * Filters out absent or blank release notes, then hands the untrimmed text to the Markdown parser.
 */
#include "views/update/ReleaseNotesDocument.h"

#include "services/adf/ADFMarkdownDocument.h"

std::optional<ADFNode> releaseNotesDocument(const std::optional<QString> &notes)
{
    if (!notes || notes->trimmed().isEmpty())
        return std::nullopt;
    return ADFMarkdown::document(*notes);
}
