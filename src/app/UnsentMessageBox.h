#pragma once

#include "store/UnsentReport.h"

class QMessageBox;
class QWidget;

// The message that tells what did not reach the site when the program or a session ended: a warning to
// acknowledge, its texts (titles, comments, the site's own messages) shown as they are, never as markup.
namespace UnsentMessageBox {

// Not yet shown; the caller opens it.
QMessageBox *make(const UnsentReport &report, QWidget *parent);

} // namespace UnsentMessageBox
