// The password has to reach gnome-keyring encoded for the D-Bus session, which libsecret offers only in its
// unstable interface.
#define SECRET_API_SUBJECT_TO_CHANGE
#include "support/ThrowawayCollection.h"

#include <QUuid>

#include <libsecret/secret.h>

namespace {

constexpr auto keyringInterface = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
constexpr auto servicePath = "/org/freedesktop/secrets";
constexpr auto password = "throwaway";

// A connection of its own, kept apart from the one the code under test shares.
SecretService *openService(QString &error)
{
    // On success the caller owns the service and must unref it. The session is opened along with
    // it, because encodedPassword() encodes the password for that session.
    GError *raw = nullptr;
    SecretService *service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    if (!service) {
        error = QString::fromUtf8(raw->message);
        g_error_free(raw);
    }
    return service;
}

// The result is tied to the session of the service given, so it must be sent through that same
// service and not kept for a later one.
GVariant *encodedPassword(SecretService *service)
{
    // A length of -1 makes libsecret measure the null-terminated text itself.
    SecretValue *value = secret_value_new(password, -1, "text/plain");
    GVariant *encoded = secret_service_encode_dbus_secret(service, value);
    secret_value_unref(value);
    return encoded;
}

// Calls a method of gnome-keyring on the service's own connection; takes the arguments' floating reference.
bool call(SecretService *service, const char *path, const char *interface, const char *method,
          GVariant *arguments, QString &error, QString *objectPath = nullptr)
{
    GError *raw = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), "org.freedesktop.secrets", path, interface,
        method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw);
    if (!reply) {
        error = QString::fromUtf8(raw->message);
        g_error_free(raw);
        return false;
    }
    if (objectPath) {
        const gchar *text = nullptr;
        // "&o" lends a pointer into the reply instead of copying, so the text has to become a
        // QString before the reply is released below.
        g_variant_get(reply, "(&o)", &text);
        *objectPath = QString::fromUtf8(text);
    }
    g_variant_unref(reply);
    return true;
}

} // namespace

// Leaves m_path empty when either the service can't be opened or the call fails, with the reason
// in m_error; the destructor relies on that to know whether there is anything to delete.
ThrowawayCollection::ThrowawayCollection()
{
    SecretService *service = openService(m_error);
    if (!service)
        return;
    // A fresh UUID in the label keeps the collections of several tests or runs apart.
    const QByteArray label = "kestrelux-test-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string(label.constData()));
    // "a{sv}" takes the builder and finishes it, while "@" puts in the encoded secret as the
    // ready-made value it is.
    GVariant *arguments = g_variant_new("(a{sv}@(oayays))", &properties, encodedPassword(service));
    call(service, servicePath, keyringInterface, "CreateWithMasterPassword", arguments, m_error, &m_path);
    g_object_unref(service);
}

ThrowawayCollection::~ThrowawayCollection()
{
    if (m_path.isEmpty())
        return;
    // A destructor has nobody to report to, so the error stays local and is dropped.
    QString error;
    if (SecretService *service = openService(error)) {
        call(service, m_path.toUtf8().constData(), "org.freedesktop.Secret.Collection", "Delete", nullptr,
             error);
        g_object_unref(service);
    }
}

bool ThrowawayCollection::lock()
{
    SecretService *service = openService(m_error);
    if (!service)
        return false;
    // Kept in a variable because the array below only points into its bytes, which must last
    // through the call.
    const QByteArray path = m_path.toUtf8();
    const gchar *paths[] = {path.constData(), nullptr};
    GError *raw = nullptr;
    gchar **locked = nullptr;
    // The call returns how many paths were locked, and one was asked for. A count of 0 without a
    // GError gives false and leaves m_error as it was.
    const bool done = secret_service_lock_dbus_paths_sync(service, paths, nullptr, &locked, &raw) == 1;
    if (raw) {
        m_error = QString::fromUtf8(raw->message);
        g_error_free(raw);
    }
    g_strfreev(locked);
    g_object_unref(service);
    return done;
}

// Sends the password along with the path, so the keyring needs no prompt to open the collection.
// It is encoded anew for the session of the service just opened.
bool ThrowawayCollection::unlock()
{
    SecretService *service = openService(m_error);
    if (!service)
        return false;
    GVariant *arguments =
        g_variant_new("(o@(oayays))", m_path.toUtf8().constData(), encodedPassword(service));
    const bool done =
        call(service, servicePath, keyringInterface, "UnlockWithMasterPassword", arguments, m_error);
    g_object_unref(service);
    return done;
}
