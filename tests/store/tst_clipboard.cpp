#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QtTest>

namespace {

// A store whose backend the test sets, as a session would.
class SessionStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::setService;
};

using Key = std::optional<QString>;
using KeyList = std::optional<QStringList>;

Issue issueWith(const QString &key, const QString &summary)
{
    Issue issue;
    issue.id = QStringLiteral("1") + key;
    issue.key = key;
    issue.summary = summary;
    issue.projectKey = key.section(u'-', 0, 0);
    return issue;
}

QStringList messages(const AppStore &store)
{
    QStringList texts;
    for (const Toast &toast : store.toasts())
        texts.append(toast.message);
    return texts;
}

} // namespace

class ClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyKeys_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<Key>("focused");
        QTest::addColumn<KeyList>("given");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("toast");
        QTest::newRow("three checked keys sorted by code point")
            << QStringList{"WEB-9", "WEB-10", "MOB-2"} << Key() << KeyList() << "MOB-2, WEB-10, WEB-9"
            << "Clés copié";
        QTest::newRow("one key") << QStringList() << Key("WEB-9") << KeyList() << "WEB-9"
                                 << "Clé WEB-9 copié";
        QTest::newRow("given keys win over the targets")
            << QStringList{"MOB-2"} << Key() << KeyList(QStringList{"API-3", "API-12"}) << "API-12, API-3"
            << "Clés copié";
        QTest::newRow("upper case before lower case")
            << QStringList{"web-1", "WEB-1"} << Key() << KeyList() << "WEB-1, web-1"
            << "Clés copié";
    }
    void copyKeys()
    {
        QFETCH(QStringList, checked);
        QFETCH(Key, focused);
        QFETCH(KeyList, given);
        QFETCH(QString, copied);
        QFETCH(QString, toast);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setChecked(std::set<QString>(checked.begin(), checked.end()));
        if (focused)
            store->setIssues({issueWith(*focused, u"Ticket"_qs)});
        store->setFocusedKey(focused);
        store->copyKeys(given);
        QCOMPARE(harness.copied, QStringList{copied});
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts().first().message, toast);
        QCOMPARE(store->toasts().first().symbol, QString("doc.on.doc.fill"));
        QCOMPARE(store->toasts().first().isError, false);
    }

    void copiesWithoutAKeyDoNothing_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<std::function<void(AppStore &)>>("copy");
        using Copy = std::function<void(AppStore &)>;
        QTest::newRow("keys without a target") << QStringList() << Copy([](AppStore &s) { s.copyKeys(); });
        QTest::newRow("an empty list of keys, targets present")
            << QStringList{"WEB-1"} << Copy([](AppStore &s) { s.copyKeys(QStringList()); });
        QTest::newRow("branch without a target")
            << QStringList() << Copy([](AppStore &s) { s.copyBranch(); });
        QTest::newRow("branch of a key the store does not hold")
            << QStringList() << Copy([](AppStore &s) { s.copyBranch(QString("WEB-404")); });
        QTest::newRow("link without a target") << QStringList() << Copy([](AppStore &s) { s.copyLink(); });
        QTest::newRow("link without a backend")
            << QStringList() << Copy([](AppStore &s) { s.copyLink(QString("WEB-1")); });
    }
    void copiesWithoutAKeyDoNothing()
    {
        QFETCH(QStringList, checked);
        QFETCH(std::function<void(AppStore &)>, copy);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setChecked(std::set<QString>(checked.begin(), checked.end()));
        store->setIssues({issueWith("WEB-1", "Corriger la connexion")});
        copy(*store);
        QVERIFY(harness.copied.isEmpty());
        QVERIFY(store->toasts().isEmpty());
    }

    void copyBranch_data()
    {
        QTest::addColumn<Key>("given");
        QTest::addColumn<QString>("copied");
        QTest::newRow("given key") << Key("WEB-7") << "feature/WEB-7-ecran-de-connexion-bloque";
        QTest::newRow("first action target") << Key() << "feature/MOB-2-crash-au-demarrage";
        QTest::newRow("issue known only among my open issues") << Key("API-5") << "feature/API-5";
    }
    void copyBranch()
    {
        QFETCH(Key, given);
        QFETCH(QString, copied);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setIssues(
            {issueWith("WEB-7", "Écran de connexion bloqué"), issueWith("MOB-2", "Crash au démarrage")});
        store->setMyOpenIssues({issueWith("API-5", "!!!")});
        store->setChecked({"WEB-7", "MOB-2"});
        store->copyBranch(given);
        QCOMPARE(harness.copied, QStringList{copied});
        QCOMPARE(messages(*store), QStringList{"Nom de branche copié"});
    }

    void copyLink()
    {
        StoreHarness harness;
        SessionStore store(harness.environment());
        store.setService(harness.backend);
        harness.backend->setBrowseURL("WEB-1", QUrl("https://exemple.atlassian.net/browse/WEB-1"));
        store.setIssues({issueWith("WEB-1", "Connexion")});
        store.setFocusedKey(QString("WEB-1"));

        store.copyLink();
        store.copyLink(QString("WEB-2"));
        QCOMPARE(harness.copied, QStringList{"https://exemple.atlassian.net/browse/WEB-1"});
        QCOMPARE(messages(store), QStringList{"Lien copié"});
    }

    void openInBrowserOpensOnlyWebPages_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl("https://exemple.atlassian.net/browse/WEB-1") << true;
        QTest::newRow("http on this machine") << QUrl("http://127.0.0.1:8080/browse/WEB-1") << true;
        QTest::newRow("a local file") << QUrl("file:///usr/bin/xterm") << false;
        QTest::newRow("a script address") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("another protocol") << QUrl("smb://serveur/partage") << false;
    }
    void openInBrowserOpensOnlyWebPages()
    {
        QFETCH(QUrl, address);
        QFETCH(bool, opened);
        StoreHarness harness;
        SessionStore store(harness.environment());
        store.setService(harness.backend);
        harness.backend->setBrowseURL("WEB-1", address);
        store.setInspectorKey(QString("WEB-1"));
        store.openInBrowser();
        QCOMPARE(harness.opened, opened ? QList<QUrl>{address} : QList<QUrl>());
        QVERIFY(store.toasts().isEmpty());
        QVERIFY(harness.copied.isEmpty());
    }

    void openInBrowserWithoutBackendOrAddressDoesNothing()
    {
        StoreHarness harness;
        SessionStore store(harness.environment());
        store.openInBrowser(QString("WEB-1"));
        store.setService(harness.backend);
        store.openInBrowser(QString("WEB-1"));
        store.openInBrowser();
        QVERIFY(harness.opened.isEmpty());
    }

    void cyclingAppearanceThreeTimesComesBack()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->cycleAppearance();
        QCOMPARE(store->appearance(), AppearanceMode::light);
        QCOMPARE(harness.defaults().string("appearance"), QString("light"));
        store->cycleAppearance();
        store->cycleAppearance();
        QCOMPARE(store->appearance(), AppearanceMode::system);
        QCOMPARE(harness.defaults().string("appearance"), QString("system"));
        QCOMPARE(
            harness.appliedAppearances,
            (QList<AppearanceMode>{AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system}));
        QCOMPARE(messages(*store),
                 (QStringList{"Apparence : Clair", "Apparence : Sombre", "Apparence : Système"}));
        QStringList symbols;
        for (const Toast &toast : store->toasts()) {
            symbols.append(toast.symbol);
            QVERIFY(!toast.isError);
        }
        QCOMPARE(symbols, (QStringList{"sun.max.fill", "moon.fill", "circle.lefthalf.filled"}));
    }
};

QTEST_GUILESS_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
