/*
 * Runs the site as a child process and talks to it by lines: its first line is the port, later
 * ones report uploads.
 */
#include "support/UploadSite.h"

#include <QDeadlineTimer>

UploadSite::UploadSite(const QString &program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {});
    if (!m_process.waitForStarted(10'000))
        return;
    const QDeadlineTimer deadline(30'000);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(1'000);
    // Text that is no port, or no line at all, converts to 0, which isListening() reads as a
    // failed start.
    m_port = m_process.readLine().trimmed().toUShort();
}

UploadSite::~UploadSite()
{
    // The end of its input is the site's cue to stop; it is killed only after ten seconds without
    // leaving.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
    m_process.waitForFinished(10'000);
}

QUrl UploadSite::site() const
{
    return QUrl(u"http://127.0.0.1:"_qs + QString::number(m_port));
}

QByteArray UploadSite::nextUpload(int withinMs)
{
    const QDeadlineTimer deadline(withinMs);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
}

QByteArray UploadSite::rest()
{
    m_process.waitForReadyRead(100);
    return m_process.readAll();
}
