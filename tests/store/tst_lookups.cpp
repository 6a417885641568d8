/*
 * Checks which record the store returns when several of its caches hold the same key. The issue
 * test fills the detail, list and my-open-issues caches and looks up one key per row; the project
 * test does the same with the project list and the loaded details. Each row gets a fresh harness
 * and store, so nothing carries over between lookups.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QtTest>

namespace {

Issue issueWith(const QString &key, const QString &summary)
{
    Issue issue;
    // Prefixing the key keeps id and key different, so "WEB-1" has the id "1WEB-1" and a lookup by
    // id would not find it.
    issue.id = QStringLiteral("1") + key;
    issue.key = key;
    issue.summary = summary;
    return issue;
}

Project projectWith(const QString &key, const QString &name)
{
    Project project;
    project.id = QStringLiteral("10") + key;
    project.key = key;
    project.name = name;
    return project;
}

} // namespace

class LookupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void issueTakesTheMostCompleteCopy_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("summary");
        QTest::newRow("the detail over a newer list copy") << "WEB-1" << std::optional<QString>("détail");
        QTest::newRow("the list over my open issues") << "WEB-2" << std::optional<QString>("liste");
        QTest::newRow("the first of two list copies") << "WEB-3" << std::optional<QString>("liste, premier");
        QTest::newRow("only among my open issues") << "API-9" << std::optional<QString>("mes tickets");
        // The lower-case key expects no value although "WEB-1" sits in two caches.
        QTest::newRow("keys compare exactly") << "web-1" << std::optional<QString>();
        QTest::newRow("unknown") << "WEB-404" << std::optional<QString>();
    }
    void issueTakesTheMostCompleteCopy()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, summary);
        StoreHarness harness;
        const auto store = harness.makeStore();
        Issue detail = issueWith("WEB-1", "détail");
        detail.hasDetails = true;
        // WEB-1 is in the details and the list, WEB-2 in the list and the open issues, WEB-3 twice
        // in the list. The differing summaries reveal which copy was chosen.
        store->setDetails({{"WEB-1", detail}});
        store->setIssues({issueWith("WEB-1", "liste, plus récente"), issueWith("WEB-2", "liste"),
                          issueWith("WEB-3", "liste, premier"), issueWith("WEB-3", "liste, second")});
        store->setMyOpenIssues({issueWith("WEB-2", "mes tickets"), issueWith("API-9", "mes tickets")});
        const std::optional<Issue> found = store->issue(key);
        // Comparing presence first protects the dereference of summary below: QCOMPARE returns
        // from the test on a mismatch.
        QCOMPARE(found.has_value(), summary.has_value());
        if (found)
            QCOMPARE(found->summary, *summary);
    }

    void projectTakesTheFullestRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("the loaded record over the list")
            << "WEB" << std::optional<QString>("Site web (détail)");
        QTest::newRow("the site's list") << "MOB" << std::optional<QString>("Mobile");
        QTest::newRow("unknown") << "OPS" << std::optional<QString>();
    }
    void projectTakesTheFullestRecord()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, name);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setProjects({projectWith("WEB", "Site web"), projectWith("MOB", "Mobile")});
        // WEB now has two names and MOB only its list name, so MOB shows the fallback to the list.
        store->setProjectDetails({{"WEB", projectWith("WEB", "Site web (détail)")}});
        const std::optional<Project> found = store->project(key);
        QCOMPARE(found.has_value(), name.has_value());
        if (found)
            QCOMPARE(found->name, *name);
    }
};

QTEST_GUILESS_MAIN(LookupsTest)
#include "tst_lookups.moc"
