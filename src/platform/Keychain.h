#pragma once

#include "platform/Failure.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QThreadPool>

#include <variant>

// The site's token as a secret of the session's Secret Service, one item per site address: service
// "org.kestrelux.Kestrelux", account the site address, label "Kestrelux — " followed by the site address.
//
// The Secret Service may block while it asks the user to unlock the keyring, so every call runs on a worker
// thread of this object; the calls run one at a time, in the order they were made, so a removal asked
// before a save never removes the newer token. The token never goes anywhere but the Secret Service: no
// fallback file, no log.
class Keychain
{
public:
    static constexpr QStringView service = u"org.kestrelux.Kestrelux";
    // The collection that new items go into: the user's default keyring.
    static constexpr QStringView defaultCollection = u"default";

    struct Found
    {
        QString token;

        bool operator==(const Found &) const = default;
    };
    // The Secret Service refused or could not answer. It gives its message with the error, not per code,
    // so the message travels with the status; it may be empty.
    struct Failed
    {
        qint32 status = 0;
        QString message;

        bool operator==(const Failed &) const = default;
    };
    // No item, or one whose secret is not UTF-8 text.
    struct Missing
    {
        bool operator==(const Missing &) const = default;
    };
    using Lookup = std::variant<Found, Failed, Missing>;

    // A failed save or removal.
    class Failure final : public ::Failure
    {
    public:
        Failure(qint32 status, QString message);

        qint32 status() const { return m_status; }
        // The Secret Service's message, or "Erreur du trousseau (<status>)." when it gave none.
        QString localizedDescription() const override;

    private:
        qint32 m_status;
        QString m_message;
    };

    // collection: where save() puts a new item, as an alias ("default") or an object path of the service.
    explicit Keychain(QString collection = defaultCollection.toString());
    ~Keychain();
    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    // The attributes that identify the item of an account: the service and the account. The kind of item
    // (a token of this program) is recorded by the Secret Service as the item's schema.
    static QMap<QString, QString> baseQuery(const QString &account);

    // Unlocks the item if it is locked, which may ask the user; a keyring left locked is a failure.
    QCoro::Task<Lookup> read(QString account);
    // Replaces the item's secret in place: when this fails, the previous token stays. Throws Failure.
    QCoro::Task<> save(QString token, QString account);
    // Removes every item of the account. Throws Failure, also when an item stays locked.
    QCoro::Task<> remove(QString account);

private:
    QString m_collection;
    // One thread: calls run one at a time, first asked, first run.
    QThreadPool m_queue;
};

size_t qHash(const Keychain::Found &found, size_t seed = 0);
size_t qHash(const Keychain::Failed &failed, size_t seed = 0);
size_t qHash(const Keychain::Missing &missing, size_t seed = 0);
