#include "services/update/Updater.h"

#include "models/Text.h"
#include "platform/FolderSwap.h"
#include "platform/PlatformError.h"
#include "platform/SystemProxy.h"
#include "services/DeleteLater.h"
#include "services/ReplyTimeout.h"
#include "services/WorkerThread.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "services/update/Installer.h"
#include "services/update/ReleaseDownload.h"
#include "services/update/UpdateError.h"
#include "services/update/UpdateTool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <memory>

namespace {

const QString automaticKey = QStringLiteral("updates.automatic");
const QString downloadKey = QStringLiteral("updates.download");
const QString feedKey = QStringLiteral("updates.feed");
const QString lastCheckKey = QStringLiteral("updates.lastCheck");
const QString lastLaunchedBuildKey = QStringLiteral("updates.lastLaunchedBuild");
const QString pendingNotesKey = QStringLiteral("updates.pendingNotes");

// The longest plain notes, in user-perceived characters.
constexpr qsizetype plainNotesLimit = 600;
// The longest notes kept of a release, in characters: release notes run to a few hundred words, and longer
// ones would take the interface more than a frame to lay out.
constexpr qsizetype notesLimit = 3000;
// The largest feed read, in bytes: a release record with generous notes takes a few kilobytes.
constexpr qint64 feedLimit = 256 * 1024;

// Reads the feed. Static: nothing of the updater is touched while the request is under way.
QCoro::Task<ReleaseInfo> fetchRelease(std::shared_ptr<QNetworkAccessManager> network, QUrl feed,
                                      std::chrono::milliseconds timeout)
{
    QNetworkRequest request(feed);
    // Neither this program's cache nor one on the way may answer for the feed: Qt then asks with
    // "Cache-Control: no-cache".
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    co_await SystemProxy::prepare(*network, feed, timeout);
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    ReplyTimeout::arm(reply.get(), timeout);
    // A feed is one short record: a server that sends more is neither stored whole before being refused nor
    // waited for. Its bytes are taken out of the reply as they arrive, each piece counted, and an announced
    // length is judged as soon as the headers come.
    QByteArray body;
    bool tooLong = false;
    const auto refuse = [&tooLong, raw = reply.get()] {
        if (!tooLong) {
            tooLong = true;
            raw->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [refuse, raw = reply.get()] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > feedLimit)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [refuse, &body, &tooLong, raw = reply.get()] {
                         if (tooLong)
                             return;
                         body += raw->read(feedLimit + 1 - body.size());
                         if (body.size() > feedLimit)
                             refuse();
                     });
    co_await qCoro(reply.get()).waitForFinished();

    if (!tooLong)
        body += reply->read(feedLimit + 1 - body.size());
    if (tooLong || body.size() > feedLimit)
        throw UpdateError::unreadableFeed(QStringLiteral("plus de %1 Ko").arg(feedLimit / 1024));
    ReleaseDownload::throwIfFailed(*reply, ReplyTimeout::expired(*reply));
    co_return ReleaseInfo::decode(body);
}

// The work off the window's thread below is started by plain functions: GCC 12 corrupts the heap when a
// coroutine builds the job it waits for in the same expression.

// Whether a copy of the prepared folder fits beside the installed one; on a worker thread, as it walks the
// whole folder.
QCoro::Task<bool> roomFor(QString prepared, QString parent)
{
    return WorkerThread::run(
        std::function([prepared, parent] { return FolderSwap::hasRoomFor(prepared, parent); }));
}

QCoro::Task<bool> removeLeftoversInBackground(QString app, QString lock)
{
    return WorkerThread::run(std::function([app, lock] {
        FolderSwap::removeLeftovers(app, lock);
        return true;
    }));
}

// A copy of the prepared folder in a new hidden folder of the parent, so that the installer swaps it in by a
// rename, which cannot stop half-way. Copied now, while the application can still say what went wrong.
QCoro::Task<QString> stageBeside(QString prepared, QString app)
{
    const QString parent = QFileInfo(app).absolutePath();
    // A copy that cannot fit is refused before it starts, counted as it takes the disk: blocks and inodes.
    if (!co_await roomFor(prepared, parent))
        throw UpdateError::diskFull(parent);
    QTemporaryDir staging(FolderSwap::stagingPrefix(app) + QStringLiteral("XXXXXX"));
    if (!staging.isValid())
        throw PlatformError::file(0, staging.errorString());
    staging.setAutoRemove(false);
    const QString staged = staging.path();
    // Marked before anything is copied into it, so that the next start removes what an application killed
    // while it copies leaves here.
    std::exception_ptr failure;
    try {
        FolderSwap::markAsStaged(staged);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await ReleaseDownload::removeInBackground(staged);
        std::rethrow_exception(failure);
    }
    // Made before the wait: GCC cannot keep a braced list of literals across a suspension.
    const QStringList arguments{QStringLiteral("-a"), QStringLiteral("--"), prepared + QStringLiteral("/."),
                                staged};
    try {
        co_await UpdateTool::run(QStringLiteral("/bin/cp"), arguments, parent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await ReleaseDownload::removeInBackground(staged);
        // The space may have gone while copying.
        if (!co_await roomFor(prepared, parent))
            throw UpdateError::diskFull(parent);
        std::rethrow_exception(failure);
    }
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    co_return staged;
}

// Returns once an installer holds the relaunch lock, or after a few seconds: an installer that took no lock
// by then never will, and the application ends as it would have.
QCoro::Task<> installerAtWork(QString relaunchLock)
{
    Installer::RelaunchWatch watch(relaunchLock);
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!watch.installerAtWork() && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

// What keeps the update from replacing the installed folder, as the text to show; none when nothing does.
// Decided on a worker thread: the walk over the installed folder takes long for one of many files.
QCoro::Task<std::optional<QString>> installObstacle(QString app, FolderSwap::Identity identity,
                                                    QString exchangeTool)
{
    return WorkerThread::run(std::function([app, identity, exchangeTool]() -> std::optional<QString> {
        // Renamed or deleted while it ran: there is nothing left to replace, and its old path means nothing.
        const QFileInfo installed(app);
        if (installed.isSymLink() || !installed.isDir())
            return UpdateError::installedMoved().localizedDescription();
        if (const std::optional<QString> blocked = FolderSwap::obstacle(app, identity))
            return UpdateError::notWritable(*blocked).localizedDescription();
        if (!QFileInfo(exchangeTool).isExecutable())
            return UpdateError::tool(QFileInfo(exchangeTool).fileName() + QStringLiteral(" est introuvable."))
                .localizedDescription();
        const QString parent = installed.absolutePath();
        if (!FolderSwap::canExchangeIn(parent))
            return UpdateError::notWritable(parent).localizedDescription();
        return std::nullopt;
    }));
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Orders two texts as texts, except that runs of ASCII digits are compared as the numbers they write.
// Case-sensitive and the same in every locale.
int compareNumerically(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            // Without leading zeros, a longer run is a larger number, and runs of one length compare as text.
            QStringView runA = a.sliced(startA, i - startA);
            QStringView runB = b.sliced(startB, j - startB);
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.sliced(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// At most `limit` user-perceived characters of a text: a longer one is cut after the last whole word that
// fits with an ellipsis after it.
QString firstCharacters(const QString &text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Where the characters end that leave room for the ellipsis.
    qsizetype room = 0;
    while (count < limit && finder.toNextBoundary() != -1) {
        ++count;
        if (count == limit - 1)
            room = finder.position();
    }
    if (count < limit || finder.position() == text.size())
        return text;
    qsizetype cut = room;
    // Unless the cut falls between two words, it goes back to the last blank before it.
    if (!text.at(cut).isSpace()) {
        qsizetype blank = cut;
        while (blank > 0 && !text.at(blank - 1).isSpace())
            --blank;
        if (blank > 0)
            cut = blank;
    }
    while (cut > 0 && text.at(cut - 1).isSpace())
        --cut;
    return text.first(cut) + u'…';
}

} // namespace

Updater::Updater(UpdaterConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
{
    const UserDefaults &settings = m_configuration.settings;
    m_automaticChecks = settings.boolean(automaticKey).value_or(true);
    m_automaticDownloads = settings.boolean(downloadKey).value_or(true);
    m_customFeed = settings.string(feedKey).value_or(QString());
    // The last check of a copy updated by hand was made by another copy, which shares the preferences.
    if (!updatedByHand())
        m_lastCheck = settings.dateTime(lastCheckKey);
    connect(&m_checkTimer, &QTimer::timeout, this, &Updater::checkAutomatically);
    m_tidied = QtFuture::makeReadyFuture();
}

void Updater::setState(UpdaterState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void Updater::setLastCheck(QDateTime moment)
{
    m_configuration.settings.setDateTime(lastCheckKey, moment);
    if (m_lastCheck == moment)
        return;
    m_lastCheck = std::move(moment);
    Q_EMIT lastCheckChanged();
}

void Updater::setWhatsNew(std::optional<ReleaseInfo> release)
{
    if (m_whatsNew == release)
        return;
    m_whatsNew = std::move(release);
    Q_EMIT whatsNewChanged();
}

void Updater::setAutomaticChecks(bool on)
{
    const bool changed = m_automaticChecks != on;
    m_automaticChecks = on;
    m_configuration.settings.setBoolean(automaticKey, on);
    scheduleChecks();
    if (changed)
        Q_EMIT automaticChecksChanged();
}

void Updater::setAutomaticDownloads(bool on)
{
    const bool changed = m_automaticDownloads != on;
    m_automaticDownloads = on;
    m_configuration.settings.setBoolean(downloadKey, on);
    if (changed)
        Q_EMIT automaticDownloadsChanged();
}

void Updater::setCustomFeed(QString feed)
{
    m_configuration.settings.setString(feedKey, Text::trimWhitespace(feed));
    if (m_customFeed == feed)
        return;
    m_customFeed = std::move(feed);
    Q_EMIT customFeedChanged();
}

std::optional<QString> Updater::bundledFeed() const
{
    if (!m_configuration.bundledFeed)
        return std::nullopt;
    const QString feed = Text::trimWhitespace(*m_configuration.bundledFeed);
    if (feed.isEmpty())
        return std::nullopt;
    return feed;
}

std::optional<QUrl> Updater::feedURL() const
{
    QString candidate = Text::trimWhitespace(m_customFeed);
    if (candidate.isEmpty())
        candidate = bundledFeed().value_or(QString());
    if (candidate.isEmpty())
        return std::nullopt;
    const QUrl feed(candidate, QUrl::StrictMode);
    if (!feed.isValid() || feed.scheme().isEmpty())
        return std::nullopt;
    return feed;
}

std::optional<std::chrono::milliseconds> Updater::untilNextCheck() const
{
    if (!m_checkTimer.isActive())
        return std::nullopt;
    return m_checkTimer.remainingTimeAsDuration();
}

void Updater::start()
{
    tidyUp();
    detectFreshInstall();
    reportUnfinishedInstall();
    scheduleChecks();
    QTimer::singleShot(m_configuration.launchDelay, this, [this] {
        if (m_automaticChecks)
            checkAutomatically();
    });
}

void Updater::detectFreshInstall()
{
    UserDefaults &settings = m_configuration.settings;
    const std::optional<QString> previous = settings.string(lastLaunchedBuildKey);
    settings.setString(lastLaunchedBuildKey, currentBuild());
    if (!previous || *previous == currentBuild())
        return;
    std::optional<ReleaseInfo> release = pendingRelease();
    // Notes kept for another build wait for that build.
    if (!release || release->build != currentBuild())
        return;
    settings.remove(pendingNotesKey);
    setWhatsNew(std::move(release));
}

void Updater::reportUnfinishedInstall()
{
    const std::optional<ReleaseInfo> release = pendingRelease();
    if (!release || release->build == currentBuild() || !isNewer(*release))
        return;
    // Said once: the next installation keeps its notes again.
    m_configuration.settings.remove(pendingNotesKey);
    setState(UpdaterState::failed(UpdateError::notInstalled(release->version).localizedDescription()));
    if (m_alerts)
        showAlert(*menuAlert(m_state));
}

std::optional<ReleaseInfo> Updater::pendingRelease() const
{
    const std::optional<QJsonValue> pending = m_configuration.settings.json(pendingNotesKey);
    if (!pending)
        return std::nullopt;
    try {
        ReleaseInfo release =
            ReleaseInfo::decode(QJsonDocument(pending->toObject()).toJson(QJsonDocument::Compact));
        release.notes = boundedNotes(release.notes);
        return release;
    } catch (const UpdateError &) {
        return std::nullopt;
    }
}

QCoro::Task<> Updater::showAlert(UpdateAlert alert)
{
    co_await m_alerts->show(std::move(alert));
}

void Updater::tidyUp()
{
    const std::optional<QString> app = m_configuration.bundlePath
                                           ? std::optional(QDir::cleanPath(*m_configuration.bundlePath))
                                           : std::nullopt;
    const QString lock = installLock();
    const QString workRoot = m_configuration.workRoot;
    auto promise = std::make_shared<QPromise<void>>();
    m_tidied = promise->future();
    promise->start();
    // The copy an update replaced may be large: removed off the window's thread, while the new one runs.
    QThreadPool::globalInstance()->start([promise, app, lock, workRoot] {
        if (app)
            FolderSwap::removeLeftovers(*app, lock);
        // Nothing is being installed at launch: what earlier downloads left, verified or refused, goes.
        ReleaseDownload::removeAll(workRoot);
        promise->finish();
    });
}

QCoro::Task<> Updater::removeLeftovers()
{
    if (!m_configuration.bundlePath)
        co_return;
    const QString app = QDir::cleanPath(*m_configuration.bundlePath);
    const QString lock = installLock();
    // Awaited as a copy: the updater may go while it waits.
    const QFuture<void> tidied = m_tidied;
    co_await tidied;
    co_await removeLeftoversInBackground(app, lock);
}

QString Updater::installLock() const
{
    return ReleaseDownload::installLock(m_configuration.workRoot);
}

void Updater::scheduleChecks()
{
    m_checkTimer.stop();
    if (m_automaticChecks)
        m_checkTimer.start(m_configuration.checkInterval);
}

std::optional<Updater::ByHand> Updater::updatedByHand() const
{
    if (!m_configuration.bundlePath)
        return ByHand::noInstallFolder;
    if (m_configuration.publicKey.isEmpty())
        return ByHand::noPublicKey;
    return std::nullopt;
}

void Updater::checkAutomatically()
{
    // Nothing it finds could be installed.
    if (updatedByHand())
        return;
    // check() never fails, so nothing is lost by not waiting for it.
    check(false);
}

QCoro::Task<> Updater::check(bool userInitiated)
{
    const bool busy = m_state.is<UpdaterState::Checking>() || m_state.is<UpdaterState::Downloading>() ||
                      m_state.is<UpdaterState::Installing>();
    if (busy || (m_state.is<UpdaterState::Ready>() && !userInitiated))
        co_return;
    const std::optional<QUrl> feed = feedURL();
    if (!feed) {
        if (userInitiated)
            setState(UpdaterState::failed(
                QStringLiteral("Aucun canal de mise à jour configuré (Réglages › Mises à jour).")));
        co_return;
    }
    setState(UpdaterState::checking());

    const QPointer<Updater> self(this);
    std::optional<ReleaseInfo> release;
    QString failure;
    try {
        release = co_await fetchRelease(m_configuration.network, *feed, m_configuration.feedTimeout);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
    } catch (...) {
        // Nothing else is thrown on the way; should it be, the check still ends.
        failure = QCoreApplication::translate("QIODevice", "Unknown error");
    }
    if (!self)
        co_return;
    if (!release) {
        setState(userInitiated ? UpdaterState::failed(failure) : UpdaterState::idle());
        co_return;
    }

    setLastCheck(m_configuration.clock());
    release->notes = boundedNotes(release->notes);
    if (!isNewer(*release)) {
        setState(UpdaterState::upToDate());
        co_return;
    }
    if (release->minimumSystemVersion && !systemSatisfies(*release->minimumSystemVersion)) {
        setState(UpdaterState::failed(QStringLiteral("La version ") + release->version +
                                      QStringLiteral(" nécessite Qt ") + *release->minimumSystemVersion +
                                      u'.'));
        co_return;
    }
    // A release that could never replace the installed folder is neither offered nor downloaded.
    if (co_await stoppedByPlace())
        co_return;
    setState(UpdaterState::available(*release));
    if (m_automaticDownloads || userInitiated)
        co_await fetch(*release, false);
}

QCoro::Task<> Updater::checkFromMenu()
{
    const QPointer<Updater> self(this);
    co_await check(true);
    if (!self || !m_alerts)
        co_return;
    const std::optional<UpdateAlert> alert = menuAlert(m_state);
    if (!alert)
        co_return;
    const bool ready = m_state.is<UpdaterState::Ready>();
    const std::optional<int> answer = co_await m_alerts->show(*alert);
    if (!self || !ready || answer != 0)
        co_return;
    co_await installAndRelaunch();
    // A refusal is answered where the user asked, not only in the updates tab.
    if (self && m_alerts && m_state.is<UpdaterState::Failed>())
        co_await m_alerts->show(*menuAlert(m_state));
}

QCoro::Task<> Updater::download(ReleaseInfo release)
{
    return fetch(std::move(release), true);
}

QCoro::Task<bool> Updater::stoppedByPlace()
{
    // A program run from outside an install folder (the build tree) is refused at installation only: it
    // still downloads and verifies a release.
    if (!m_configuration.bundlePath)
        co_return false;
    const QPointer<Updater> self(this);
    const std::optional<QString> blocked = co_await installObstacle(
        QDir::cleanPath(*m_configuration.bundlePath), m_configuration.identity, m_configuration.exchangeTool);
    if (!self)
        co_return true;
    if (blocked)
        setState(UpdaterState::failed(*blocked));
    co_return blocked.has_value();
}

QCoro::Task<> Updater::fetch(ReleaseInfo release, bool checkPlace)
{
    if (m_state.is<UpdaterState::Downloading>() || m_state.is<UpdaterState::Installing>())
        co_return;
    const std::optional<QUrl> feed = feedURL();
    const QUrl reference(release.url, QUrl::StrictMode);
    // The build names a folder that is emptied, so it must stay one plain name.
    if (!feed || !reference.isValid() || !ReleaseDownload::isSafeBuild(release.build)) {
        setState(UpdaterState::failed(QStringLiteral("Adresse de téléchargement invalide.")));
        co_return;
    }
    setState(UpdaterState::downloading(release));
    const QPointer<Updater> self(this);
    // The launch's tidying must not empty the work root under this download. Awaited as a copy: the updater
    // may go while it waits.
    const QFuture<void> tidied = m_tidied;
    co_await tidied;
    if (!self)
        co_return;
    if (checkPlace) {
        if (co_await stoppedByPlace())
            co_return;
    }

    const ReleaseDownload job{m_configuration.network,        m_configuration.workRoot,
                              m_configuration.publicKey,      m_configuration.downloadTimeout,
                              m_configuration.largestArchive, m_configuration.mostArchiveEntries};
    std::optional<QString> prepared;
    QString failure;
    try {
        prepared = co_await ReleaseDownload::run(job, feed->resolved(reference), release);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
    } catch (...) {
        failure = QCoreApplication::translate("QIODevice", "Unknown error");
    }
    if (!self)
        co_return;
    if (!prepared) {
        setState(UpdaterState::failed(failure));
        co_return;
    }
    m_preparedApp = std::move(prepared);
    setState(UpdaterState::ready(std::move(release)));
}

QCoro::Task<> Updater::installAndRelaunch()
{
    const auto *ready = std::get_if<UpdaterState::Ready>(&m_state.value);
    if (!ready || !m_preparedApp)
        co_return;
    const ReleaseInfo release = ready->release;
    const QString prepared = *m_preparedApp;
    // A program run from outside an install folder (the build tree) has nothing it may replace.
    if (!m_configuration.bundlePath) {
        setState(UpdaterState::failed(
            UpdateError::notWritable(QCoreApplication::applicationDirPath()).localizedDescription()));
        co_return;
    }
    const QString app = QDir::cleanPath(*m_configuration.bundlePath);
    // From here on, checks, downloads and a second installation are turned away: they would empty the folder
    // being copied.
    setState(UpdaterState::installing());
    const QPointer<Updater> self(this);
    // Everything the swap needs is checked again while the application can still say what stands in the
    // way: once it has quit, a refusal could only bring the old version back.
    if (co_await stoppedByPlace())
        co_return;
    co_await removeLeftovers();
    if (!self)
        co_return;

    std::optional<QString> staged;
    QString failure;
    try {
        staged = co_await stageBeside(prepared, app);
    } catch (const Failure &error) {
        failure = error.localizedDescription();
    }
    if (!self)
        co_return;
    if (!staged) {
        setState(UpdaterState::failed(failure));
        co_return;
    }

    m_configuration.settings.setJson(pendingNotesKey, release.toJson());
    const QString relaunchLock = ReleaseDownload::relaunchLock(m_configuration.workRoot);
    std::optional<QString> notLaunched;
    try {
        const QString lock = installLock();
        m_configuration.holdUntilExit(lock);
        Installer::launch(lock, app, *staged, m_configuration.exchangeTool, relaunchLock);
    } catch (const Failure &error) {
        notLaunched = error.localizedDescription();
    }
    if (notLaunched) {
        m_configuration.settings.remove(pendingNotesKey);
        // A whole copy of the application: removed off the window's thread, as every other.
        co_await ReleaseDownload::removeInBackground(*staged);
        if (self)
            setState(UpdaterState::failed(*notLaunched));
        co_return;
    }
    // The application ends once the installer holds the relaunch lock: a start in between would find neither
    // this application to hand over to nor an installer at work, and would run in place of the new copy.
    co_await installerAtWork(relaunchLock);
    if (!self)
        co_return;
    Q_EMIT relaunching();
    m_configuration.quit();
}

std::optional<UpdateAlert> Updater::menuAlert(const UpdaterState &state) const
{
    if (const auto *ready = std::get_if<UpdaterState::Ready>(&state.value)) {
        const QString text =
            plainNotes(ready->release.notes)
                .value_or(QStringLiteral("Tu utilises la version ") + currentVersion() + u'.');
        return UpdateAlert{QStringLiteral("Kestrelux ") + ready->release.version +
                               QStringLiteral(" est prêt à être installé"),
                           text,
                           UpdateAlert::Style::information,
                           {QStringLiteral("Redémarrer et installer"), QStringLiteral("Plus tard")}};
    }
    if (const auto *failed = std::get_if<UpdaterState::Failed>(&state.value))
        return UpdateAlert{
            QStringLiteral("Mise à jour impossible"), failed->message, UpdateAlert::Style::warning, {}};
    if (state.is<UpdaterState::UpToDate>())
        return UpdateAlert{QStringLiteral("Kestrelux est à jour"),
                           QStringLiteral("Tu utilises la dernière version (") + currentVersion() +
                               QStringLiteral(" (") + currentBuild() + QStringLiteral("))."),
                           UpdateAlert::Style::information,
                           {}};
    return std::nullopt;
}

bool Updater::isNewer(const ReleaseInfo &release) const
{
    const std::optional<qint64> releaseBuild = Text::parseInteger(release.build);
    const std::optional<qint64> runningBuild = Text::parseInteger(currentBuild());
    if (releaseBuild && runningBuild && *releaseBuild != *runningBuild)
        return *runningBuild < *releaseBuild;
    return compareNumerically(release.version, currentVersion()) > 0;
}

QVersionNumber Updater::minimumVersion(const QString &text)
{
    QList<int> numbers;
    for (const QStringView piece : QStringView(text).tokenize(u'.', Qt::SkipEmptyParts)) {
        const std::optional<qint64> number = Text::parseInteger(piece);
        if (number)
            numbers.append(int(std::clamp<qint64>(*number, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())));
    }
    return QVersionNumber(numbers.value(0), numbers.value(1));
}

bool Updater::systemSatisfies(const QString &minimum)
{
    return QLibraryInfo::version() >= minimumVersion(minimum);
}

std::optional<QString> Updater::boundedNotes(const std::optional<QString> &notes)
{
    if (!notes || notes->size() <= notesLimit)
        return notes;
    // Cut after a whole line where there is one, so that no Markdown mark is left open across the cut.
    const qsizetype lineEnd = notes->lastIndexOf(u'\n', notesLimit - 1);
    qsizetype cut = lineEnd > 0 ? lineEnd : notesLimit;
    if (notes->at(cut - 1).isHighSurrogate())
        --cut;
    return notes->first(cut) + QStringLiteral("\n\n…");
}

std::optional<QString> Updater::plainNotes(const std::optional<QString> &notes)
{
    if (!notes)
        return std::nullopt;
    const QString trimmed = Text::trimWhitespace(*notes);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Read by the same inline rules as the user's own Markdown; lines become breaks.
    QString text;
    for (const ADFNode &node : ADFMarkdown::inlineNodes(trimmed)) {
        if (node.type() == u"hardBreak")
            text += u'\n';
        else
            text += node.textView();
    }
    return firstCharacters(text, plainNotesLimit);
}
