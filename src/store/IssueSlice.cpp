/*
 * Reads the chosen issues in place through the slice's iterators; only toList copies whole issues
 * out.
 */
#include "store/IssueSlice.h"

#include <algorithm>

IssueSlice::IssueSlice(QList<Issue> source, QList<int> rows)
    : m_source(std::move(source))
    , m_rows(std::move(rows))
{
}

QList<Issue> IssueSlice::toList() const
{
    return QList<Issue>(begin(), end());
}

QStringList IssueSlice::keys() const
{
    QStringList keys;
    keys.reserve(size());
    for (const Issue &issue : *this)
        keys.append(issue.key);
    return keys;
}

bool IssueSlice::operator==(const IssueSlice &other) const
{
    // Shared storage with equal rows proves equality without comparing a single issue.
    if (m_source.isSharedWith(other.m_source) && m_rows == other.m_rows)
        return true;
    return std::equal(begin(), end(), other.begin(), other.end());
}

size_t qHash(const IssueSlice &slice, size_t seed)
{
    // Hashes issues rather than rows, so equal slices of different lists hash alike.
    for (const Issue &issue : slice)
        seed = qHashMulti(seed, issue);
    return seed;
}
