/*
 * Holds the transitions of one answer; each is converted by its own model(), as the list has no
 * conversion of its own.
 */
#pragma once

#include "models/WorkflowTransition.h"
#include "services/jira/dto/StatusDTO.h"

#include <QList>
#include <QString>

// The workflow transitions an issue offers now.
struct TransitionsDTO
{
    struct Transition
    {
        QString id;
        QString name;
        // The status the transition leads to, held by value and converted along with it.
        StatusDTO to;

        static Transition read(const JsonReader &reader);
        WorkflowTransition model() const;

        bool operator==(const Transition &) const = default;
    };

    QList<Transition> transitions;

    static TransitionsDTO read(const JsonReader &reader);

    bool operator==(const TransitionsDTO &) const = default;
};
