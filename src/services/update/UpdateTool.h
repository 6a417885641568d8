#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class UpdateError;

// The command-line tools the updater runs: started with an argument list, never through a shell, so that no
// path or name in the arguments can change what runs.
namespace UpdateTool {

// Runs the program to its end. Throws UpdateError::tool ("<name> a échoué (<status>).") when it ends with
// another status than 0, and PlatformError when it cannot be started. The standard input reads nothing;
// its output is dropped, its errors go to the application's.
QCoro::Task<> run(QString program, QStringList arguments,
                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// Runs the program to its end and gives its exit status, -1 when a signal ended it, for a caller that tells
// statuses apart. Throws PlatformError when it cannot be started.
QCoro::Task<int> exitStatus(QString program, QStringList arguments,
                            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// The error of a program that ended with that status.
UpdateError failed(const QString &program, int status);

} // namespace UpdateTool
