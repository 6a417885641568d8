/*
 * Holds the issues of one answer and what it says about further pages.
 */
#pragma once

#include "services/jira/dto/IssueDTO.h"

#include <QList>
#include <QString>

#include <optional>

// One page of an issue search.
struct SearchResponseDTO
{
    QList<IssueDTO> issues;
    // Not read as a short text: a token is of use only whole.
    std::optional<QString> nextPageToken;
    std::optional<bool> isLast;

    static SearchResponseDTO read(const JsonReader &reader);

    bool operator==(const SearchResponseDTO &) const = default;
};
