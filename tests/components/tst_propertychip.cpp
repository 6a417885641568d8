/*
 * Drives a property chip and its popover through real window, mouse and key events, then checks
 * what the popup shows, what the store holds and what reached the fake backend. Each test builds
 * its own fixture of harness, store, window and chip, so no state passes from one test to another.
 * Tests that look into the popup must open it first, because the helpers for its list and its
 * query go through the chip's popover. Label changes are checked by replaying the recorded backend
 * calls onto a copy of the fixture's starting labels.
 */
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/components/PropertyChip.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);

Issue issueWith(const QString &key, QStringList labels)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    // The part before the first hyphen, so WEB-1 gives WEB.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = todo;
    issue.labels = std::move(labels);
    return issue;
}

using Sent = QList<std::pair<QString, QStringList>>;

// The label changes sent to the backend: each issue key with the labels a site holding the chip's issues
// (below) has once it applied that change's operations.
Sent labelChangesSent(const FakeIssueService &backend)
{
    // These starting labels must match those ChipOnStore gives its issues, or the replayed results
    // will differ from the store's.
    QHash<QString, QStringList> site{
        {u"WEB-1"_qs, {u"ux"_qs}}, {u"WEB-2"_qs, {u"api"_qs, u"new-thing"_qs}}, {u"WEB-3"_qs, {}}};
    Sent sent;
    for (const FakeIssueService::Call &call : backend.calls()) {
        if (call.operation != u"update"_qs)
            continue;
        const QString key = call.arguments.at(0).toString();
        const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
        // std::get throws if an update carries another kind of change, so this helper suits only
        // tests whose updates are all about labels.
        const auto &change = std::get<IssueFieldUpdate::Labels>(update.change);
        // A reference into the hash, so a second change to the same issue builds on the first. A
        // key absent from the table starts with no label.
        QStringList &labels = site[key];
        for (const QString &label : change.added) {
            // Adding a label already there leaves the list as it is; the comparison is
            // case-sensitive, so new-thing and New-Thing can stand side by side.
            if (!labels.contains(label))
                labels.append(label);
        }
        for (const QString &label : change.removed)
            labels.removeAll(label);
        sent.append({key, labels});
    }
    return sent;
}

// A chip on a store holding WEB-1 (labels ux), WEB-2 (labels api, new-thing) and WEB-3 (no label).
struct ChipOnStore
{
    // Members are destroyed in reverse order: the window goes first, taking the chip parented to
    // it, while the store and the harness it was built on still exist.
    StoreHarness harness;
    StoreInSession store{harness};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PropertyChip *chip = nullptr;

    ChipOnStore(PickerKind kind, QStringList keys)
    {
        store.setIssues({issueWith(u"WEB-1"_qs, {u"ux"_qs}),
                         issueWith(u"WEB-2"_qs, {u"api"_qs, u"new-thing"_qs}), issueWith(u"WEB-3"_qs, {})});
        chip = new PropertyChip(store, kind, std::move(keys), u"Titre"_qs, window.get());
        chip->move(20, 20);
        window->resize(400, 120);
    }

    // Returns false if the window is not exposed in time, the click presents nothing, or the
    // popover does not appear. The window must be exposed before the click, and the popover is
    // waited for only once the chip says it is presented.
    bool open()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        QTest::mouseClick(chip, Qt::LeftButton);
        return chip->isPresented() && QTest::qWaitForWindowExposed(chip->popover());
    }

    // Looked up at each call rather than kept, so a test that closes and reopens the popup gets
    // the current list.
    OptionListView *list() const { return chip->popover()->findChild<OptionListView *>(); }
    QLineEdit *query() const { return chip->popover()->findChild<QLineEdit *>(); }
    void hit(Qt::Key key, const QString &text = {})
    {
        // The key goes to the popover's window rather than to the line edit, so it takes the path
        // of a key the window receives. The text is passed along since a key event carries both.
        QTest::sendKeyEvent(QTest::Click, chip->popover()->windowHandle(), key, text, Qt::NoModifier);
    }
    // Reads the rows through the model, which includes the row offering to create a label;
    // filtered() holds the matching options without it.
    QStringList titles() const
    {
        QStringList shown;
        const OptionListModel &rows = list()->rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            shown.append(rows.index(row).data().toString());
        return shown;
    }
};

} // namespace

class PropertyChipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so every chip is built under the French
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void onlyTheLabelsListOffersCreation_data()
    {
        QTest::addColumn<PickerKind>("kind");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("status") << PickerKind::status << "Statut…" << QStringList{};
        QTest::newRow("priority") << PickerKind::priority << "Priorité…" << QStringList{};
        QTest::newRow("assignee") << PickerKind::assignee << "Assigner à…" << QStringList{};
        QTest::newRow("labels") << PickerKind::labels << "Ajouter des étiquettes…"
                                << QStringList{"Créer l'étiquette « zz-top »"};
    }
    void onlyTheLabelsListOffersCreation()
    {
        QFETCH(PickerKind, kind);
        QFETCH(QString, placeholder);
        QFETCH(QStringList, shown);
        ChipOnStore on(kind, {u"WEB-1"_qs});
        QVERIFY(on.open());
        QCOMPARE(on.query()->placeholderText(), placeholder);

        // The text matches no option, so only a creation row can remain. Its label has the space
        // turned into a hyphen: zz top is offered as zz-top.
        on.query()->setText(u"zz top"_qs);

        QCOMPARE(on.titles(), shown);
    }

    void creatingALabelChangesEachIssueThatLacksIt_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Sent>("sent");
        QTest::newRow("three issues, one already has it: two changes, the label last")
            << QStringList{"WEB-1", "WEB-2", "WEB-3"} << "new-thing"
            << Sent{{"WEB-1", {"ux", "new-thing"}}, {"WEB-3", {"new-thing"}}};
        QTest::newRow("another case is another label")
            << QStringList{"WEB-2"} << "New-Thing" << Sent{{"WEB-2", {"api", "new-thing", "New-Thing"}}};
        QTest::newRow("a key the store does not hold changes nothing")
            << QStringList{"WEB-404", "WEB-3"} << "x" << Sent{{"WEB-3", {"x"}}};
        QTest::newRow("no keys, nothing") << QStringList{} << "x" << Sent{};
    }
    void creatingALabelChangesEachIssueThatLacksIt()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, label);
        QFETCH(Sent, sent);
        ChipOnStore on(PickerKind::labels, keys);

        // The store is called directly with the chip's keys, without opening the popup. For the
        // first data row, WEB-1 goes from ux to ux, new-thing; WEB-2 is skipped; WEB-3 goes from
        // nothing to new-thing.
        on.store.addLabel(label, on.chip->keys());

        QCOMPARE(labelChangesSent(*on.harness.backend), sent);
        // The store must already hold the new labels here, with no wait for the backend between
        // the call and this check.
        for (const auto &[key, labels] : sent)
            QCOMPARE(on.store.issue(key)->labels, labels);
    }

    void aCreatedLabelLeavesThePopupOpenWithAnEmptyQueryAndTheLabelChecked()
    {
        ChipOnStore on(PickerKind::labels, {u"WEB-1"_qs, u"WEB-3"_qs});
        QVERIFY(on.open());
        QTest::keyClicks(on.query(), u"brand new"_qs);
        QCOMPARE(on.titles(), QStringList{"Créer l'étiquette « brand-new »"});

        on.hit(Qt::Key_Return, u"\r"_qs);

        QCOMPARE(labelChangesSent(*on.harness.backend),
                 (Sent{{"WEB-1", {"ux", "brand-new"}}, {"WEB-3", {"brand-new"}}}));
        QVERIFY(on.chip->isPresented());
        QCOMPARE(on.query()->text(), QString());
        QCOMPARE(on.list()->rows().highlighted(), 0);
        // The query is empty again, so the other known labels are listed too; the new one is found
        // by title instead of by position.
        const QList<OptionItem> &rows = on.list()->rows().filtered();
        const auto created = std::find_if(rows.cbegin(), rows.cend(),
                                          [](const OptionItem &row) { return row.title == u"brand-new"_qs; });
        QVERIFY(created != rows.cend());
        QVERIFY(created->isSelected);
    }

    void aLabelRowKeepsThePopupOpen()
    {
        ChipOnStore on(PickerKind::labels, {u"WEB-3"_qs});
        QVERIFY(on.open());
        // WEB-3 lacks this label but WEB-2 has it, so Return toggles a known option instead of
        // creating one.
        QTest::keyClicks(on.query(), u"api"_qs);

        on.hit(Qt::Key_Return, u"\r"_qs);

        QCOMPARE(labelChangesSent(*on.harness.backend), (Sent{{"WEB-3", {"api"}}}));
        QVERIFY(on.chip->isPresented());
        QVERIFY(on.list()->rows().filtered().first().isSelected);
    }

    void choosingAStatusClosesThePopup()
    {
        ChipOnStore on(PickerKind::status, {u"WEB-1"_qs});
        // The fixture's issues are all to do; replacing them with one in progress gives the list a
        // second status to choose.
        on.store.setIssues({issueWith(u"WEB-1"_qs, {}), [] {
                                Issue busy = issueWith(u"WEB-2"_qs, {});
                                busy.status = inProgress;
                                return busy;
                            }()});
        QVERIFY(on.open());
        // Created after opening, so the single signal expected below is the closing one.
        QSignalSpy presented(on.chip, &GlassChip::presentedChanged);
        QCOMPARE(on.titles(), (QStringList{"À faire", "En cours"}));

        // The digit picks the row at that position: 2 is En cours.
        on.hit(Qt::Key_2, u"2"_qs);

        QTRY_VERIFY(!on.chip->isPresented());
        QCOMPARE(presented.size(), 1);
        QCOMPARE(presented.first().first().toBool(), false);
        QCOMPARE(on.store.issue(u"WEB-1"_qs)->status, inProgress);
    }

    void thePopoverIs290WideBelowTheChip()
    {
        ChipOnStore on(PickerKind::assignee, {u"WEB-1"_qs});
        QVERIFY(on.open());
        const QRect popover = on.chip->popover()->frameGeometry();
        const QRect chip(on.chip->mapToGlobal(QPoint(0, 0)), on.chip->size());

        QCOMPARE(popover.width(), GlassChip::popoverWidth);
        // QRect::bottom() is top + height - 1, hence the + 1: a chip at y 100 and 30 high has its
        // bottom at 129, and the gap is counted from 130.
        QCOMPARE(popover.top(), chip.bottom() + 1 + Popover::gapBelowAnchor);
    }

    // A chip near the window's right edge (the labels of an issue in a narrow inspector) opens its popover
    // within the window, however far the popover would run past it when centred on the chip.
    void thePopoverStaysWithinTheWindow()
    {
        ChipOnStore on(PickerKind::labels, {u"WEB-1"_qs});
        on.window->resize(600, 120);
        // Leaves 4 pixels to the right of the chip. If it were 100 wide, its centre would be at
        // 546, and a 290 wide popover centred there would reach 691, past the 600 wide window.
        on.chip->move(600 - on.chip->sizeHint().width() - 4, 20);
        QVERIFY(on.open());
        const QRect popover = on.chip->popover()->frameGeometry();
        const QRect window = on.window->geometry();
        // In a window narrower than the popover, the two bounds below could not both hold.
        QVERIFY(window.width() >= popover.width());
        QVERIFY2(popover.left() >= window.left() && popover.right() <= window.right(),
                 qPrintable(u"%1..%2 in %3..%4"_qs.arg(popover.left())
                                .arg(popover.right())
                                .arg(window.left())
                                .arg(window.right())));
        QCOMPARE(popover.top(),
                 on.chip->mapToGlobal(QPoint(0, on.chip->height())).y() + Popover::gapBelowAnchor);
    }

    void theListStartsAfreshAtEachOpening()
    {
        ChipOnStore on(PickerKind::priority, {u"WEB-1"_qs});
        QVERIFY(on.open());
        // Leaves text behind, so that the empty query after reopening proves a reset.
        QTest::keyClicks(on.query(), u"x"_qs);
        QSignalSpy presented(on.chip, &GlassChip::presentedChanged);

        on.chip->dismiss();

        QVERIFY(!on.chip->isPresented());
        QCOMPARE(presented.size(), 1);
        on.chip->present();
        QVERIFY(on.chip->isPresented());
        QCOMPARE(on.list()->rows().highlighted(), 0);
        QCOMPARE(on.query()->text(), QString());
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(PropertyChipTest)
#include "tst_propertychip.moc"
