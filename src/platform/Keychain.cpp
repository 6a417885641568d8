#include "platform/Keychain.h"

#include <QCoro/QCoroFuture>
#include <QHashFunctions>
#include <QPromise>
#include <QStringDecoder>

#include <libsecret/secret.h>

#include <dlfcn.h>

#include <memory>
#include <optional>

namespace {

// libsecret's functions, the library opened by the keychain's first call rather than with the program: it
// brings GIO and the libraries below it, whose loading would otherwise lengthen every start, those that never
// reach the keychain (the demo) included.
struct SecretLibrary
{
    decltype(&secret_service_get_sync) serviceGetSync = nullptr;
    decltype(&secret_service_search_sync) serviceSearchSync = nullptr;
    decltype(&secret_item_get_locked) itemGetLocked = nullptr;
    decltype(&secret_item_get_secret) itemGetSecret = nullptr;
    decltype(&secret_item_delete_sync) itemDeleteSync = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;
    decltype(&secret_password_storev_binary_sync) passwordStorevBinarySync = nullptr;
    decltype(&secret_error_get_quark) errorQuark = nullptr;
    // GObject's, loaded with libsecret.
    decltype(&g_object_unref) objectUnref = nullptr;
};

template<typename Function>
bool resolveSecretFunction(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// The library, opened once by whichever call needs it first; none when it cannot be opened.
const SecretLibrary *secretLibrary()
{
    static const std::optional<SecretLibrary> library = []() -> std::optional<SecretLibrary> {
        // Never closed: the types it registers with GObject outlive any one call.
        void *handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        SecretLibrary opened;
        const bool complete =
            resolveSecretFunction(handle, "secret_service_get_sync", opened.serviceGetSync) &&
            resolveSecretFunction(handle, "secret_service_search_sync", opened.serviceSearchSync) &&
            resolveSecretFunction(handle, "secret_item_get_locked", opened.itemGetLocked) &&
            resolveSecretFunction(handle, "secret_item_get_secret", opened.itemGetSecret) &&
            resolveSecretFunction(handle, "secret_item_delete_sync", opened.itemDeleteSync) &&
            resolveSecretFunction(handle, "secret_value_new", opened.valueNew) &&
            resolveSecretFunction(handle, "secret_value_get", opened.valueGet) &&
            resolveSecretFunction(handle, "secret_value_unref", opened.valueUnref) &&
            resolveSecretFunction(handle, "secret_password_storev_binary_sync",
                                  opened.passwordStorevBinarySync) &&
            resolveSecretFunction(handle, "secret_error_get_quark", opened.errorQuark) &&
            resolveSecretFunction(handle, "g_object_unref", opened.objectUnref);
        if (!complete)
            return std::nullopt;
        return opened;
    }();
    return library ? &*library : nullptr;
}

// The objects below exist only once the library is open.
struct GObjectUnref
{
    void operator()(gpointer object) const { secretLibrary()->objectUnref(object); }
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
    void operator()(SecretValue *value) const { secretLibrary()->valueUnref(value); }
};
struct ItemListFree
{
    void operator()(GList *items) const { g_list_free_full(items, secretLibrary()->objectUnref); }
};

using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemsPtr = std::unique_ptr<GList, ItemListFree>;

const auto lockedMessage = QStringLiteral("Le trousseau est verrouillé");
const auto unavailableMessage =
    QStringLiteral("Le trousseau est indisponible : la bibliothèque libsecret est introuvable.");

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

Keychain::Failed failedFrom(const SecretLibrary &library, GError *raw)
{
    const ErrorPtr error(raw);
    if (!error)
        return {SECRET_ERROR_PROTOCOL, QString()};
    // A keyring the user left locked is the common case; say it in the user's language.
    if (error->domain == library.errorQuark() && error->code == SECRET_ERROR_IS_LOCKED)
        return {error->code, lockedMessage};
    return {error->code, QString::fromUtf8(error->message)};
}

Keychain::Failed lockedFailure()
{
    return {SECRET_ERROR_IS_LOCKED, lockedMessage};
}

Keychain::Failed unavailableFailure()
{
    return {SECRET_ERROR_PROTOCOL, unavailableMessage};
}

// The items of the account; unlocking locked ones may show the keyring's own prompt.
std::variant<ItemsPtr, Keychain::Failed> search(const SecretLibrary &library, const QString &account,
                                                SecretSearchFlags flags)
{
    GError *error = nullptr;
    const ServicePtr service(library.serviceGetSync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        return failedFrom(library, error);
    const AttributesPtr attributes = attributesOf(account);
    ItemsPtr items(library.serviceSearchSync(service.get(), &tokenSchema(), attributes.get(),
                                             SecretSearchFlags(flags | SECRET_SEARCH_UNLOCK), nullptr,
                                             &error));
    if (error)
        return failedFrom(library, error);
    return items;
}

Keychain::Lookup readItem(const QString &account)
{
    const SecretLibrary *library = secretLibrary();
    if (!library)
        return unavailableFailure();
    auto found = search(*library, account, SECRET_SEARCH_LOAD_SECRETS);
    if (auto *failed = std::get_if<Keychain::Failed>(&found))
        return *failed;
    const ItemsPtr items = std::move(std::get<ItemsPtr>(found));
    if (!items)
        return Keychain::Missing{};
    // Without SECRET_SEARCH_ALL the search gives one item, an unlocked one when there is one.
    auto *item = static_cast<SecretItem *>(items->data);
    if (library->itemGetLocked(item))
        return lockedFailure();
    const ValuePtr value(library->itemGetSecret(item));
    if (!value)
        return Keychain::Missing{};
    gsize length = 0;
    const gchar *bytes = library->valueGet(value.get(), &length);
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
    const SecretLibrary *library = secretLibrary();
    if (!library)
        return unavailableFailure();
    const AttributesPtr attributes = attributesOf(account);
    const QByteArray bytes = token.toUtf8();
    const ValuePtr value(library->valueNew(bytes.constData(), bytes.size(), "text/plain"));
    const QByteArray label = (u"Kestrelux — "_qs + account).toUtf8();
    GError *error = nullptr;
    // The service replaces an item with the same attributes in the collection in one step, so there is
    // never a moment without a token, and a refused save leaves the previous one.
    if (!library->passwordStorevBinarySync(&tokenSchema(), attributes.get(), collection.toUtf8().constData(),
                                           label.constData(), value.get(), nullptr, &error))
        return failedFrom(*library, error);
    return std::nullopt;
}

std::optional<Keychain::Failed> removeItems(const QString &account)
{
    const SecretLibrary *library = secretLibrary();
    if (!library)
        return unavailableFailure();
    auto found = search(*library, account, SECRET_SEARCH_ALL);
    if (auto *failed = std::get_if<Keychain::Failed>(&found))
        return *failed;
    const ItemsPtr items = std::move(std::get<ItemsPtr>(found));
    bool lockedLeft = false;
    for (GList *node = items.get(); node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        if (library->itemGetLocked(item)) {
            lockedLeft = true;
            continue;
        }
        GError *error = nullptr;
        if (!library->itemDeleteSync(item, nullptr, &error))
            return failedFrom(*library, error);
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
