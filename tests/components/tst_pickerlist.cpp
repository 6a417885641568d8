#include "views/components/OptionListModel.h"
#include "views/components/OptionListView.h"
#include "views/components/PickerList.h"
#include "views/components/Popover.h"
#include "views/issues/RowPicker.h"
#include "views/palette/PaletteModel.h"

#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

Issue issueOf(const QString &key, const IssueStatus &status)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    issue.projectKey = u"WEB"_qs;
    issue.status = status;
    return issue;
}

QStringList titlesOf(const QList<OptionItem> &rows)
{
    QStringList titles;
    for (const OptionItem &row : rows)
        titles.append(row.title);
    return titles;
}

// WEB-1 to do and WEB-2 in progress are loaded; nothing is known of their workflow yet.
struct Workspace
{
    StoreHarness harness;
    StoreInSession store{harness};

    Workspace() { store.setIssues({issueOf(u"WEB-1"_qs, todo), issueOf(u"WEB-2"_qs, inProgress)}); }

    // The transitions of WEB-1 arrive, as a detail load brings them: from to do, straight to done.
    void transitionsArrive()
    {
        store.setTransitions({{u"WEB-1"_qs, {WorkflowTransition{u"31"_qs, u"Terminer"_qs, done}}}});
    }
};

} // namespace

class PickerListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An open status popover lists where the issue can go as soon as its workflow is known.
    void anOpenStatusPopoverFollowsTheTransitionsWhenTheyArrive()
    {
        Workspace workspace;
        QWidget window;
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(20, 20, 22, 22);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPointer<OptionListView> list =
            RowPicker::open(workspace.store, PickerKind::status, {u"WEB-1"_qs}, anchor);
        QVERIFY(list);
        QCOMPARE(titlesOf(list->rows().items()), (QStringList{u"À faire"_qs, u"En cours"_qs}));

        workspace.transitionsArrive();

        QCOMPARE(titlesOf(list->rows().items()), (QStringList{u"À faire"_qs, u"Terminé"_qs}));
        QVERIFY(list->rows().items().first().isSelected);
        list->window()->close();
    }

    // The palette's status picker is the same list, and follows the transitions too.
    void thePalettesStatusPickerFollowsTheTransitionsWhenTheyArrive()
    {
        Workspace workspace;
        RecordingOpener opener;
        workspace.store.setPalette(PaletteMode::picker(PickerKind::status, {u"WEB-1"_qs}));
        PaletteModel palette(workspace.store, opener);
        QCOMPARE(titlesOf(palette.rows()), (QStringList{u"À faire"_qs, u"En cours"_qs}));
        QSignalSpy changed(&palette, &PaletteModel::sectionsChanged);

        workspace.transitionsArrive();

        QVERIFY(changed.wait());
        QCOMPARE(titlesOf(palette.rows()), (QStringList{u"À faire"_qs, u"Terminé"_qs}));
    }

    void theLabelsListCreatesALabelOnlyWhereItsHostAllowsIt_data()
    {
        QTest::addColumn<PickerList::Creation>("creation");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("a property chip's list")
            << PickerList::Creation::labels << QStringList{u"Créer l'étiquette « new-thing »"_qs};
        QTest::newRow("a row's picker") << PickerList::Creation::none << QStringList{};
    }
    void theLabelsListCreatesALabelOnlyWhereItsHostAllowsIt()
    {
        QFETCH(PickerList::Creation, creation);
        QFETCH(QStringList, titles);
        Workspace workspace;
        std::unique_ptr<OptionListView> list(PickerList::make(
            workspace.store, PickerKind::labels, [] { return QStringList{u"WEB-1"_qs}; }, [] {}, creation));
        QCOMPARE(list->rows().items().size(), 0);

        auto *query = list->findChild<QLineEdit *>();
        QVERIFY(query);
        query->setText(u"new thing"_qs);

        QStringList shown;
        for (int row = 0; row < list->rows().rowCount(); ++row)
            shown.append(list->rows().itemAt(row)->title);
        QCOMPARE(shown, titles);
    }

    // A label toggled or made from the query leaves the chip's list open for the next one: what was typed
    // for the first must not run into the second ("ios", then "hotfix urgent" → "ioshotfix-urgent").
    void theChipsLabelsListStartsEachLabelAfresh_data()
    {
        QTest::addColumn<QStringList>("known");
        QTest::newRow("a known label toggled") << QStringList{u"ios"_qs};
        QTest::newRow("a new label created") << QStringList{};
    }
    void theChipsLabelsListStartsEachLabelAfresh()
    {
        QFETCH(QStringList, known);
        Workspace workspace;
        Issue other = issueOf(u"WEB-2"_qs, inProgress);
        other.labels = known;
        workspace.store.setIssues({issueOf(u"WEB-1"_qs, todo), other});
        workspace.harness.backend->willAnswer(u"update"_qs);
        std::unique_ptr<OptionListView> list(PickerList::make(
            workspace.store, PickerKind::labels, [] { return QStringList{u"WEB-1"_qs}; }, [] {},
            PickerList::Creation::labels));
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        auto *query = list->findChild<QLineEdit *>();
        QVERIFY(query);

        QTest::keyClicks(query, u"ios"_qs);
        // The list hears its window's keys, as the popover's.
        QTest::keyClick(list->windowHandle(), Qt::Key_Return);

        QVERIFY(workspace.store.issue(u"WEB-1"_qs)->labels.contains(u"ios"_qs));
        QVERIFY(list->isVisible());
        QCOMPARE(query->text(), QString());
        QTest::keyClicks(query, u"hotfix urgent"_qs);
        QCOMPARE(list->rows().itemAt(list->rows().rowCount() - 1)->title,
                 u"Créer l'étiquette « hotfix-urgent »"_qs);
        QVERIFY(StoreHarness::waitUntilIdle(workspace.store));
    }

    // Both places filter with one list, each by its own rule: the palette looks at titles only and compares
    // the text as typed with them; a popover looks at subtitles too and compares the label it would create.
    void eachPlaceMatchesAsItsRuleSays_data()
    {
        QTest::addColumn<OptionListModel::Match>("match");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("offersCreation");
        QTest::newRow("palette, subtitle")
            << OptionListModel::Match::titles << u"moi"_qs << QStringList{} << true;
        QTest::newRow("popover, subtitle") << OptionListModel::Match::titlesAndSubtitles << u"moi"_qs
                                           << QStringList{u"Ada Lovelace"_qs} << true;
        QTest::newRow("palette, a label typed with a space")
            << OptionListModel::Match::titles << u"mon label"_qs << QStringList{} << true;
        QTest::newRow("popover, a label typed with a space")
            << OptionListModel::Match::titlesAndSubtitles << u"mon label"_qs << QStringList{} << false;
        QTest::newRow("palette, a label in another case")
            << OptionListModel::Match::titles << u"MON-LABEL"_qs << QStringList{u"mon-label"_qs} << false;
    }
    void eachPlaceMatchesAsItsRuleSays()
    {
        QFETCH(OptionListModel::Match, match);
        QFETCH(QString, query);
        QFETCH(QStringList, kept);
        QFETCH(bool, offersCreation);
        const auto row = [](const QString &title, std::optional<QString> subtitle) {
            return OptionItem{title, title, std::move(subtitle), {}, false, std::nullopt, false, [] {}};
        };
        OptionListModel model({row(u"Ada Lovelace"_qs, u"Moi"_qs), row(u"mon-label"_qs, std::nullopt)},
                              match);
        model.offerCreation([](const QString &) {});

        model.setQuery(query);

        QCOMPARE(titlesOf(model.filtered()), kept);
        QCOMPARE(model.createCandidate().has_value(), offersCreation);
    }
};

QTEST_MAIN(PickerListTest)
#include "tst_pickerlist.moc"
