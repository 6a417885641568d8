#pragma once

#include <QString>

// Outside text as a tool tip: tool tips read markup, so the text is escaped and shown as written, its
// spaces and line breaks kept.
namespace ToolTipText {

QString plain(const QString &text);

} // namespace ToolTipText
