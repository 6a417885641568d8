#pragma once

class QVBoxLayout;
class QWidget;

namespace SettingsPage {

// Fills a settings tab with a vertical scroll area, and returns the column of sections inside it (its
// widget is the scrolled content, the parent for the sections). The tab ends the column with a stretch.
// The area shows its scroll bar only when the content does not hold, brings a control the keyboard reaches
// into view, and is never narrower than its content: nothing is cut at the side.
QVBoxLayout *scrollingColumn(QWidget *tab);

} // namespace SettingsPage
