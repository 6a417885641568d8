#include "services/update/UpdateTool.h"

#include "platform/PlatformError.h"
#include "services/update/UpdateError.h"

#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cstdio>
#include <memory>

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

} // namespace

namespace UpdateTool {

QCoro::Task<Ended> exitStatus(QString program, QStringList arguments, QProcessEnvironment environment)
{
    const auto process = std::make_unique<QProcess>();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // What it reports goes to the application's error output; what it merely lists is dropped.
    process->setStandardOutputFile(QProcess::nullDevice());
    const auto errors = std::make_shared<ErrorReader>();
    QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(),
                     [errors, raw = process.get()] { errors->take(raw->readAllStandardError()); });
    process->setProgram(program);
    process->setArguments(arguments);
    if (!co_await qCoro(process.get()).start())
        throw PlatformError::file(int(process->error()), process->errorString());
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    errors->take(process->readAllStandardError());
    // A tool killed by a signal has no exit status of its own.
    co_return Ended{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                    errors->outOfSpace()};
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
