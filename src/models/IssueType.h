#pragma once

#include <QHashFunctions>
#include <QString>

// An issue type of the tracker ("Bug", "Story", "Sous-tâche"…). id and name are fixed once made.
struct IssueType
{
    // What the type stands for; picks its glyph and colour and the creation form's default type.
    enum class Kind
    {
        epic,
        story,
        bug,
        task,
        subtask,
        other,
    };

    QString id;
    QString name;
    bool isSubtask = false;
    // Negative for sub-task types, 0 for standard types, positive for epic-like types.
    int hierarchyLevel = 0;

    Kind kind() const;

    bool operator==(const IssueType &) const = default;
};

size_t qHash(const IssueType &type, size_t seed = 0);
