/*
 * Gives a workspace header site names and session states, then checks what it shows and what its
 * menu and buttons do. The naming functions are static and tested on plain strings. The other
 * cases build a header on a store, operate it, and read the result from the store, the recording
 * opener or a URL handler put in place of the desktop's browser. A site name is given to the
 * backend before the store is built, while session, palette and scope are set after the header
 * exists, so the header has to follow the store.
 */
#include "store/AppStore.h"
#include "support/MenuLines.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/GlassCircleButton.h"
#include "views/components/ShortcutText.h"
#include "views/shell/WorkspaceHeader.h"

#include <QDesktopServices>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace {

// Receives what the header hands to the desktop's browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    // Takes over https for the whole application, so QDesktopServices calls open() by its name
    // instead of starting a browser. The slot must therefore keep this name and its single QUrl
    // parameter.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The registration is global, so it is withdrawn with the object and the next case starts
    // without it.
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Keeps repeats and order, so comparing the whole list also shows that an address was opened
    // only once.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// The id is the same for each user made here; the rows differ by name and e-mail, which are what
// the menu shows.
JiraUser user(const QString &name, std::optional<QString> email)
{
    JiraUser made;
    made.id = "u1";
    made.name = name;
    made.email = std::move(email);
    return made;
}

} // namespace

class WorkspaceHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesComeFromTheSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("address");
        // The name drops ".atlassian.net", while the address keeps the full host.
        QTest::newRow("cloud site") << "acme.atlassian.net"
                                    << "acme"
                                    << "A"
                                    << "https://acme.atlassian.net";
        QTest::newRow("data center host") << "jira.example.com"
                                          << "jira.example.com"
                                          << "J"
                                          << "https://jira.example.com";
        QTest::newRow("demo") << "demo.kestrelux.app"
                              << "demo.kestrelux.app"
                              << "D"
                              << "https://demo.kestrelux.app";
        // Without a site the names are empty, and the empty address stands for no address at all.
        QTest::newRow("no backend") << ""
                                    << ""
                                    << ""
                                    << "";
        // The suffix is taken out as text even in the middle: "team" and ".proxy.example" are
        // joined for the name. The address is not shortened, so it still leads to the host that
        // was given.
        QTest::newRow("the suffix wherever it stands") << "team.atlassian.net.proxy.example"
                                                       << "team.proxy.example"
                                                       << "T"
                                                       << "https://team.atlassian.net.proxy.example";
        // The removal is case-sensitive, so the name stays whole, while QUrl puts the host of the
        // address in lower case.
        QTest::newRow("the suffix in another case") << "Acme.Atlassian.Net"
                                                    << "Acme.Atlassian.Net"
                                                    << "A"
                                                    << "https://acme.atlassian.net";
        // The initial is put in upper case beyond ASCII too, and the encoded address carries the
        // host in its punycode form.
        QTest::newRow("an accented initial") << "équipe.example.fr"
                                             << "équipe.example.fr"
                                             << "É"
                                             << "https://xn--quipe-9ra.example.fr";
        QTest::newRow("a loopback address") << "127.0.0.1"
                                            << "127.0.0.1"
                                            << "1"
                                            << "https://127.0.0.1";
        // A scheme and a port make this more than a host. The name and initial still come from the
        // text as it stands, but no address is built from it.
        QTest::newRow("a whole address, not a host") << "http://127.0.0.1:8080"
                                                     << "http://127.0.0.1:8080"
                                                     << "H"
                                                     << "";
        // A slash is enough to refuse an address, even without a scheme.
        QTest::newRow("a host with a path") << "evil.example/x"
                                            << "evil.example/x"
                                            << "E"
                                            << "";
    }
    void namesComeFromTheSite()
    {
        QFETCH(QString, site);
        QFETCH(QString, workspace);
        QFETCH(QString, initial);
        QFETCH(QString, address);

        QCOMPARE(WorkspaceHeader::workspaceName(site), workspace);
        QCOMPARE(WorkspaceHeader::initial(site), initial);
        const std::optional<QUrl> browser = WorkspaceHeader::browserAddress(site);
        // The presence of an address is checked first, so a refused site has to give no value
        // rather than an empty URL.
        QCOMPARE(browser.has_value(), !address.isEmpty());
        if (browser)
            QCOMPARE(browser->toString(QUrl::FullyEncoded), address);
    }

    void theMenuFollowsTheSession_data()
    {
        QTest::addColumn<std::optional<JiraUser>>("me");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QStringList>("entries");
        // In this notation "---" is a separator and the user's lines stand in parentheses. These
        // three lines are in each row; what precedes them depends on the user, and what follows on
        // demo mode.
        const QStringList common{"Réglages…", "Ouvrir acme.atlassian.net", "---"};
        QTest::newRow("no user yet") << std::optional<JiraUser>() << false
                                     << (common + QStringList{"Se déconnecter"});
        QTest::newRow("user with an e-mail")
            << std::optional(user("Léa Martin", "lea@acme.fr")) << false
            << (QStringList{"(Léa Martin)", "(lea@acme.fr)", "---"} + common + QStringList{"Se déconnecter"});
        QTest::newRow("user without an e-mail")
            << std::optional(user("Léa Martin", std::nullopt)) << false
            << (QStringList{"(Léa Martin)", "---"} + common + QStringList{"Se déconnecter"});
        // A single ampersand in a menu text marks the mnemonic, so it is doubled for the name to
        // read "R&D" on screen.
        QTest::newRow("a name with an ampersand")
            << std::optional(user("R&D", std::nullopt)) << false
            << (QStringList{"(R&&D)", "---"} + common + QStringList{"Se déconnecter"});
        // Demo mode changes only the last entry: leaving the demo takes the place of signing out.
        QTest::newRow("demo") << std::optional(user("Camille", std::nullopt)) << true
                              << (QStringList{"(Camille)", "---"} + common +
                                  QStringList{"Quitter le mode démo"});
    }
    void theMenuFollowsTheSession()
    {
        QFETCH(std::optional<JiraUser>, me);
        QFETCH(bool, demo);
        QFETCH(QStringList, entries);
        StoreHarness harness;
        harness.backend->setSiteName("acme.atlassian.net");
        StoreInSession store(harness);
        RecordingOpener opener;
        WorkspaceHeader header(store, opener);

        // Set once the header is built, so a menu filled only from the state at construction would
        // fail here.
        store.setMe(me);
        store.setIsDemo(demo);

        QCOMPARE(MenuLines::describe(*header.menu()), entries);
        // The button is named after the site, not the user, so the name is the same in each row.
        QCOMPARE(header.menuButton()->accessibleName(), QStringLiteral("acme"));
    }

    void theMenusItemsAct()
    {
        StoreHarness harness;
        harness.backend->setSiteName("acme.atlassian.net");
        StoreInSession store(harness);
        RecordingOpener opener;
        // Has to be in place before the site's entry is triggered, or the desktop's own browser
        // would open.
        Browser browser;
        WorkspaceHeader header(store, opener);

        MenuLines::item(*header.menu(), "Réglages…")->trigger();
        QCOMPARE(opener.settings, QStringList{QString()});
        MenuLines::item(*header.menu(), "Ouvrir acme.atlassian.net")->trigger();
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://acme.atlassian.net")});
        // Signing out comes last because it ends the session that the two entries above depend on.
        MenuLines::item(*header.menu(), "Se déconnecter")->trigger();
        QCOMPARE(store.phase(), AppStore::Phase::signedOut);
        // Without a backend the header names nothing.
        QCOMPARE(header.menuButton()->accessibleName(), QString());
    }

    void aSiteThatIsNoHostOpensNothing()
    {
        StoreHarness harness;
        harness.backend->setSiteName("http://127.0.0.1:8080");
        StoreInSession store(harness);
        RecordingOpener opener;
        Browser browser;
        WorkspaceHeader header(store, opener);

        // The entry is still listed and can be triggered although no address can be made from the
        // site; only the opening is dropped.
        MenuLines::item(*header.menu(), "Ouvrir http://127.0.0.1:8080")->trigger();

        QVERIFY(browser.opened.isEmpty());
    }

    void theSearchButtonTogglesThePalette_data()
    {
        QTest::addColumn<std::optional<PaletteMode>>("before");
        QTest::addColumn<std::optional<PaletteMode>>("after");
        QTest::newRow("closed") << std::optional<PaletteMode>() << std::optional(PaletteMode::root());
        QTest::newRow("root list") << std::optional(PaletteMode::root()) << std::optional<PaletteMode>();
        // The button opens the root list only from a closed palette. An open picker is closed
        // outright, without going back to the root list.
        QTest::newRow("a picker") << std::optional(PaletteMode::picker(PickerKind::status, {"KX-1"}))
                                  << std::optional<PaletteMode>();
    }
    void theSearchButtonTogglesThePalette()
    {
        QFETCH(std::optional<PaletteMode>, before);
        QFETCH(std::optional<PaletteMode>, after);
        StoreHarness harness;
        StoreInSession store(harness);
        RecordingOpener opener;
        WorkspaceHeader header(store, opener);
        store.setPalette(before);

        header.searchButton()->click();

        QCOMPARE(store.palette(), after);
        // The first check ties the tooltip to the shared helper and its key sequence; the second
        // fixes the final text, so a change in the helper's format shows up too.
        QCOMPARE(header.searchButton()->toolTip(),
                 ShortcutText::withShortcut("Rechercher", QKeySequence(Qt::CTRL | Qt::Key_K)));
        QCOMPARE(header.searchButton()->toolTip(), QStringLiteral("Rechercher (Ctrl+K)"));
    }

    void theNewIssueButtonStartsOnTheProjectOnScreen_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<std::optional<QString>>("project");
        // This scope belongs to no project, so creation starts without a project key.
        QTest::newRow("my issues") << IssueScope::myIssues() << std::optional<QString>();
        QTest::newRow("a project") << IssueScope::project("AL", ProjectView::all)
                                   << std::optional<QString>("AL");
        // The view inside the project makes no difference: only the key "AL" is passed on.
        QTest::newRow("a project's backlog")
            << IssueScope::project("AL", ProjectView::backlog) << std::optional<QString>("AL");
    }
    void theNewIssueButtonStartsOnTheProjectOnScreen()
    {
        QFETCH(IssueScope, scope);
        QFETCH(std::optional<QString>, project);
        StoreHarness harness;
        StoreInSession store(harness);
        RecordingOpener opener;
        WorkspaceHeader header(store, opener);
        // The scope changes after the header is built, so the button has to go by the scope at the
        // time of the click.
        store.setScope(scope);

        header.newIssueButton()->click();

        // Checked before the key, because an absent key alone could also mean that no creation was
        // started.
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), project);
        QCOMPARE(header.newIssueButton()->toolTip(), QStringLiteral("Nouveau ticket (C)"));
    }
};

QTEST_MAIN(WorkspaceHeaderTest)
#include "tst_workspaceheader.moc"
