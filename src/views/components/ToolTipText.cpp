#include "ToolTipText.h"

namespace ToolTipText {

QString plain(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ToolTipText
