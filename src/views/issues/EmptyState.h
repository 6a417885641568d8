#pragma once

#include "models/IssueScope.h"
#include "models/UserCalendar.h"

#include <QString>

// One of the three states of an issues screen with nothing to show: its title, symbol, description and its
// one button.
struct EmptyState
{
    enum class Action
    {
        previousPeriod,
        newIssue,
        clearFilters,
    };

    QString title;
    QString symbol;
    QString description;
    QString button;
    bool prominent = false;
    Action action = Action::newIssue;

    // A search counts as soon as its raw text is not empty, spaces included, though such a text hides
    // nothing.
    static EmptyState of(const IssueScope &scope, const QString &filterText, bool filtersEmpty,
                         const UserCalendar &calendar = UserCalendar::system());

    bool operator==(const EmptyState &) const = default;
};
