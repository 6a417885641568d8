#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// How a link of a document is handed to the desktop. An address with user information
// ("https://www.banque.fr@evil.test/") reads as one site and leads to another: it goes on only once the user
// has seen the real host and chosen to open it.
namespace LinkOpener {

// Hands `url` to `hand` at once, or, when it carries user information, after a window-modal question over
// `parent`'s window whose "Ouvrir" the user chose. "Annuler", Escape and a closed window open nothing.
void open(QWidget *parent, const QUrl &url, std::function<void(const QUrl &)> hand);

// The question's texts: the host the link really leads to (followed by its ASCII form when it is not plain
// ASCII), and what its address hides in front of it.
QString userInfoTitle(const QUrl &url);
QString userInfoDetail(const QUrl &url);

} // namespace LinkOpener
