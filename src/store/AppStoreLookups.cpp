#include "store/AppStore.h"

#include <algorithm>

namespace {

template<typename T>
std::optional<T> firstWithKey(const QList<T> &list, const QString &key)
{
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [&](const T &item) { return item.key == key; });
    if (found == list.cend())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<Issue> AppStore::issue(const QString &key) const
{
    if (const auto detail = m_details.constFind(key); detail != m_details.cend())
        return *detail;
    if (auto listed = firstWithKey(m_issues, key))
        return listed;
    return firstWithKey(m_myOpenIssues, key);
}

std::optional<Project> AppStore::project(const QString &key) const
{
    if (const auto loaded = m_projectDetails.constFind(key); loaded != m_projectDetails.cend())
        return *loaded;
    return firstWithKey(m_projects, key);
}
