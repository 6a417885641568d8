/*
 * Clicks the recap button of a shown ActivityHeader and reads the outcome back from the
 * application's clipboard. The helper's finished issue goes into a store whose copy function is
 * the desktop one, so one click has to end both in the clipboard text and in a toast held by the
 * store. Time zone and locale are set before the test runs, because the expected recap spells out
 * French dates.
 */
#include "platform/Desktop.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/GlassButton.h"
#include "views/issues/ActivityHeader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <ctime>

namespace {

// Wednesday of the week before the harness's clock (Thursday 20 March 2025).
const QDateTime lastWednesday(QDate(2025, 3, 12), QTime(10, 0), Qt::UTC);

Issue finished(const QString &key, const QString &summary)
{
    Issue issue;
    issue.key = key;
    issue.id = u"id-"_qs + key;
    // The part before the first dash: "WEB-4" gives "WEB".
    issue.projectKey = key.section(u'-', 0, 0);
    issue.summary = summary;
    issue.status = IssueStatus(u"5"_qs, u"Done"_qs, u"done"_qs);
    issue.updated = lastWednesday;
    issue.activity = {
        ActivityEvent{lastWednesday, std::nullopt, ActivityEvent::Status{u"In Progress"_qs, u"Done"_qs}}};
    return issue;
}

} // namespace

class RecapClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // tzset() reads TZ from the environment, so the variable has to be set first.
        qputenv("TZ", "Europe/Paris");
        tzset();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void recapButton_putsTheMarkdownRecapOnTheClipboard()
    {
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.copyText = Desktop::copyText;
        AppStore store(environment);
        // Offset -1 from Thursday 20 March 2025 selects Monday 10 to Sunday 16 March, which
        // contains lastWednesday.
        store.setScope(IssueScope::activity(ActivityPeriod{ActivityRange::week, -1, false}));
        store.setIssues({finished(u"WEB-4"_qs, u"Corriger la <connexion> & le cache"_qs)});
        // A known earlier text ensures that the comparison below can pass only if the click
        // replaced it.
        QGuiApplication::clipboard()->setText(u"avant"_qs);

        ActivityHeader header(store);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        GlassButton &recap = header.recapButton();
        QTest::mouseClick(&recap, Qt::LeftButton, {}, recap.rect().center());

        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     u"## Semaine dernière — du 10 mars au 16 mars 2025\n\n**✅ Terminés (1)**\n"
                     "- WEB-4 Corriger la <connexion> & le cache"_qs);
        QCOMPARE(store.toasts().size(), 1);
        QCOMPARE(store.toasts().first().message, u"Récap copié"_qs);
    }
};

QTEST_MAIN(RecapClipboardTest)
#include "tst_recapclipboard.moc"
