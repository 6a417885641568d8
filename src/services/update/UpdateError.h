#pragma once

#include "platform/Failure.h"

#include <QString>

// An error the updater raises itself. Its description is the French text shown to the user; failures of the
// network, files and processes reach the user as the platform's own errors instead.
class UpdateError final : public Failure
{
public:
    enum class Kind
    {
        // The feed or the archive was answered with a failing HTTP status; status() says which.
        BadResponse,
        // The downloaded release is not signed by the publisher; payload() says why.
        Signature,
        // The folder that holds the installed application cannot be written; payload() is its path.
        NotWritable,
        // A command-line tool ended in failure; payload() is the whole message.
        Tool,
        // The downloaded archive does not have the digest the feed announced.
        Checksum,
        // The unpacked archive holds no application folder.
        MissingApp,
        // The feed is not a release record; payload() says where it goes wrong.
        UnreadableFeed,
        // A folder's file system has no room left for what the update writes there; payload() is the folder.
        DiskFull,
        // The installer ran after the application ended but the release it was to install is not the one
        // running; payload() is the release's version.
        NotInstalled,
        // The archive came larger than the feed announced, or than any release may be; payload() is the bound
        // in bytes.
        TooLarge,
        // The installed application folder is no longer where the running application was started from.
        InstalledMoved,
        // The unpacked application folder has no program bin/kestrelux.
        MissingLauncher,
        // The unpacked application folder's program bin/kestrelux cannot be run.
        LauncherNotExecutable,
        // An entry of the archive would land outside the folder it is unpacked in: an absolute name, or one
        // that climbs with "..".
        EntryOutside,
        // The archive's content is larger than any release may be; payload() is the bound in bytes.
        UnpackedTooLarge,
        // The archive holds more entries than any release may; payload() is the bound.
        TooManyEntries,
    };

    static UpdateError badResponse(int status);
    static UpdateError signature(QString reason);
    static UpdateError notWritable(QString path);
    static UpdateError tool(QString message);
    static UpdateError checksum();
    static UpdateError missingApp();
    static UpdateError unreadableFeed(QString description);
    static UpdateError diskFull(QString folder);
    static UpdateError notInstalled(QString version);
    static UpdateError tooLarge(qint64 bound);
    static UpdateError installedMoved();
    static UpdateError missingLauncher();
    static UpdateError launcherNotExecutable();
    static UpdateError entryOutside();
    static UpdateError unpackedTooLarge(qint64 bound);
    static UpdateError tooManyEntries(qint64 bound);

    Kind kind() const { return m_kind; }
    // The HTTP status of a BadResponse, 0 for the other kinds.
    int status() const { return m_status; }
    const QString &payload() const { return m_payload; }

    QString localizedDescription() const override;

    // By value; the Failure base holds nothing to compare.
    bool operator==(const UpdateError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_payload == other.m_payload;
    }

private:
    UpdateError(Kind kind, int status, QString payload);

    Kind m_kind;
    int m_status;
    QString m_payload;
};
