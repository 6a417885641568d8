#pragma once

#include "models/StatusCategory.h"

#include <QHash>
#include <QString>

#include <optional>

// A workflow status as the tracker names it, with the category and group that the free name maps onto.
// Statuses that share a group key are the same status wherever issues are grouped, filtered or compared,
// even across projects. Every field is fixed: a status is only made by the constructor or by guessed().
class IssueStatus
{
public:
    IssueStatus() = default;
    // jiraCategoryKey is the tracker's status-category key ("new", "indeterminate" or "done"), when it has
    // one.
    IssueStatus(QString id, QString name, std::optional<QString> jiraCategoryKey);

    // A status known only by its name, as the history of an issue gives it.
    static IssueStatus guessed(const QString &name);

    // Canonical group key to its French label.
    static const QHash<QString, QString> &canonicalLabels();

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    StatusCategory category() const { return m_category; }
    const QString &groupKey() const { return m_groupKey; }

    // The text shown for the status everywhere: its group's French label, else its own name.
    QString label() const;
    // How full the status glyph is drawn; also orders in-progress statuses.
    double progress() const;

    bool operator==(const IssueStatus &) const = default;

private:
    QString m_id;
    QString m_name;
    StatusCategory m_category = StatusCategory::backlog;
    QString m_groupKey;
};

size_t qHash(const IssueStatus &status, size_t seed = 0);
