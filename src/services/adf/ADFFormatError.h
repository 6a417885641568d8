#pragma once

#include "services/Failure.h"

#include <QString>

// A document or JSON value that does not have the expected shape. The path names the offending member
// ("content[2].type") so the REST layer can report where an answer went wrong.
class ADFFormatError final : public Failure
{
public:
    ADFFormatError(QString path, QString problem)
        : m_path(std::move(path))
        , m_problem(std::move(problem))
    {
    }

    QString path() const { return m_path; }
    QString problem() const { return m_problem; }
    QString localizedDescription() const override
    {
        if (m_path.isEmpty())
            return QStringLiteral("Document illisible : %1.").arg(m_problem);
        return QStringLiteral("Document illisible (%1) : %2.").arg(m_path, m_problem);
    }

private:
    QString m_path;
    QString m_problem;
};
