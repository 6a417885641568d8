#pragma once

#include "platform/Failure.h"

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
    // The same error with its path taken as relative to `place`. Readers locate an error this way, once
    // something has failed, so that reading a large document builds no path texts.
    ADFFormatError locatedIn(const QString &place) const
    {
        if (place.isEmpty())
            return *this;
        if (m_path.isEmpty() || m_path.startsWith(QLatin1Char('[')))
            return ADFFormatError(place + m_path, m_problem);
        return ADFFormatError(place + QLatin1Char('.') + m_path, m_problem);
    }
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
