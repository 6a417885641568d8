#include "store/AppStore.h"

#include "store/CommandTable.h"

namespace {

// The modifiers that belong to menu shortcuts. Shift is not one of them: Shift with a letter types the
// letter, and some layouts need it for digits.
constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

bool AppStore::handleKey(const KeyPress &press, const std::function<void(const QString &)> &openWindow)
{
    const Qt::KeyboardModifiers held = press.modifiers & shortcutModifiers;
    const bool shift = press.modifiers.testFlag(Qt::ShiftModifier);

    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!held) {
            const std::optional<QString> key = m_focusedKey ? m_focusedKey : m_inspectorKey;
            if (!key)
                return false;
            setFocusedKey(key);
            setInspectorKey(key);
            return true;
        }
        // A window opens only on an issue the user can see.
        const std::optional<QString> key = shownIssue();
        if (held != Qt::ControlModifier || !key)
            return false;
        return run(CommandId::openInWindow, CommandSurface::key, {*key}, {openWindow, {}, std::nullopt});
    }
    case Qt::Key_Space:
        if (held || !m_focusedKey)
            return false;
        setInspectorKey(m_inspectorKey == m_focusedKey ? std::nullopt : m_focusedKey);
        return true;
    // Escape undoes one thing at a time, whatever the modifiers: the checks, then the inspector, then the
    // search text.
    case Qt::Key_Escape:
        if (!m_checked.empty()) {
            modify(
                m_checked, [](std::set<QString> &keys) { keys.clear(); }, &AppStore::checkedChanged);
            return true;
        }
        if (m_inspectorKey) {
            setInspectorKey(std::nullopt);
            return true;
        }
        if (!m_filterText.isEmpty()) {
            setFilterText(QString());
            return true;
        }
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (held)
            return false;
        moveFocus(press.key == Qt::Key_Down ? 1 : -1, shift);
        return true;
    default:
        break;
    }

    if (held || press.text.isEmpty())
        return false;
    const QString typed = press.text.toLower();
    if (typed == u"j" || typed == u"k") {
        moveFocus(typed == u"j" ? 1 : -1, shift);
        return true;
    }
    // The other keys are those of the shared commands.
    if (const std::optional<CommandId> id = CommandTable::forKey(typed))
        return run(*id, CommandSurface::key, CommandTable::targets(*id, *this));
    return false;
}
