/*
 * Tests the panel of display options and the button that opens it. The panel and the store must
 * follow each other: a control used in the panel changes the store and its saved preferences at
 * once, and a change made on the store shows in controls that already exist. Saving is proved by
 * making a second store from the same harness and reading the preferences back, while a separate
 * harness supplies the defaults to compare with.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "views/components/Popover.h"
#include "views/issues/DisplayOptionsButton.h"
#include "views/issues/DisplayOptionsView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

namespace {

QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int index = 0; index < box.count(); ++index)
        items.append(box.itemText(index));
    return items;
}

// Titles come in the panel's order, so comparing the list checks both which toggles are on and
// where they stand.
QStringList pressedToggles(const DisplayOptionsView &view)
{
    QStringList pressed;
    for (const QAbstractButton *toggle : view.propertyToggles()) {
        if (toggle->isChecked())
            pressed.append(toggle->text());
    }
    return pressed;
}

} // namespace

class DisplayOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withNothingSavedShowsTheDefaults()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        DisplayOptionsView view(*store);
        QCOMPARE(itemsOf(view.groupingPicker()),
                 (QStringList{u"Statut"_qs, u"Assigné"_qs, u"Priorité"_qs, u"Projet"_qs, u"Aucun"_qs}));
        QCOMPARE(
            itemsOf(view.orderingPicker()),
            (QStringList{u"Priorité"_qs, u"Mise à jour"_qs, u"Création"_qs, u"Numéro"_qs, u"Ordre Jira"_qs}));
        QCOMPARE(view.groupingPicker().currentText(), u"Statut"_qs);
        QCOMPARE(view.orderingPicker().currentText(), u"Priorité"_qs);
        QCOMPARE(view.completedSwitch().text(), u"Afficher les tickets terminés"_qs);
        QVERIFY(view.completedSwitch().isChecked());
        QStringList titles;
        for (const QAbstractButton *toggle : view.propertyToggles())
            titles.append(toggle->text());
        QCOMPARE(titles, (QStringList{u"Clé"_qs, u"Priorité"_qs, u"Type"_qs, u"Étiquettes"_qs, u"Assigné"_qs,
                                      u"Échéance"_qs, u"Mis à jour"_qs}));
        // Type is the one property that starts off, which is why its row in the table below
        // expects true where the others expect false.
        QCOMPARE(pressedToggles(view), (QStringList{u"Clé"_qs, u"Priorité"_qs, u"Étiquettes"_qs,
                                                    u"Assigné"_qs, u"Échéance"_qs, u"Mis à jour"_qs}));
    }

    // Each control writes its preference at once; a store made afterwards on the same preferences reads it.
    void eachControlWritesItsPreferenceAtOnce_data()
    {
        // `control` picks the widget; `index` is an entry of a picker or a position among the
        // toggles, and the switch ignores it. `preference` is the one line expected to differ from
        // the defaults.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("preference");
        QTest::newRow("group by assignee") << u"grouping"_qs << 1 << u"grouping=assignee"_qs;
        QTest::newRow("group by project") << u"grouping"_qs << 3 << u"grouping=project"_qs;
        QTest::newRow("no groups") << u"grouping"_qs << 4 << u"grouping=none"_qs;
        QTest::newRow("order by update") << u"ordering"_qs << 1 << u"ordering=updated"_qs;
        QTest::newRow("order by key") << u"ordering"_qs << 3 << u"ordering=key"_qs;
        QTest::newRow("tracker's order") << u"ordering"_qs << 4 << u"ordering=manual"_qs;
        QTest::newRow("hide completed") << u"completed"_qs << 0 << u"showCompleted=false"_qs;
        QTest::newRow("key") << u"property"_qs << 0 << u"key=false"_qs;
        QTest::newRow("priority") << u"property"_qs << 1 << u"priority=false"_qs;
        QTest::newRow("type") << u"property"_qs << 2 << u"type=true"_qs;
        QTest::newRow("labels") << u"property"_qs << 3 << u"labels=false"_qs;
        QTest::newRow("assignee") << u"property"_qs << 4 << u"assignee=false"_qs;
        QTest::newRow("due date") << u"property"_qs << 5 << u"dueDate=false"_qs;
        QTest::newRow("updated") << u"property"_qs << 6 << u"updated=false"_qs;
    }

    void eachControlWritesItsPreferenceAtOnce()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, preference);
        StoreHarness harness;
        auto store = harness.makeStore();
        DisplayOptionsView view(*store);

        if (control == u"grouping") {
            // A combo box emits `activated` only when a user picks an entry, not on
            // setCurrentIndex, so the test emits it by hand.
            view.groupingPicker().setCurrentIndex(index);
            Q_EMIT view.groupingPicker().activated(index);
        } else if (control == u"ordering") {
            view.orderingPicker().setCurrentIndex(index);
            Q_EMIT view.orderingPicker().activated(index);
        } else if (control == u"completed") {
            view.completedSwitch().click();
        } else {
            view.propertyToggles().at(index)->click();
        }

        // What every preference reads, in one line, from a store that has just read them.
        const auto describe = [](const AppStore &read) {
            // One name=value line for each preference, so two stores can be compared as lists and
            // a difference read off by name.
            QStringList flags;
            const QJsonObject display = read.display().toJson();
            for (auto flag = display.begin(); flag != display.end(); ++flag)
                flags.append(flag.key() + u'=' + (flag.value().toBool() ? u"true"_qs : u"false"_qs));
            return QStringList{u"grouping="_qs + toRaw(read.grouping()),
                               u"ordering="_qs + toRaw(read.ordering()),
                               u"showCompleted="_qs + (read.showCompleted() ? u"true"_qs : u"false"_qs)} +
                   flags;
        };
        // The fresh harness has had no preference written to it, so its store gives the defaults.
        // The second store made from `harness` reads what the panel has just saved.
        StoreHarness fresh;
        const QStringList before = describe(*fresh.makeStore());
        const QStringList after = describe(*harness.makeStore());
        QVERIFY(after.contains(preference));
        // The live store and the one made from the saved preferences must agree, or the change
        // would be lost or altered at the next start.
        QCOMPARE(describe(*store), after);
        // Nothing but the one preference changed.
        QStringList changed;
        // Grouping by project, for example, leaves only `grouping=project` in `changed`. A control
        // that wrote a second preference as well would add a line and fail the comparison.
        for (const QString &line : after) {
            if (!before.contains(line))
                changed.append(line);
        }
        QCOMPARE(changed, QStringList{preference});
    }

    void controlsFollowChangesMadeElsewhere()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        DisplayOptionsView view(*store);
        // The view exists before these calls and no event loop runs in between, so it has to
        // update within the setters themselves.
        store->setGrouping(Grouping::priority);
        store->setOrdering(Ordering::created);
        store->setShowCompleted(false);
        DisplayProperties display;
        // Starting from default values, this swaps the two flags: the key goes off and the type
        // comes on, and the rest keep their state.
        display.key = false;
        display.type = true;
        store->setDisplay(display);
        QCOMPARE(view.groupingPicker().currentText(), u"Priorité"_qs);
        QCOMPARE(view.orderingPicker().currentText(), u"Création"_qs);
        QVERIFY(!view.completedSwitch().isChecked());
        QCOMPARE(pressedToggles(view), (QStringList{u"Priorité"_qs, u"Type"_qs, u"Étiquettes"_qs,
                                                    u"Assigné"_qs, u"Échéance"_qs, u"Mis à jour"_qs}));
    }

    void groupingIsDisabledOnTheBoardAndKeepsItsValue()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        store->setGrouping(Grouping::project);
        DisplayOptionsView view(*store);
        QVERIFY(view.groupingPicker().isEnabled());

        // The board layout only locks the picker: the stored grouping stays, so returning to the
        // list finds Projet again.
        store->setLayout(LayoutMode::board);
        QVERIFY(!view.groupingPicker().isEnabled());
        QCOMPARE(view.groupingPicker().currentText(), u"Projet"_qs);
        QVERIFY(view.orderingPicker().isEnabled());
        QVERIFY(view.completedSwitch().isEnabled());
        for (const QAbstractButton *toggle : view.propertyToggles())
            QVERIFY(toggle->isEnabled());

        store->setLayout(LayoutMode::list);
        QVERIFY(view.groupingPicker().isEnabled());
        QCOMPARE(view.groupingPicker().currentText(), u"Projet"_qs);
        QCOMPARE(store->grouping(), Grouping::project);
    }

    void allPropertiesMayBeTurnedOff()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        DisplayOptionsView view(*store);
        // Clicking flips a toggle, so those already off are left alone; a click on Type would turn
        // it on.
        for (QAbstractButton *toggle : view.propertyToggles()) {
            if (toggle->isChecked())
                toggle->click();
        }
        QCOMPARE(store->display(), (DisplayProperties{false, false, false, false, false, false, false}));
    }

    void buttonOpensAndClosesThePanel()
    {
        StoreHarness harness;
        auto store = harness.makeStore();
        QWidget window;
        auto *button = new DisplayOptionsButton(*store, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->toolTip(), u"Options d'affichage"_qs);
        QCOMPARE(button->text(), u"Affichage"_qs);
        QVERIFY(!button->isPresented());

        button->click();
        QVERIFY(button->isPresented());
        QVERIFY(button->popover()->isVisible());
        // The panel is looked for only once the popover is open, so the test does not depend on
        // when it is made.
        auto *view = button->popover()->findChild<DisplayOptionsView *>();
        QVERIFY(view);
        QCOMPARE(button->popover()->width(), DisplayOptionsView::width);

        // The same button closes the panel, so its click has to depend on whether the popover is
        // open.
        button->click();
        QVERIFY(!button->isPresented());
    }
};

QTEST_MAIN(DisplayOptionsTest)
#include "tst_displayoptions.moc"
