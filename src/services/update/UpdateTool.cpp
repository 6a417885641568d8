#include "services/update/UpdateTool.h"

#include "platform/PlatformError.h"
#include "services/update/UpdateError.h"

#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <memory>

namespace UpdateTool {

QCoro::Task<int> exitStatus(QString program, QStringList arguments, QProcessEnvironment environment)
{
    const auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // What it reports goes to the application's error output; what it merely lists is dropped.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setProgram(program);
    process->setArguments(arguments);
    if (!co_await qCoro(process.get()).start())
        throw PlatformError::file(int(process->error()), process->errorString());
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    // A tool killed by a signal has no exit status of its own.
    co_return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QCoro::Task<> run(QString program, QStringList arguments, QProcessEnvironment environment)
{
    const int status = co_await exitStatus(program, std::move(arguments), std::move(environment));
    if (status != 0)
        throw failed(program, status);
}

UpdateError failed(const QString &program, int status)
{
    return UpdateError::tool(QFileInfo(program).fileName() + QStringLiteral(" a échoué (") +
                             QString::number(status) + QStringLiteral(")."));
}

} // namespace UpdateTool
