/*
 * Turns clicks and keyboard steps into three pieces of state: the checked issues, the focused one
 * and the one in the inspector. The focus ties them together: it is the start of a Shift range and
 * of the next step, so each click or step moves it. Ranges and steps follow the order of
 * flatVisibleKeys().
 */
#include "store/AppStore.h"

#include <algorithm>

QStringList AppStore::contextKeys(const QString &key) const
{
    // The set gives the keys in sorted order, not in screen order. An unchecked issue stands
    // alone, whatever else is checked.
    if (m_checked.contains(key))
        return QStringList(m_checked.cbegin(), m_checked.cend());
    return {key};
}

void AppStore::handleClick(const QString &key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier)) {
        toggleCheck(key);
        setFocusedKey(key);
    } else if (modifiers.testFlag(Qt::ShiftModifier) && m_focusedKey) {
        // The range starts at the old focus, so it is checked before the focus moves. Without a
        // focus, a Shift click acts as a plain one.
        checkRange(*m_focusedKey, key);
        setFocusedKey(key);
    } else {
        modify(
            m_checked, [](std::set<QString> &keys) { keys.clear(); }, &AppStore::checkedChanged);
        setFocusedKey(key);
        setInspectorKey(key);
    }
}

void AppStore::toggleCheck(const QString &key)
{
    modify(
        m_checked,
        [&](std::set<QString> &keys) {
            if (keys.erase(key) == 0)
                keys.insert(key);
        },
        &AppStore::checkedChanged);
}

void AppStore::checkRange(const QString &from, const QString &to)
{
    const QStringList keys = flatVisibleKeys();
    const qsizetype first = keys.indexOf(from);
    const qsizetype last = keys.indexOf(to);
    // An end that is not visible leaves the checks as they were.
    if (first < 0 || last < 0)
        return;
    modify(
        m_checked,
        [&](std::set<QString> &checked) {
            // A range only adds: checks made earlier stay, and either end may come first.
            for (qsizetype at = std::min(first, last); at <= std::max(first, last); ++at)
                checked.insert(keys[at]);
        },
        &AppStore::checkedChanged);
}

void AppStore::moveFocus(int step, bool extend)
{
    const QStringList keys = flatVisibleKeys();
    // std::clamp below needs an upper bound of at least 0.
    if (keys.isEmpty())
        return;
    const qsizetype at = m_focusedKey ? keys.indexOf(*m_focusedKey) : -1;
    // From nowhere (or from an issue no longer on screen) a step forward starts at the top, a step back at
    // the bottom.
    qsizetype target = 0;
    if (at >= 0)
        target = at + step;
    else
        target = step > 0 ? step - 1 : keys.size() + step;
    // With 5 keys and no focus, a step of -1 gives 5 - 1 = 4, the last; from there +1 gives 5,
    // held at 4.
    const QString next = keys[std::clamp<qsizetype>(target, 0, keys.size() - 1)];

    if (extend) {
        const std::optional<QString> previous = m_focusedKey;
        modify(
            m_checked,
            [&](std::set<QString> &checked) {
                // The issue being left is checked too, so the first extended step checks both.
                if (previous)
                    checked.insert(*previous);
                checked.insert(next);
            },
            &AppStore::checkedChanged);
    }
    setFocusedKey(next);
    // An open inspector follows the focus; a closed one stays closed.
    if (m_inspectorKey)
        setInspectorKey(next);
}

void AppStore::toggleGroup(const QString &id)
{
    modify(
        m_collapsedGroups,
        [&](QSet<QString> &ids) {
            if (!ids.remove(id))
                ids.insert(id);
        },
        &AppStore::collapsedGroupsChanged);
}

void AppStore::togglePeek()
{
    if (m_inspectorKey) {
        setInspectorKey(std::nullopt);
        return;
    }
    std::optional<QString> key = m_focusedKey;
    if (!key) {
        const QStringList keys = flatVisibleKeys();
        if (keys.isEmpty())
            return;
        key = keys.first();
    }
    setFocusedKey(key);
    setInspectorKey(key);
}
