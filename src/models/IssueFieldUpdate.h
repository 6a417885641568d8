#pragma once

#include "models/IssuePriority.h"
#include "services/adf/ADFNode.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One field change sent to a backend. It is neither compared nor hashed.
struct IssueFieldUpdate
{
    struct Summary
    {
        QString summary;
    };
    // Absent clears the description.
    struct Description
    {
        std::optional<ADFNode> description;
    };
    struct Priority
    {
        IssuePriority priority;
    };
    // The labels the user added and those they removed, as the tracker's operations on the field: the other
    // labels stay as the site holds them, whoever set them meanwhile.
    struct Labels
    {
        QStringList added;
        QStringList removed;
    };
    // Absent clears the due day.
    struct DueDate
    {
        std::optional<QDate> dueDate;
    };

    std::variant<Summary, Description, Priority, Labels, DueDate> change;

    static IssueFieldUpdate summary(QString summary) { return {Summary{std::move(summary)}}; }
    static IssueFieldUpdate description(std::optional<ADFNode> description)
    {
        return {Description{std::move(description)}};
    }
    static IssueFieldUpdate priority(IssuePriority priority) { return {Priority{std::move(priority)}}; }
    static IssueFieldUpdate labels(QStringList added, QStringList removed)
    {
        return {Labels{std::move(added), std::move(removed)}};
    }
    static IssueFieldUpdate dueDate(std::optional<QDate> dueDate) { return {DueDate{dueDate}}; }
};
