#pragma once

#include "models/IssueStatus.h"
#include "models/IssueType.h"

#include <QString>

#include <optional>

// A short reference to a parent issue or a sub-issue. id and key are fixed once made.
struct IssueRef
{
    QString id;
    QString key;
    QString summary;
    std::optional<IssueStatus> status;
    std::optional<IssueType> type;

    bool operator==(const IssueRef &) const = default;
};

size_t qHash(const IssueRef &ref, size_t seed = 0);
