#pragma once

class QString;
class QUrl;

// The few calls on the running desktop session that the store makes, for its production wiring.
namespace Desktop {

// Replaces the clipboard's content with plain text.
void copyText(const QString &text);
// Hands an address to the user's default application for it (the web browser for web pages); false when the
// desktop has none to hand it to.
bool openUrl(const QUrl &url);
// The application has the focus of the desktop.
bool isApplicationActive();

} // namespace Desktop
