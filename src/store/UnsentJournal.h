#pragma once

#include "store/UnsentWork.h"

#include <QList>
#include <QString>

// Where what did not reach a site is kept from one run to the next: one file per site and account, in a
// folder only the user can enter (0700), each file readable by the user alone (0600) and replaced whole at
// every change, so that an end in the middle of a write leaves the old file or the new one. A file's name is
// derived from its site and account, never made of their text. Nothing in it is a credential.
class UnsentJournal
{
public:
    // Whose file: the site's address and the account on it ("id:…" for the user's id on the site, or
    // "email:…" for the e-mail address signed in with while that id was not known).
    struct Account
    {
        QString site;
        QString user;
        bool operator==(const Account &) const = default;
    };

    // What one file holds at most. Far above what a user leaves unsent at an end, and small enough to be read
    // at a start without holding the window: a larger file is not this program's, and is not read.
    static constexpr qsizetype mostEntries = 500;
    static constexpr qint64 mostFileBytes = 4LL * 1024 * 1024;

    // An empty folder keeps nothing.
    explicit UnsentJournal(QString folder = QString());

    bool isKeeping() const { return !m_folder.isEmpty(); }
    const QString &folder() const { return m_folder; }

    // Adds the works after those the account's file holds; false when the file could not be written. Past
    // what a file holds, the oldest works give way.
    bool add(const Account &account, const QList<UnsentWork> &works) const;
    // What the account's file holds, in the order it was added; the file is gone afterwards. A file this
    // program did not write as it writes them, or written for another site or account, gives nothing and is
    // removed all the same.
    QList<UnsentWork> take(const Account &account) const;
    // The account's file, there or not.
    QString filePath(const Account &account) const;

private:
    // The folder, made private when missing and made private again when it was not.
    bool privateFolder() const;
    QList<UnsentWork> read(const Account &account, const QString &path) const;

    QString m_folder;
};
