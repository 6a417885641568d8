#pragma once

#include "models/Issue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The texts of an issue that the palette searches, folded once (lower case, no accents) so that each
// keystroke only compares: the key, the summary, every label and the assignee's name.
struct FoldedIssue
{
    QString key;
    QString summary;
    QStringList labels;
    std::optional<QString> assignee;

    static FoldedIssue of(const Issue &issue);

    // Whether one of the texts contains the needle, itself folded.
    bool matches(const QString &foldedNeedle) const;
};
