#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QUrl>

// The tracker of tests/sites/UploadSite.cpp, run as a process of its own so that what it receives never
// counts in the memory of the client that sends it. Its one issue is P0-1.
class UploadSite
{
public:
    // The program's path, as the build gives it.
    explicit UploadSite(const QString &program);
    UploadSite(const UploadSite &) = delete;
    UploadSite &operator=(const UploadSite &) = delete;
    ~UploadSite();

    bool isListening() const { return m_port != 0; }
    QUrl site() const;
    // The site's line for the next upload it received, waiting up to the time for it: the body's length, then
    // the SHA-256 of each part's content. Empty when none came.
    QByteArray nextUpload(int withinMs);
    // Every line it wrote and that was not taken yet.
    QByteArray rest();

private:
    QProcess m_process;
    quint16 m_port = 0;
};
