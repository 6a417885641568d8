/*
 * Turns key sequences and commands into display text, with of() as the single place that formats a
 * sequence.
 */
#include "ShortcutText.h"

#include "store/Command.h"

namespace ShortcutText {

QString of(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

QString withShortcut(const QString &text, const QKeySequence &sequence)
{
    // Both values go into one arg() call, so a "%2" inside the text is not replaced.
    return QStringLiteral("%1 (%2)").arg(text, of(sequence));
}

QString hint(const Command &command)
{
    if (!command.key.isEmpty())
        return command.key.toUpper();
    return of(command.shortcut);
}

QString withHint(const QString &text, const Command &command)
{
    return QStringLiteral("%1 (%2)").arg(text, hint(command));
}

} // namespace ShortcutText
