#include "ShortcutText.h"

namespace ShortcutText {

QString of(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

QString withShortcut(const QString &text, const QKeySequence &sequence)
{
    return QStringLiteral("%1 (%2)").arg(text, of(sequence));
}

} // namespace ShortcutText
