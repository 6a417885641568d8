/*
 * Wraps escaped text in a paragraph tag, which makes Qt read it as markup and turn the escapes
 * back into characters.
 */
#include "ToolTipText.h"

#include <QWidget>

namespace ToolTipText {

QString plain(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void set(QWidget &widget, const QString &text)
{
    // Empty text must stay empty: inside the tags it would no longer count as no tool tip.
    widget.setToolTip(text.isEmpty() ? QString() : plain(text));
    widget.setAccessibleDescription(text);
}

} // namespace ToolTipText
