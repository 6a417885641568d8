#include "services/update/UpdateTool.h"

#include "platform/PlatformError.h"
#include "services/update/UpdateError.h"

#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the C library says for ENOSPC and EDQUOT in the C locale, as every tool prints it.
const QByteArray noSpace = QByteArrayLiteral("No space left on device");
const QByteArray noQuota = QByteArrayLiteral("Disk quota exceeded");

// Passes a tool's error output on to the application's, noting whether it says that it ran out of room. A
// message may arrive in two pieces: the end of the last piece is read again with the next.
class ErrorReader
{
public:
    void take(const QByteArray &piece)
    {
        std::fwrite(piece.constData(), 1, size_t(piece.size()), stderr);
        const QByteArray seen = m_tail + piece;
        if (seen.contains(noSpace) || seen.contains(noQuota))
            m_outOfSpace = true;
        m_tail = seen.right(std::max(noSpace.size(), noQuota.size()));
    }
    bool outOfSpace() const { return m_outOfSpace; }

private:
    QByteArray m_tail;
    bool m_outOfSpace = false;
};

// A process of a tool: in the C locale, reading nothing, its errors passed on to the application's, ended
// with the application. Nothing is read of its standard output unless the caller asks.
std::unique_ptr<QProcess> toolProcess(const QString &program, const QStringList &arguments,
                                      QProcessEnvironment environment, std::optional<qint64> largestFile,
                                      const std::shared_ptr<ErrorReader> &errors)
{
    auto process = std::make_unique<QProcess>();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(),
                     [errors, raw = process.get()] { errors->take(raw->readAllStandardError()); });
    process->setProgram(program);
    process->setArguments(arguments);
    // A tool ends with the application, however that ends: a copy or an unpacking left to run on its own
    // would go on filling a folder that nobody waits for, under the next start's feet.
    process->setChildProcessModifier([parent = ::getpid(), largestFile] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The application may have ended before the request was made.
        if (::getppid() != parent)
            ::raise(SIGKILL);
        if (largestFile) {
            const struct rlimit bound = {rlim_t(*largestFile), rlim_t(*largestFile)};
            ::setrlimit(RLIMIT_FSIZE, &bound);
        }
    });
    return process;
}

} // namespace

namespace UpdateTool {

QCoro::Task<Ended> exitStatus(QString program, QStringList arguments, QProcessEnvironment environment,
                              std::optional<qint64> largestFile)
{
    const auto errors = std::make_shared<ErrorReader>();
    const std::unique_ptr<QProcess> process =
        toolProcess(program, arguments, std::move(environment), largestFile, errors);
    // What it merely lists is dropped.
    process->setStandardOutputFile(QProcess::nullDevice());
    if (!co_await qCoro(process.get()).start())
        throw PlatformError::file(int(process->error()), process->errorString());
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    errors->take(process->readAllStandardError());
    // A tool killed by a signal has no exit status of its own.
    co_return Ended{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                    errors->outOfSpace()};
}

QCoro::Task<QByteArray> output(QString program, QStringList arguments, qint64 limit,
                               QProcessEnvironment environment)
{
    const auto errors = std::make_shared<ErrorReader>();
    const std::unique_ptr<QProcess> process =
        toolProcess(program, arguments, std::move(environment), std::nullopt, errors);
    auto written = std::make_shared<QByteArray>();
    // What has come is taken as it is: asking for all that may still come would set aside the whole limit
    // at every chunk. One chunk past the limit is enough to know the tool said too much.
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                     [written, limit, raw = process.get()] {
                         if (written->size() > limit)
                             return;
                         *written += raw->readAll();
                         if (written->size() > limit)
                             raw->kill();
                     });
    if (!co_await qCoro(process.get()).start())
        throw PlatformError::file(int(process->error()), process->errorString());
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    errors->take(process->readAllStandardError());
    if (written->size() <= limit)
        *written += process->readAll();
    if (process->exitStatus() != QProcess::NormalExit || written->size() > limit)
        throw failed(program, -1);
    if (process->exitCode() != 0)
        throw failed(program, process->exitCode());
    co_return std::move(*written);
}

QCoro::Task<> run(QString program, QStringList arguments, QString writesInto, QProcessEnvironment environment)
{
    const Ended ended = co_await exitStatus(program, std::move(arguments), std::move(environment));
    if (ended.status != 0 && ended.outOfSpace)
        throw UpdateError::diskFull(writesInto);
    if (ended.status != 0)
        throw failed(program, ended.status);
}

UpdateError failed(const QString &program, int status)
{
    return UpdateError::tool(QFileInfo(program).fileName() + QStringLiteral(" a échoué (") +
                             QString::number(status) + QStringLiteral(")."));
}

} // namespace UpdateTool
