#include "views/shell/SheetBinding.h"

#include <QDialog>
#include <QWidget>

SheetBinding::SheetBinding(QWidget *host, Maker make, Flag flag)
    : QObject(host)
    , m_host(host)
    , m_make(std::move(make))
    , m_flag(std::move(flag))
{
}

SheetBinding::~SheetBinding()
{
    // The window goes away with its sheet: nothing is left asking for the flag.
    if (m_dialog) {
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void SheetBinding::sync()
{
    if (m_flag.isSet()) {
        if (m_dialog || !m_host->isVisible())
            return;
        m_dialog = m_make(m_host->window());
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_dialog, &QDialog::finished, this, &SheetBinding::dismissed);
        m_dialog->open();
    } else if (m_dialog) {
        // Forgotten before it closes, so its own closing does not clear the flag a second time.
        QDialog *dialog = m_dialog;
        m_dialog = nullptr;
        dialog->disconnect(this);
        dialog->reject();
        dialog->deleteLater();
    }
}

void SheetBinding::dismissed()
{
    QDialog *dialog = m_dialog;
    m_dialog = nullptr;
    if (dialog)
        dialog->deleteLater();
    if (m_flag.isSet())
        m_flag.clear();
}
