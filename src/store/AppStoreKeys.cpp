#include "store/AppStore.h"

#include "store/PickerKind.h"

namespace {

// The modifiers that belong to menu shortcuts. Shift is not one of them: Shift with a letter types the
// letter, and some layouts need it for digits.
constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

const QString noTargetMessage = QStringLiteral("Sélectionne d'abord un ticket");
const QString noTargetSymbol = QStringLiteral("hand.point.up.left");

std::optional<PickerKind> pickerFor(const QString &typed)
{
    if (typed == u"s")
        return PickerKind::status;
    if (typed == u"p")
        return PickerKind::priority;
    if (typed == u"a")
        return PickerKind::assignee;
    if (typed == u"l")
        return PickerKind::labels;
    return std::nullopt;
}

} // namespace

void AppStore::openPicker(PickerKind kind)
{
    const QStringList targets = actionTargets();
    if (targets.isEmpty())
        toast(noTargetMessage, noTargetSymbol, false);
    else
        setPalette(PaletteMode::picker(kind, targets));
}

void AppStore::togglePalette()
{
    if (m_palette)
        setPalette(std::nullopt);
    else
        setPalette(PaletteMode::root());
}

bool AppStore::handleKey(const KeyPress &press, const std::function<void(const QString &)> &openWindow)
{
    const Qt::KeyboardModifiers held = press.modifiers & shortcutModifiers;
    const bool shift = press.modifiers.testFlag(Qt::ShiftModifier);

    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::optional<QString> key = m_focusedKey ? m_focusedKey : m_inspectorKey;
        if (!key)
            return false;
        if (!held) {
            setFocusedKey(key);
            setInspectorKey(key);
            return true;
        }
        if (held == Qt::ControlModifier) {
            openWindow(*key);
            return true;
        }
        return false;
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
    if (typed == u"c") {
        newIssue();
        return true;
    }
    if (const std::optional<PickerKind> kind = pickerFor(typed)) {
        openPicker(*kind);
        return true;
    }
    if (typed == u"i") {
        const QStringList targets = actionTargets();
        if (targets.isEmpty())
            toast(noTargetMessage, noTargetSymbol, false);
        // Without the signed-in user the assignment would unassign the issues instead.
        else if (m_me)
            assign(m_me, targets);
        return true;
    }
    if (typed == u"x") {
        if (!m_focusedKey)
            return false;
        toggleCheck(*m_focusedKey);
        return true;
    }
    // Digits go by the character typed, so that layouts that type them with Shift (AZERTY) reach them too.
    if (typed == u"1" || typed == u"2") {
        setLayout(typed == u"1" ? LayoutMode::list : LayoutMode::board);
        return true;
    }
    return false;
}
