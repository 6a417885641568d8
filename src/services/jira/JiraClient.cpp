#include "services/jira/JiraClient.h"

#include "platform/SystemProxy.h"
#include "services/DeleteLater.h"
#include "services/JiraError.h"
#include "services/jira/Exchange.h"
#include "services/jira/OriginCookieJar.h"
#include "services/jira/dto/JiraErrorDTO.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <cstring>

namespace {

// The longest part of a plain-text refusal that is shown.
constexpr qsizetype errorTextLimit = 300;

// A key or id that stays one path segment: an empty one, "." or ".." or one holding a "/" would address
// another resource of the site with the user's credentials.
bool isSafeSegment(const QString &value)
{
    return !value.isEmpty() && value != u"." && value != u".." && !value.contains(u'/');
}

QByteArray encodedQuery(const QMap<QString, QString> &query)
{
    QByteArrayList items;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
    return items.join('&');
}

} // namespace

JiraClient::JiraClient(JiraCredentials credentials)
    : JiraClient(std::move(credentials), Timeouts())
{
}

JiraClient::JiraClient(JiraCredentials credentials, Timeouts timeouts)
    : m_credentials(std::move(credentials))
    , m_timeouts(timeouts)
    , m_network(new QNetworkAccessManager, DeleteLater())
{
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The jar goes with the connection: the connection is released later than the client.
    m_network->setCookieJar(new OriginCookieJar);
    m_network->setProxyFactory(new SystemProxy);
}

JiraClient::~JiraClient() = default;

const QStringList &JiraClient::listFields()
{
    static const QStringList fields{u"summary"_qs,  u"status"_qs,  u"priority"_qs,  u"assignee"_qs,
                                    u"reporter"_qs, u"labels"_qs,  u"issuetype"_qs, u"project"_qs,
                                    u"created"_qs,  u"updated"_qs, u"duedate"_qs,   u"parent"_qs,
                                    u"subtasks"_qs};
    return fields;
}

QString JiraClient::siteName() const
{
    const QString host = m_credentials.site.host(QUrl::FullyEncoded);
    return host.isEmpty() ? m_credentials.site.toString() : host;
}

std::optional<QUrl> JiraClient::browseURL(QString key) const
{
    if (!isSafeSegment(key))
        return std::nullopt;
    QUrl url = m_credentials.site;
    url.setPath(u"/browse/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(key)), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString JiraClient::pathSegment(const QString &value)
{
    if (!isSafeSegment(value))
        throw JiraError::invalidResponse();
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool JiraClient::startsAsMarkup(const QByteArray &body)
{
    // A byte order mark, then the white space JSON allows before a value, however long: the first character
    // of what is left decides. The text ends with a NUL, which strspn stops at.
    const char *start = body.constData() + (body.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    const char *first = start + std::strspn(start, " \t\r\n");
    return first < body.constData() + body.size() && *first == '<';
}

QString JiraClient::errorMessage(const QByteArray &body)
{
    try {
        return JsonReader::readObject<JiraErrorDTO>(JsonReader::parse(body)).text();
    } catch (const JiraError &) {
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body.left(errorTextLimit));
    // A character cut at the limit is as unreadable as a body in another encoding.
    if (utf8.hasError())
        return {};
    // An HTML page (a proxy's or the server's own) says nothing a user can act on.
    if (startsAsMarkup(body))
        return {};
    return text;
}

bool JiraClient::isWebPage(const Exchange::Answer &answer)
{
    if (answer.body.isEmpty())
        return false;
    if (answer.mediaType == "text/html" || answer.mediaType == "application/xhtml+xml")
        return true;
    // JSON never starts with markup.
    return startsAsMarkup(answer.body);
}

QCoro::Task<QString> JiraClient::refusalMessage(QByteArray body)
{
    // Not a coroutine: the job is built outside any coroutine's frame.
    return WorkerThread::run(std::function([body = std::move(body)] { return errorMessage(body); }));
}

QCoro::Task<QByteArray> JiraClient::answerBody(Exchange::Answer answer)
{
    // The status decides before the size: a refusal that says all there is to say needs none of its body.
    if (answer.stopped && answer.status && JiraError::speaksForItself(*answer.status))
        throw JiraError::http(*answer.status, QString());
    if (answer.stopped)
        throw JiraError::tooLarge();
    if (!answer.status)
        throw JiraError::invalidResponse();
    if (!Exchange::isSuccess(*answer.status)) {
        const int status = *answer.status;
        const QString message = co_await refusalMessage(std::move(answer.body));
        throw JiraError::http(status, message);
    }
    if (isWebPage(answer))
        throw JiraError::webPage();
    co_return std::move(answer.body);
}

QCoro::Task<QByteArray> JiraClient::data(QByteArray method, QString path, Query query,
                                         std::optional<JSONValue> body, std::stop_token stop,
                                         std::optional<Exchange::Effect> effect) const
{
    QUrl url = m_credentials.site;
    url.setPath(url.path(QUrl::FullyEncoded) + u'/' + path, QUrl::StrictMode);
    if (!url.isValid())
        throw JiraError::invalidSite();
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(encodedQuery(query)), QUrl::StrictMode);
    if (!url.isValid())
        throw JiraError::invalidSite();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Authorization", m_credentials.authorizationHeader().toUtf8());
    request.setRawHeader("Accept", "application/json");
    QByteArray payload;
    if (body) {
        payload = body->toJsonText();
        request.setRawHeader("Content-Type", "application/json");
    }
    const Exchange::Effect sent =
        effect.value_or(method == "GET" ? Exchange::Effect::read : Exchange::Effect::change);
    Exchange::Answer answer =
        co_await Exchange::withSite(m_network, std::move(request), std::move(method), std::move(payload),
                                    {m_timeouts.idle, m_timeouts.request}, sent, std::move(stop));
    co_return co_await answerBody(std::move(answer));
}
