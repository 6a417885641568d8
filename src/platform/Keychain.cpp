#include "platform/Keychain.h"

#include <QCoro/QCoroFuture>
#include <QHashFunctions>
#include <QPromise>
#include <QStringDecoder>

#include <libsecret/secret.h>

#include <memory>
#include <optional>

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
struct GHashTableUnref
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
struct ItemListFree
{
    void operator()(GList *items) const { g_list_free_full(items, g_object_unref); }
};

using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemsPtr = std::unique_ptr<GList, ItemListFree>;

const auto lockedMessage = QStringLiteral("Le trousseau est verrouillé");

// The kind of item, recorded by the Secret Service as the "xdg:schema" attribute of each item.
const SecretSchema &tokenSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.kestrelux.Kestrelux";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return schema;
}

AttributesPtr attributesOf(const QString &account)
{
    AttributesPtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    const QMap<QString, QString> query = Keychain::baseQuery(account);
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        g_hash_table_insert(attributes.get(), g_strdup(it.key().toUtf8().constData()),
                            g_strdup(it.value().toUtf8().constData()));
    return attributes;
}

Keychain::Failed failedFrom(GError *raw)
{
    const ErrorPtr error(raw);
    if (!error)
        return {SECRET_ERROR_PROTOCOL, QString()};
    // A keyring the user left locked is the common case; say it in the user's language.
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return {error->code, lockedMessage};
    return {error->code, QString::fromUtf8(error->message)};
}

Keychain::Failed lockedFailure()
{
    return {SECRET_ERROR_IS_LOCKED, lockedMessage};
}

// The items of the account; unlocking locked ones may show the keyring's own prompt.
std::variant<ItemsPtr, Keychain::Failed> search(const QString &account, SecretSearchFlags flags)
{
    GError *error = nullptr;
    const ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        return failedFrom(error);
    const AttributesPtr attributes = attributesOf(account);
    ItemsPtr items(secret_service_search_sync(service.get(), &tokenSchema(), attributes.get(),
                                              SecretSearchFlags(flags | SECRET_SEARCH_UNLOCK), nullptr,
                                              &error));
    if (error)
        return failedFrom(error);
    return items;
}

Keychain::Lookup readItem(const QString &account)
{
    auto found = search(account, SECRET_SEARCH_LOAD_SECRETS);
    if (auto *failed = std::get_if<Keychain::Failed>(&found))
        return *failed;
    const ItemsPtr items = std::move(std::get<ItemsPtr>(found));
    if (!items)
        return Keychain::Missing{};
    // Without SECRET_SEARCH_ALL the search gives one item, an unlocked one when there is one.
    SecretItem *item = SECRET_ITEM(items->data);
    if (secret_item_get_locked(item))
        return lockedFailure();
    const ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return Keychain::Missing{};
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    // Strict: a secret that is not valid UTF-8 is not a token of ours, and a byte-order mark is kept.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString token = decoder.decode(QByteArrayView(bytes, qsizetype(length)));
    if (decoder.hasError())
        return Keychain::Missing{};
    return Keychain::Found{token};
}

std::optional<Keychain::Failed> storeItem(const QString &collection, const QString &token,
                                          const QString &account)
{
    const AttributesPtr attributes = attributesOf(account);
    const QByteArray bytes = token.toUtf8();
    const ValuePtr value(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    const QByteArray label = (u"Kestrelux — "_qs + account).toUtf8();
    GError *error = nullptr;
    // The service replaces an item with the same attributes in the collection in one step, so there is
    // never a moment without a token, and a refused save leaves the previous one.
    if (!secret_password_storev_binary_sync(&tokenSchema(), attributes.get(), collection.toUtf8().constData(),
                                            label.constData(), value.get(), nullptr, &error))
        return failedFrom(error);
    return std::nullopt;
}

std::optional<Keychain::Failed> removeItems(const QString &account)
{
    auto found = search(account, SECRET_SEARCH_ALL);
    if (auto *failed = std::get_if<Keychain::Failed>(&found))
        return *failed;
    const ItemsPtr items = std::move(std::get<ItemsPtr>(found));
    bool lockedLeft = false;
    for (GList *node = items.get(); node; node = node->next) {
        SecretItem *item = SECRET_ITEM(node->data);
        if (secret_item_get_locked(item)) {
            lockedLeft = true;
            continue;
        }
        GError *error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error))
            return failedFrom(error);
    }
    if (lockedLeft)
        return lockedFailure();
    return std::nullopt;
}

template<typename Result, typename Work>
QFuture<Result> enqueue(QThreadPool &queue, Work work)
{
    // Shared because the pool copies the job; whichever copy runs fulfils the one promise.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    queue.start([promise, work]() {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

Keychain::Failure::Failure(qint32 status, QString message)
    : m_status(status)
    , m_message(std::move(message))
{
}

QString Keychain::Failure::localizedDescription() const
{
    if (!m_message.isEmpty())
        return m_message;
    return u"Erreur du trousseau ("_qs + QString::number(m_status) + u")."_qs;
}

Keychain::Keychain(QString collection)
    : m_collection(std::move(collection))
{
    m_queue.setMaxThreadCount(1);
}

// The pool's destructor waits for the calls already asked, so none is lost when the keychain goes away.
Keychain::~Keychain() = default;

QMap<QString, QString> Keychain::baseQuery(const QString &account)
{
    return {{u"service"_qs, service.toString()}, {u"account"_qs, account}};
}

QCoro::Task<Keychain::Lookup> Keychain::read(QString account)
{
    auto work = [account] { return readItem(account); };
    QFuture<Lookup> lookup = enqueue<Lookup>(m_queue, work);
    co_return co_await lookup;
}

QCoro::Task<> Keychain::save(QString token, QString account)
{
    auto work = [collection = m_collection, token, account] { return storeItem(collection, token, account); };
    QFuture<std::optional<Failed>> saved = enqueue<std::optional<Failed>>(m_queue, work);
    const std::optional<Failed> failed = co_await saved;
    if (failed)
        throw Failure(failed->status, failed->message);
}

QCoro::Task<> Keychain::remove(QString account)
{
    auto work = [account] { return removeItems(account); };
    QFuture<std::optional<Failed>> removed = enqueue<std::optional<Failed>>(m_queue, work);
    const std::optional<Failed> failed = co_await removed;
    if (failed)
        throw Failure(failed->status, failed->message);
}

size_t qHash(const Keychain::Found &found, size_t seed)
{
    return qHash(found.token, seed);
}

size_t qHash(const Keychain::Failed &failed, size_t seed)
{
    return qHashMulti(seed, failed.status, failed.message);
}

size_t qHash(const Keychain::Missing &, size_t seed)
{
    return seed;
}
