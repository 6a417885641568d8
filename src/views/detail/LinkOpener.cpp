/*
 * Hands a link to a caller-supplied function, at once when the address has no user information,
 * otherwise only after the user agrees in a message box. The two text functions build that
 * question from the parsed URL, so its title names the host the link leads to.
 */
#include "views/detail/LinkOpener.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace LinkOpener {

void open(QWidget *parent, const QUrl &url, std::function<void(const QUrl &)> hand)
{
    if (!hand)
        return;
    if (url.userInfo().isEmpty()) {
        hand(url);
        return;
    }
    auto *box = new QMessageBox(parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    // Parts of the link end up in these texts; plain text keeps Qt from rendering any markup they
    // contain.
    box->setTextFormat(Qt::PlainText);
    box->setText(userInfoTitle(url));
    box->setInformativeText(userInfoDetail(url));
    QPushButton *opening = box->addButton(QStringLiteral("Ouvrir"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // The safe answer is the one Return gives.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // open() returns without waiting for an answer, so the handler keeps its own copies of the
    // link and the callback. Any ending other than a click on the opening button calls nothing.
    QObject::connect(box, &QMessageBox::finished, box, [box, opening, url, hand = std::move(hand)] {
        if (box->clickedButton() == opening)
            hand(url);
    });
    box->open();
}

QString userInfoTitle(const QUrl &url)
{
    const QString shown = url.host();
    QString title = QStringLiteral(u"Ce lien mène à « ") + shown + QStringLiteral(u" »");
    // Letters of another script can copy a familiar host letter for letter ("аpple.com" with a Cyrillic
    // "а"); its ASCII form ("xn--…") cannot.
    const QString ascii = url.host(QUrl::FullyEncoded);
    if (ascii != shown)
        title += QStringLiteral(" (") + ascii + QLatin1Char(')');
    return title;
}

QString userInfoDetail(const QUrl &url)
{
    return QStringLiteral(u"Son adresse commence par « ") + url.userInfo() +
           QStringLiteral(u"@ », qui n’est pas le site ouvert. Adresse complète : ") + url.toDisplayString();
}

} // namespace LinkOpener
