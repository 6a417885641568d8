#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class UpdateError;

// The command-line tools the updater runs: started with an argument list, never through a shell, so that no
// path or name in the arguments can change what runs. They run in the C locale, so that their error messages
// can be read: a tool that ran out of room says so in its own words, whatever its status.
namespace UpdateTool {

// How a tool ended.
struct Ended
{
    // The exit status, -1 when a signal ended it.
    int status = 0;
    // Whether the tool reported that a file system had no room left for it (or the user's share of it).
    bool outOfSpace = false;
};

// Runs the program to its end. Throws UpdateError::diskFull of the folder when it ends in failure having run
// out of room, UpdateError::tool ("<name> a échoué (<status>).") when it ends with another status than 0,
// and PlatformError when it cannot be started. The standard input reads nothing; its output is dropped, its
// errors go to the application's. The program is killed when the application ends.
QCoro::Task<> run(QString program, QStringList arguments, QString writesInto,
                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// Runs the program to its end and says how it ended, for a caller that tells statuses apart. Throws
// PlatformError when it cannot be started. With a largest file, the program is ended by a signal when it
// would write a file past that many bytes.
QCoro::Task<Ended> exitStatus(QString program, QStringList arguments,
                              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                              std::optional<qint64> largestFile = std::nullopt);
// Runs the program to its end and returns what it wrote on its standard output. Throws failed() when it ends
// with another status than 0, or when it writes more than `limit` bytes (it is then ended, and the status
// is -1), and PlatformError when it cannot be started.
QCoro::Task<QByteArray> output(QString program, QStringList arguments, qint64 limit,
                               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// The error of a program that ended with that status.
UpdateError failed(const QString &program, int status);

} // namespace UpdateTool
