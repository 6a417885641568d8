#pragma once

#include "models/Attachment.h"
#include "models/JiraUser.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

// The real files behind the demo's attachments: two drawn screenshots and a server log, and the copies of
// files uploaded in demo mode. Records point at local files, so previews, opening and saving work without a
// server. Nothing here ever deletes a file.
class DemoFiles
{
public:
    // "Kestrelux/demo" in the user's caches directory.
    DemoFiles();
    explicit DemoFiles(QString folder);

    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    // Writes the demo files (screenshots only when missing, the log every time, errors ignored) and returns
    // their records by issue key: "SUP-41" (screenshot, then log), "WEB-212" and "WEB-201" (the same
    // mock-up).
    QMap<QString, QList<Attachment>> seed(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // Copies a file chosen by the user into a fresh subfolder, so two uploads of the same name never collide,
    // and returns the copy's address. Throws PlatformError when the copy cannot be made.
    QUrl store(const QUrl &source) const;

    // The record of a local file the user attaches now; its id depends only on the path, so the same file
    // always gets the same id.
    static Attachment attachment(const QUrl &file, const JiraUser &author,
                                 const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    QString path(const QString &name) const;
    static Attachment record(const QUrl &file, const QString &mimeType, const JiraUser &author,
                             const QDateTime &created);

    QString m_folder;
};
