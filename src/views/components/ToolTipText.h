#pragma once

#include <QString>

class QWidget;

// Outside text as a tool tip: tool tips read markup, so the text is escaped and shown as written, its
// spaces and line breaks kept.
namespace ToolTipText {

QString plain(const QString &text);

// Gives the widget that text as its tool tip, and the same text, without markup, as its accessible
// description: a screen reader reads the description as written, and would otherwise read the tool tip's
// markup aloud.
void set(QWidget &widget, const QString &text);

} // namespace ToolTipText
