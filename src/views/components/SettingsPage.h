#pragma once

class QVBoxLayout;
class QWidget;

namespace SettingsPage {

// Fills a settings tab with a vertical scroll area, and returns the column of sections inside it (its
// widget is the scrolled content, the parent for the sections). The tab ends the column with a stretch.
QVBoxLayout *scrollingColumn(QWidget *tab);

} // namespace SettingsPage
