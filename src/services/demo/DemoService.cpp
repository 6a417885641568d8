/*
 * Builds the demo workspace in memory and supplies the clock reading, simulated wait and stop
 * check that its operations share. Construction fills the issues, sprint, threads, history, events
 * and files from the fixtures, then ties the support ticket's files into its texts and sets the
 * numbering counters. An operation that awaits pause() resumes either after the delay or, on a
 * requested stop, with a Cancelled failure. Dates come from the environment's calendar, so a fixed
 * clock fixes them too.
 */
#include "services/demo/DemoService.h"

#include "platform/Failure.h"
#include "services/demo/DemoSeed.h"

#include <QCoroTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace {

const QString supportKey = u"SUP-41"_qs;

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A media node of a document; "collection" is empty because the file lives beside the issue, not in a
// media collection of the tracker.
ADFNode media(JSONValue::Object attrs)
{
    attrs.insert(u"id"_qs, JSONValue(newUuid()));
    attrs.insert(u"type"_qs, JSONValue(u"file"_qs));
    attrs.insert(u"collection"_qs, JSONValue(QString()));
    ADFNode node(u"media"_qs);
    node.setAttrs(std::move(attrs));
    return node;
}

ADFNode wrapping(const QString &type, ADFNode child, std::optional<JSONValue::Object> attrs = std::nullopt)
{
    ADFNode node(type);
    node.setContent(QList<ADFNode>{std::move(child)});
    node.setAttrs(std::move(attrs));
    return node;
}

ADFNode text(QString value)
{
    ADFNode node(u"text"_qs);
    node.setText(std::move(value));
    return node;
}

} // namespace

std::shared_ptr<DemoService> DemoService::make()
{
    return make(Environment());
}

std::shared_ptr<DemoService> DemoService::make(Environment environment)
{
    // The constructor is private, out of reach of std::make_shared, and shared ownership is
    // required: operations call shared_from_this(), which throws on an object that no shared_ptr
    // owns.
    return std::shared_ptr<DemoService>(new DemoService(std::move(environment)));
}

DemoService::DemoService(Environment environment)
    : m_environment(std::move(environment))
    , m_demoFiles(m_environment.folder)
{
    // One reading dates both the issues and the files, so the two agree.
    const QDateTime created = now();
    DemoSeed::Seed seed = DemoSeed::make(created);
    // Copied rather than moved, because the numbering loop below reads seed.issues again.
    for (const Issue &issue : std::as_const(seed.issues))
        m_store.insert(issue.key, issue);
    m_sprint = std::move(seed.sprint);
    m_threads = std::move(seed.threads);
    m_history = std::move(seed.history);
    m_events = std::move(seed.events);
    m_files = m_demoFiles.seed(created);
    // Has to come after the lines above: it looks up the files and edits the threads and stored
    // issues.
    linkSupportAttachments();

    // New issues continue each project's numbering after its highest fixture key.
    for (const Issue &issue : std::as_const(seed.issues)) {
        // A project met for the first time starts at 0; keys numbered 7, 41 and 12 leave the
        // counter at 41, and create() then hands out 42.
        qint64 &counter = m_counters[issue.projectKey];
        counter = std::max(counter, issue.number());
    }
}

void DemoService::linkSupportAttachments()
{
    // With a single attachment, first and last are the same file and both comments point to it.
    const QList<Attachment> attached = m_files.value(supportKey);
    if (attached.isEmpty())
        return;
    const Attachment &screenshot = attached.first();

    const auto thread = m_threads.find(supportKey);
    if (thread != m_threads.end()) {
        // The customer's message shows her screenshot.
        if (!thread->isEmpty()) {
            Comment &message = thread->first();
            if (message.body && message.body->hasContent()) {
                const ADFNode shown =
                    media(JSONValue::Object{{u"kestreluxAttachmentID"_qs, JSONValue(screenshot.id)}});
                message.body->editContent().append(wrapping(u"mediaGroup"_qs, shown));
            }
        }
        // The agent's internal note refers to the worker's log.
        if (thread->size() > 1)
            (*thread)[1].attachmentIDs = QStringList{attached.last().id};
    }

    const auto issue = m_store.find(supportKey);
    if (issue != m_store.end() && issue->description && issue->description->hasContent()) {
        QList<ADFNode> &blocks = issue->description->editContent();
        const ADFNode picture = media(JSONValue::Object{{u"alt"_qs, JSONValue(screenshot.filename)}});
        // Inserting at 0 and then at 1 puts the caption first, the picture second and the original
        // blocks after both.
        blocks.insert(0, wrapping(u"paragraph"_qs, text(u"Capture envoyée par la cliente :"_qs)));
        blocks.insert(1, wrapping(u"mediaSingle"_qs, picture,
                                  JSONValue::Object{{u"layout"_qs, JSONValue(u"center"_qs)}}));
    }
}

std::chrono::milliseconds DemoService::randomDelay()
{
    // bounded() excludes its bound: 0 to 140 inclusive.
    return std::chrono::milliseconds(80 + QRandomGenerator::global()->bounded(141));
}

QString DemoService::host()
{
    return u"demo.kestrelux.app"_qs;
}

QString DemoService::siteName() const
{
    return host();
}

std::optional<QUrl> DemoService::browseURL(QString key) const
{
    // Strict parsing refuses a key that would need repair, such as one with a lone percent sign,
    // instead of quietly correcting it.
    const QUrl url(u"https://"_qs + host() + u"/browse/"_qs + key, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> DemoService::localFilesFolder() const
{
    return m_demoFiles.folder();
}

QCoro::Task<void> DemoService::pause(std::stop_token stop) const
{
    throwIfStopped(stop);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(m_environment.delay());
    // A stop may be requested from any thread: the wait is cut short on the timer's own thread.
    const auto endEarly = [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    };
    // Declared after the timer so that it is destroyed first: its destructor waits for a callback
    // running on another thread, which keeps the captured timer alive for endEarly. If the stop
    // came before this line, the callback runs right here.
    const std::stop_callback onStop(stop, endEarly);
    co_await timer;
    // A shortened wait resumes just like a full one; this second check turns it into a failure.
    throwIfStopped(stop);
}

void DemoService::throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

QDateTime DemoService::now() const
{
    return m_environment.calendar.now();
}

// Stamps the event with the demo's own user, which is why activityIssues() counts it as concerning
// that user.
ActivityEvent DemoService::event(ActivityEvent::Kind kind) const
{
    return ActivityEvent{now(), DemoSeed::me(), std::move(kind)};
}
