#include "services/update/UpdaterConfiguration.h"

#include "platform/BundleInfo.h"
#include "platform/ExitLock.h"
#include "platform/SystemProxy.h"
#include "services/DeleteLater.h"
#include "services/update/UpdatePublicKey.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QStandardPaths>

UpdaterConfiguration UpdaterConfiguration::forThisProcess()
{
    const BundleInfo bundle = BundleInfo::running();
    UpdaterConfiguration configuration;
    configuration.version = bundle.version;
    configuration.build = bundle.build;
    configuration.bundledFeed = bundle.feed;
    configuration.bundlePath = bundle.bundlePath;
    configuration.publicKey = QString::fromLatin1(updatePublicKey);
    configuration.workRoot = workRootOfThisProcess();
    configuration.exchangeTool =
        QCoreApplication::applicationDirPath() + QStringLiteral("/kestrelux-exchange");
    configuration.network = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager, DeleteLater());
    configuration.network->setProxyFactory(new SystemProxy);
    configuration.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Queued, so that the caller finishes what it was doing before the event loop ends.
    configuration.quit = [] {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // Taken once: the lock stays held for the rest of the process, and a second installation after a failed
    // one finds it held already.
    configuration.holdUntilExit = [held = std::make_shared<QString>()](const QString &lockFile) {
        if (*held == lockFile)
            return;
        ExitLock::hold(lockFile);
        *held = lockFile;
    };
    return configuration;
}

QString UpdaterConfiguration::workRootOfThisProcess()
{
    // The user's own cache folder, not the shared temporary one, where another user could prepare a folder
    // of the same name.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}
