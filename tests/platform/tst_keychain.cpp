/*
 * Tests Keychain against the session's Secret Service, so a running service is required. Tokens
 * are saved, read and removed through the class, while the secret-tool program looks at the stored
 * items or plants foreign ones from outside. Calls return QCoro tasks: readBack() waits for a
 * lookup, and failureOf() turns a write's outcome into an optional failure. Items outlive a single
 * test, so tests and data rows use separate account addresses. The locked case works in a
 * throwaway collection to leave the default one open.
 */
#include "platform/Keychain.h"
#include "support/Settled.h"
#include "support/ThrowawayCollection.h"

#include <QProcess>
#include <QtTest>

#include <libsecret/secret.h>

namespace {

// Serves as the "service" attribute and also as the schema name in storeRawSecret().
const QString serviceName = u"org.kestrelux.Kestrelux"_qs;

struct StoredItem
{
    QString label;
    QString secret;
};

// What the session's Secret Service holds for an account, as its own command-line tool shows it.
QList<StoredItem> storedItems(const QString &account)
{
    QProcess tool;
    // The tool writes in the locale's character set; an uninstalled French locale would turn the dash into
    // "?".
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    tool.setProcessEnvironment(environment);
    // With --all the tool lists every match instead of one, which is what lets a test notice
    // duplicates.
    tool.start(u"secret-tool"_qs,
               {u"search"_qs, u"--all"_qs, u"service"_qs, serviceName, u"account"_qs, account});
    tool.waitForFinished();
    QList<StoredItem> items;
    // A line starting with "[" opens a new item, and later lines fill in the last one opened. The
    // offsets 8 and 9 are the lengths of "label = " and "secret = ", so "secret = second" gives
    // "second". Only the first line of a secret is kept.
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u'['))
            items.append(StoredItem{});
        else if (line.startsWith(u"label = ") && !items.isEmpty())
            items.last().label = line.mid(8);
        else if (line.startsWith(u"secret = ") && !items.isEmpty())
            items.last().secret = line.mid(9);
    }
    return items;
}

// Writes an item with the attributes of ours but whatever secret bytes, as another program could.
bool storeRawSecret(const QString &account, const QByteArray &secret)
{
    QProcess tool;
    // libsecret records an item's schema name under "xdg:schema". It is given here so that a
    // lookup by schema also finds this item.
    tool.start(u"secret-tool"_qs, {u"store"_qs, u"--label=raw"_qs, u"xdg:schema"_qs, serviceName,
                                   u"service"_qs, serviceName, u"account"_qs, account});
    tool.write(secret);
    // The tool reads the secret up to the end of its input, so it would wait forever if the
    // channel stayed open.
    tool.closeWriteChannel();
    return tool.waitForFinished() && tool.exitCode() == 0;
}

Keychain::Lookup readBack(Keychain &keychain, const QString &account)
{
    return QCoro::waitFor(keychain.read(account));
}

// Empty means the call succeeded. The task is moved in and used up, so each call can be checked
// once.
std::optional<Keychain::Failure> failureOf(QCoro::Task<> task)
{
    const Settled<void> outcome = settle(std::move(task));
    const std::optional<Keychain::Failure> failure = outcome.failure<Keychain::Failure>();
    // Any other failure is a fault the test must show, not a success.
    if (outcome.error && !failure)
        std::rethrow_exception(outcome.error);
    return failure;
}

} // namespace

// Lets an expected lookup be a column of test data.
Q_DECLARE_METATYPE(Keychain::Lookup)

class KeychainTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseQuery_namesServiceAndAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("cloud site") << u"https://acme.atlassian.net"_qs;
        QTest::newRow("site with port") << u"http://127.0.0.1:8080"_qs;
    }
    void baseQuery_namesServiceAndAccount()
    {
        QFETCH(QString, account);
        // The comparison covers the whole map, so an extra attribute would fail as well as a
        // missing one.
        const QMap<QString, QString> expected{{u"service"_qs, serviceName}, {u"account"_qs, account}};
        QCOMPARE(Keychain::baseQuery(account), expected);
    }

    // Every row has its own account, so a token left by one row cannot satisfy another.
    void saveThenRead_givesTheTokenUnchanged_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << u"https://save-plain.example"_qs << u"ATATT3xFfGF0abc"_qs;
        QTest::newRow("beyond ASCII") << u"https://save-unicode.example"_qs << u"jeton-é€😀"_qs;
        QTest::newRow("blanks kept") << u"https://save-blanks.example"_qs << u"  tok \n"_qs;
        // An empty token is still a stored one: the lookup must be Found with an empty text, not
        // Missing.
        QTest::newRow("empty") << u"https://save-empty.example"_qs << QString();
    }
    void saveThenRead_givesTheTokenUnchanged()
    {
        QFETCH(QString, account);
        QFETCH(QString, token);
        Keychain keychain;
        QVERIFY(!failureOf(keychain.save(token, account)));
        // A Lookup holds Found, Missing or Failed, so this compares the kind of result along with
        // the token.
        QCOMPARE(readBack(keychain, account), Keychain::Lookup(Keychain::Found{token}));
    }

    void read_unknownAccount_isMissing()
    {
        Keychain keychain;
        QCOMPARE(readBack(keychain, u"https://never-saved.example"_qs),
                 Keychain::Lookup(Keychain::Missing{}));
    }

    void saveTwice_leavesOneLabelledItemWithTheSecondToken()
    {
        const QString account = u"https://twice.example:8443"_qs;
        Keychain keychain;
        QVERIFY(!failureOf(keychain.save(u"first"_qs, account)));
        QVERIFY(!failureOf(keychain.save(u"second"_qs, account)));

        // Looks past Keychain at the service itself. A read through the class would return one
        // token even if two items were stored.
        const QList<StoredItem> items = storedItems(account);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().label, u"Kestrelux — https://twice.example:8443"_qs);
        QCOMPARE(items.first().secret, u"second"_qs);
        QCOMPARE(readBack(keychain, account), Keychain::Lookup(Keychain::Found{u"second"_qs}));
    }

    void save_otherSite_leavesTheFirstOne()
    {
        Keychain keychain;
        QVERIFY(!failureOf(keychain.save(u"token-a"_qs, u"https://site-a.example"_qs)));
        QVERIFY(!failureOf(keychain.save(u"token-b"_qs, u"https://site-b.example"_qs)));
        QCOMPARE(readBack(keychain, u"https://site-a.example"_qs),
                 Keychain::Lookup(Keychain::Found{u"token-a"_qs}));
        QCOMPARE(readBack(keychain, u"https://site-b.example"_qs),
                 Keychain::Lookup(Keychain::Found{u"token-b"_qs}));
    }

    void remove_deletesTheItem_andAgainIsNoFailure()
    {
        const QString account = u"https://removed.example"_qs;
        Keychain keychain;
        QVERIFY(!failureOf(keychain.save(u"gone soon"_qs, account)));
        // Shows that the item existed, so the count of 0 after the removal means something.
        QCOMPARE(storedItems(account).size(), 1);

        QVERIFY(!failureOf(keychain.remove(account)));
        QCOMPARE(storedItems(account).size(), 0);
        QCOMPARE(readBack(keychain, account), Keychain::Lookup(Keychain::Missing{}));
        // Nothing is left to delete here, and that must count as success.
        QVERIFY(!failureOf(keychain.remove(account)));
    }

    // Every call is started before any is awaited, as a sign-out and a sign-in following each other do.
    void calls_runInTheOrderAsked_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<Keychain::Lookup>("expected");
        QTest::newRow("removal asked before a save keeps the new token")
            << u"https://order-1.example"_qs << QStringList{u"save old"_qs, u"remove"_qs, u"save new"_qs}
            << Keychain::Lookup(Keychain::Found{u"new"_qs});
        QTest::newRow("removal asked last removes")
            << u"https://order-2.example"_qs << QStringList{u"save old"_qs, u"save new"_qs, u"remove"_qs}
            << Keychain::Lookup(Keychain::Missing{});
        // The read is started before the second save, so it must give "old" even though "new" is
        // stored by the time it is awaited.
        QTest::newRow("read asked between two saves sees the first")
            << u"https://order-3.example"_qs << QStringList{u"save old"_qs, u"read"_qs, u"save new"_qs}
            << Keychain::Lookup(Keychain::Found{u"old"_qs});
    }
    void calls_runInTheOrderAsked()
    {
        QFETCH(QString, account);
        QFETCH(QStringList, calls);
        QFETCH(Keychain::Lookup, expected);
        Keychain keychain;
        // The tasks are kept so that each can be awaited later. A QCoro task starts running when
        // it is called, so the order of this loop is the order asked.
        std::vector<QCoro::Task<>> writes;
        std::optional<QCoro::Task<Keychain::Lookup>> read;
        // Anything other than "remove" or "read" is a save, and the token follows the five
        // characters of "save ", so "save old" stores "old".
        for (const QString &call : calls) {
            if (call == u"remove")
                writes.push_back(keychain.remove(account));
            else if (call == u"read")
                read = keychain.read(account);
            else
                writes.push_back(keychain.save(call.mid(5), account));
        }
        // The writes are awaited first even when a read was started between them. That read keeps
        // its place in the order, whatever the order of waiting.
        for (QCoro::Task<> &write : writes)
            QVERIFY(!failureOf(std::move(write)));
        // Rows without a read of their own look at what is left once all the writes are done.
        const Keychain::Lookup seen = read ? QCoro::waitFor(std::move(*read)) : readBack(keychain, account);
        QCOMPARE(seen, expected);
    }

    void read_secretWrittenByAnotherProgram_needsUtf8_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<Keychain::Lookup>("expected");
        QTest::newRow("UTF-8 text") << u"https://raw-text.example"_qs << QByteArray("t\xc3\xa9l") // "tél"
                                    << Keychain::Lookup(Keychain::Found{u"tél"_qs});
        // The byte 0xff never occurs in UTF-8. The literal is split because "\xffb" would be read
        // as one longer hexadecimal escape.
        QTest::newRow("invalid byte") << u"https://raw-invalid.example"_qs
                                      << QByteArray("a\xff"
                                                    "b")
                                      << Keychain::Lookup(Keychain::Missing{});
        // 0xe2 opens a three-byte character and only two bytes are there, so the text ends in the
        // middle of it. The whole secret is refused, including the valid "ab".
        QTest::newRow("cut multi-byte character") << u"https://raw-cut.example"_qs << QByteArray("ab\xe2\x82")
                                                  << Keychain::Lookup(Keychain::Missing{});
    }
    void read_secretWrittenByAnotherProgram_needsUtf8()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, secret);
        QFETCH(Keychain::Lookup, expected);
        // Keychain takes text, so these bytes have to be planted from outside.
        QVERIFY(storeRawSecret(account, secret));
        Keychain keychain;
        QCOMPARE(readBack(keychain, account), expected);
    }

    void lockedKeyring_refusesEveryCall_andKeepsTheToken()
    {
        // A collection of its own can be locked without shutting the other tests out of theirs.
        ThrowawayCollection collection;
        QVERIFY2(!collection.path().isEmpty(), qPrintable(collection.error()));
        const QString account = u"https://locked.example"_qs;
        Keychain keychain(collection.path());
        // The token is saved while the collection is still open, so there is something to refuse
        // and later to find again.
        QVERIFY(!failureOf(keychain.save(u"kept"_qs, account)));
        QVERIFY2(collection.lock(), qPrintable(collection.error()));

        // A locked keyring is reported as Failed, so the caller can tell it from a token that was
        // never saved.
        const Keychain::Failed locked{SECRET_ERROR_IS_LOCKED, u"Le trousseau est verrouillé"_qs};
        QCOMPARE(readBack(keychain, account), Keychain::Lookup(locked));

        const std::optional<Keychain::Failure> saveFailure =
            failureOf(keychain.save(u"replacement"_qs, account));
        QVERIFY(saveFailure);
        QCOMPARE(saveFailure->status(), SECRET_ERROR_IS_LOCKED);
        QCOMPARE(saveFailure->localizedDescription(), u"Le trousseau est verrouillé"_qs);

        const std::optional<Keychain::Failure> removeFailure = failureOf(keychain.remove(account));
        QVERIFY(removeFailure);
        QCOMPARE(removeFailure->status(), SECRET_ERROR_IS_LOCKED);

        // Reading "kept" after unlocking shows that neither the refused save nor the refused
        // removal took effect later.
        QVERIFY2(collection.unlock(), qPrintable(collection.error()));
        QCOMPARE(readBack(keychain, account), Keychain::Lookup(Keychain::Found{u"kept"_qs}));
    }

    // The description is the given message unchanged. Without one it is built from the code, so 2
    // gives "Erreur du trousseau (2)." and a negative code keeps its sign.
    void failureDescription_isTheMessageElseTheCode_data()
    {
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message given") << 3 << u"No such secret item"_qs << u"No such secret item"_qs;
        QTest::newRow("no message") << 2 << QString() << u"Erreur du trousseau (2)."_qs;
        QTest::newRow("negative status") << -25293 << QString() << u"Erreur du trousseau (-25293)."_qs;
    }
    void failureDescription_isTheMessageElseTheCode()
    {
        QFETCH(qint32, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const Keychain::Failure failure(status, message);
        QCOMPARE(failure.status(), status);
        QCOMPARE(failure.localizedDescription(), expected);
    }
};

// Awaiting the tasks needs an event loop but no display.
QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
