/*
 * Checks how preferences travel between the settings file and the store's getters, setters and
 * change signals. Each test builds its own StoreHarness, plants entries through defaults() or
 * plantRaw, and only then calls makeStore, because the store is expected to read its preferences
 * as it starts. Data-driven tests carry lambdas in their rows, so one test body can plant, assign
 * or check quite different preferences. The later tests go the other way: they call setters, count
 * signals with QSignalSpy, and read the result back from the file or through a second store made
 * from the same harness.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

// Assigns a field the value it already holds (false) or a different one (true).
using AssignTwice = std::function<void(AppStore &, bool)>;
using Assign = std::function<void(AppStore &)>;
// How a preference is planted in the settings file before the store starts.
using Plant = std::function<void(UserDefaults &)>;
// What the store must have read, checked by a test row.
using Check = std::function<bool(const AppStore &)>;

// QtTest holds the data of a column by its meta type, and these two function types serve as
// columns in readsStoredValues_data.
Q_DECLARE_METATYPE(Plant)
Q_DECLARE_METATYPE(Check)

namespace {

// Builds the stored form of the display preference with key and updated left to the caller.
// Passing std::nullopt leaves updated out altogether, which is not the same as storing false and
// lets a row plant an incomplete object. The other five members carry their default values, so a
// difference from DisplayProperties() can only come from those two.
QJsonObject displayObject(bool key, std::optional<bool> updated)
{
    QJsonObject object{{"key", key},     {"priority", true}, {"type", false},
                       {"labels", true}, {"assignee", true}, {"dueDate", true}};
    if (updated)
        object.insert("updated", *updated);
    return object;
}

// Writes a raw entry into the INI file, as another program or an older version could have left it.
void plantRaw(const UserDefaults &defaults, const QString &key, const QVariant &value)
{
    // Goes around UserDefaults with a second QSettings on the same file, so the entry can hold
    // text that setBoolean or setJson could not produce.
    QSettings settings(defaults.fileName(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Flushes the entry to the file at once instead of leaving it to the delayed write of
    // QSettings.
    settings.sync();
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot of the same name without the suffix. The class has no fields: each test owns its
// harness and store, so tests and rows do not depend on the order they run in.
class PreferencesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the fallback values that other tests lean on. Rows with unreadable entries expect
    // exactly these, and assigning one of them to a fresh store must count as no change.
    void startsWithDefaultsOnEmptySettings()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QCOMPARE(store->phase(), AppStore::Phase::launching);
        QCOMPARE(store->scope(), IssueScope::myIssues());
        QCOMPARE(store->layout(), LayoutMode::list);
        QCOMPARE(store->grouping(), Grouping::status);
        QCOMPARE(store->ordering(), Ordering::priority);
        QCOMPARE(store->showCompleted(), true);
        const DisplayProperties display = store->display();
        // type is the one display property that is off by default; displayObject repeats the same
        // pattern.
        QVERIFY(display.key && display.priority && !display.type && display.labels && display.assignee &&
                display.dueDate && display.updated);
        QCOMPARE(store->favoriteProjects(), QStringList());
        QCOMPARE(store->activityTeamWide(), false);
        QCOMPARE(store->appearance(), AppearanceMode::system);
        QCOMPARE(store->accentChoice(), AccentChoice::indigo);
        QCOMPARE(store->density(), RowDensity::comfortable);
        QVERIFY(!store->palette().has_value());
        QVERIFY(store->toasts().isEmpty());
        QVERIFY(!store->service());
        QVERIFY(!store->me().has_value());
    }

    void startingWritesNothingAndPublishesTheAccent()
    {
        StoreHarness harness;
        // Green differs from the indigo default, so the published accent below can only have come
        // from the file.
        harness.defaults().setString("accent", "green");
        const auto store = harness.makeStore();
        // Starting publishes the accent once but applies no appearance; that waits for
        // setAppearance or applyAppearance.
        QCOMPARE(harness.publishedAccents, QList<AccentChoice>{AccentChoice::green});
        QVERIFY(harness.appliedAppearances.isEmpty());
        QSettings settings(harness.defaults().fileName(), QSettings::IniFormat);
        // The planted key must still be alone. A store that saved its defaults while starting
        // would add keys such as layout or density here.
        QCOMPARE(settings.allKeys(), QStringList{"accent"});
    }

    // Each row plants a single entry and looks at the getter it feeds. Text that is not exactly
    // the raw text of a case, even by one capital, must give the default and not the nearest case.
    // Rows for readable values plant something other than the default, since an ignored entry
    // would otherwise look the same as one that was read.
    void readsStoredValues_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<Check>("check");
        QTest::newRow("board layout")
            << Plant([](UserDefaults &d) { d.setString("layout", "board"); })
            << Check([](const AppStore &s) { return s.layout() == LayoutMode::board; });
        // list is the default, so this row shows that "Board" was rejected and not matched to
        // board without regard to case.
        QTest::newRow("layout Board with a capital reads as list")
            << Plant([](UserDefaults &d) { d.setString("layout", "Board"); })
            << Check([](const AppStore &s) { return s.layout() == LayoutMode::list; });
        QTest::newRow("grouping by assignee")
            << Plant([](UserDefaults &d) { d.setString("grouping", "assignee"); })
            << Check([](const AppStore &s) { return s.grouping() == Grouping::assignee; });
        QTest::newRow("grouping Assignee differs in case and reads as status")
            << Plant([](UserDefaults &d) { d.setString("grouping", "Assignee"); })
            << Check([](const AppStore &s) { return s.grouping() == Grouping::status; });
        QTest::newRow("grouping naming no case reads as status")
            << Plant([](UserDefaults &d) { d.setString("grouping", "sprint"); })
            << Check([](const AppStore &s) { return s.grouping() == Grouping::status; });
        QTest::newRow("manual ordering")
            << Plant([](UserDefaults &d) { d.setString("ordering", "manual"); })
            << Check([](const AppStore &s) { return s.ordering() == Ordering::manual; });
        QTest::newRow("unknown ordering reads as priority")
            << Plant([](UserDefaults &d) { d.setString("ordering", "rank"); })
            << Check([](const AppStore &s) { return s.ordering() == Ordering::priority; });
        // Plants false because the default is true; an entry that was skipped would leave
        // completed issues shown and fail the row.
        QTest::newRow("completed issues hidden")
            << Plant([](UserDefaults &d) { d.setBoolean("showCompleted", false); })
            << Check([](const AppStore &s) { return !s.showCompleted(); });
        // setBoolean takes a bool, so text in place of a Boolean has to be planted raw.
        QTest::newRow("showCompleted that is no Boolean reads as true")
            << Plant([](UserDefaults &d) { plantRaw(d, "showCompleted", "non"); })
            << Check([](const AppStore &s) { return s.showCompleted(); });
        // Sets both variable members away from their default of true and compares the whole value,
        // so the five members left at their defaults are checked as well.
        QTest::newRow("display with every member")
            << Plant([](UserDefaults &d) { d.setJson("display", displayObject(false, false)); })
            << Check([](const AppStore &s) {
                   DisplayProperties expected;
                   expected.key = false;
                   expected.updated = false;
                   return s.display() == expected;
               });
        // The planted object says key is false, yet key must read as true. One missing member
        // makes the store discard the whole object; it does not fill the gap and keep the members
        // that are there.
        QTest::newRow("display lacking updated reads as the whole default")
            << Plant([](UserDefaults &d) { d.setJson("display", displayObject(false, std::nullopt)); })
            << Check([](const AppStore &s) { return s.display() == DisplayProperties() && s.display().key; });
        // An unknown member, unlike a missing one, does no harm: avatar is ignored and the planted
        // key of false is kept.
        QTest::newRow("display with an extra member is read") << Plant([](UserDefaults &d) {
            QJsonObject object = displayObject(false, true);
            object.insert("avatar", true);
            d.setJson("display", object);
        }) << Check([](const AppStore &s) { return !s.display().key && s.display().updated; });
        // Broken JSON must end in the default display, just as an incomplete object does.
        QTest::newRow("display that is not JSON reads as the default")
            << Plant([](UserDefaults &d) { plantRaw(d, "display", "{key: oui"); })
            << Check([](const AppStore &s) { return s.display() == DisplayProperties(); });
        // The keys are not in alphabetical order, so a list sorted on its way through the file
        // would fail.
        QTest::newRow("favourites in their order") << Plant([](UserDefaults &d) {
            d.setStringList("favoriteProjects", {"WEB", "API", "MOB"});
        }) << Check([](const AppStore &s) {
            return s.favoriteProjects() == QStringList{"WEB", "API", "MOB"};
        });
        // An INI file has no mark for a list of one element: QSettings writes {"WEB"} like the
        // plain text WEB and loads it back as a string. The reader has to turn that string into a
        // list again, or the only favourite would be lost.
        QTest::newRow("one favourite survives the settings file")
            << Plant([](UserDefaults &d) { d.setStringList("favoriteProjects", {"WEB"}); })
            << Check([](const AppStore &s) { return s.favoriteProjects() == QStringList{"WEB"}; });
        QTest::newRow("team-wide activity")
            << Plant([](UserDefaults &d) { d.setBoolean("activityTeamWide", true); })
            << Check([](const AppStore &s) { return s.activityTeamWide(); });
        // QVariant::toBool would turn "1x" into true, as it does for nearly any text, so this row
        // fails if the store relies on that conversion in place of its own stricter reading.
        QTest::newRow("team-wide activity that is no Boolean reads as false")
            << Plant([](UserDefaults &d) { plantRaw(d, "activityTeamWide", "1x"); })
            << Check([](const AppStore &s) { return !s.activityTeamWide(); });
        QTest::newRow("dark appearance")
            << Plant([](UserDefaults &d) { d.setString("appearance", "dark"); })
            << Check([](const AppStore &s) { return s.appearance() == AppearanceMode::dark; });
        QTest::newRow("appearance Dark with a capital reads as system")
            << Plant([](UserDefaults &d) { d.setString("appearance", "Dark"); })
            << Check([](const AppStore &s) { return s.appearance() == AppearanceMode::system; });
        QTest::newRow("graphite accent")
            << Plant([](UserDefaults &d) { d.setString("accent", "graphite"); })
            << Check([](const AppStore &s) { return s.accentChoice() == AccentChoice::graphite; });
        QTest::newRow("accent Pink with a capital reads as indigo")
            << Plant([](UserDefaults &d) { d.setString("accent", "Pink"); })
            << Check([](const AppStore &s) { return s.accentChoice() == AccentChoice::indigo; });
        QTest::newRow("compact density")
            << Plant([](UserDefaults &d) { d.setString("density", "compact"); })
            << Check([](const AppStore &s) { return s.density() == RowDensity::compact; });
        QTest::newRow("unknown density reads as comfortable")
            << Plant([](UserDefaults &d) { d.setString("density", "dense"); })
            << Check([](const AppStore &s) { return s.density() == RowDensity::comfortable; });
    }
    void readsStoredValues()
    {
        QFETCH(Plant, plant);
        QFETCH(Check, check);
        StoreHarness harness;
        // Planting has to come before makeStore, because the check looks at what the store picked
        // up while starting.
        plant(harness.defaults());
        const auto store = harness.makeStore();
        QVERIFY(check(*store));
    }

    // Falling back to a default happens in memory only. Both entries planted here are unreadable
    // to the store, and both must still be in the file afterwards, so a value written by some
    // other program is not lost just by launching.
    void unreadableValuesAreNotRewritten()
    {
        StoreHarness harness;
        harness.defaults().setString("grouping", "Assignee");
        plantRaw(harness.defaults(), "display", "pas du JSON");
        const auto store = harness.makeStore();
        QCOMPARE(harness.defaults().string("grouping"), QString("Assignee"));
        // The planted text is not JSON, so it is compared through a plain QSettings and not
        // through the json() reader.
        QSettings settings(harness.defaults().fileName(), QSettings::IniFormat);
        QCOMPARE(settings.value("display").toString(), QString("pas du JSON"));
    }

    // A row gives the settings key, the value the file must hold once the preference has changed,
    // the assignment, and the signal to watch. Called with false, the lambda must assign the
    // default from startsWithDefaultsOnEmptySettings, since the test starts from an empty file; a
    // changed default has to be followed here.
    void everyAssignmentWritesAndOnlyAChangeNotifies_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<AssignTwice>("assign");
        // SIGNAL() yields plain text, which lets signals of different names share one column and
        // reach the text-based constructor of QSignalSpy.
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("layout") << "layout" << QVariant("board") << AssignTwice([](AppStore &s, bool change) {
            s.setLayout(change ? LayoutMode::board : LayoutMode::list);
        }) << QByteArray(SIGNAL(layoutChanged()));
        QTest::newRow("grouping") << "grouping" << QVariant("project")
                                  << AssignTwice([](AppStore &s, bool change) {
                                         s.setGrouping(change ? Grouping::project : Grouping::status);
                                     })
                                  << QByteArray(SIGNAL(groupingChanged()));
        QTest::newRow("ordering") << "ordering" << QVariant("key")
                                  << AssignTwice([](AppStore &s, bool change) {
                                         s.setOrdering(change ? Ordering::key : Ordering::priority);
                                     })
                                  << QByteArray(SIGNAL(orderingChanged()));
        // The flag is inverted because the default is true: false assigns true, the value already
        // held, and true assigns false.
        QTest::newRow("showCompleted")
            << "showCompleted" << QVariant(false)
            << AssignTwice([](AppStore &s, bool change) { s.setShowCompleted(!change); })
            << QByteArray(SIGNAL(showCompletedChanged()));
        QTest::newRow("activityTeamWide")
            << "activityTeamWide" << QVariant(true)
            << AssignTwice([](AppStore &s, bool change) { s.setActivityTeamWide(change); })
            << QByteArray(SIGNAL(activityTeamWideChanged()));
        QTest::newRow("appearance") << "appearance" << QVariant("light")
                                    << AssignTwice([](AppStore &s, bool change) {
                                           s.setAppearance(change ? AppearanceMode::light
                                                                  : AppearanceMode::system);
                                       })
                                    << QByteArray(SIGNAL(appearanceChanged()));
        QTest::newRow("accent") << "accent" << QVariant("orange")
                                << AssignTwice([](AppStore &s, bool change) {
                                       s.setAccentChoice(change ? AccentChoice::orange
                                                                : AccentChoice::indigo);
                                   })
                                << QByteArray(SIGNAL(accentChoiceChanged()));
        QTest::newRow("density") << "density" << QVariant("compact")
                                 << AssignTwice([](AppStore &s, bool change) {
                                        s.setDensity(change ? RowDensity::compact : RowDensity::comfortable);
                                    })
                                 << QByteArray(SIGNAL(densityChanged()));
        // The type of the written value also picks the comparison at the end of the test: bool,
        // string list, or text for the other rows.
        QTest::newRow("favoriteProjects")
            << "favoriteProjects" << QVariant(QStringList{"WEB"})
            << AssignTwice([](AppStore &s, bool change) {
                   s.setFavoriteProjects(change ? QStringList{"WEB"} : QStringList());
               })
            << QByteArray(SIGNAL(favoriteProjectsChanged()));
    }
    // Separates two effects of a setter: it writes to the settings on each call, but it emits its
    // signal only when the value differs from the one held.
    void everyAssignmentWritesAndOnlyAChangeNotifies()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(AssignTwice, assign);
        QFETCH(QByteArray, signal);
        StoreHarness harness;
        const auto store = harness.makeStore();
        // The spy is attached once the store exists, so the counts cover only the assignments made
        // below.
        QSignalSpy spy(store.get(), signal.constData());

        // Nothing was planted, so the key can be in the file afterwards only because this
        // assignment wrote it, although the value stayed the same and no signal came.
        assign(*store, false);
        QCOMPARE(spy.count(), 0);
        QVERIFY2(QSettings(harness.defaults().fileName(), QSettings::IniFormat).contains(key),
                 "an unchanged assignment still writes");

        // The first call leaves the default and brings the count to 1. The second finds the value
        // already held, so the count stays at 1.
        assign(*store, true);
        QCOMPARE(spy.count(), 1);
        assign(*store, true);
        QCOMPARE(spy.count(), 1);

        // The value reads back from the file with its type, as the next launch will read it.
        if (written.typeId() == QMetaType::Bool)
            QCOMPARE(harness.defaults().boolean(key), written.toBool());
        else if (written.typeId() == QMetaType::QStringList)
            QCOMPARE(harness.defaults().stringList(key), written.toStringList());
        else
            QCOMPARE(harness.defaults().string(key), written.toString());
    }

    // Display has its own test because it is stored as a JSON object, while the table above
    // compares only Booleans, string lists and texts. The rule is the same: assigning the default
    // to a fresh store writes it without notifying.
    void displayIsWrittenAsItsJsonObject()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QSignalSpy spy(store.get(), &AppStore::displayChanged);
        store->setDisplay(DisplayProperties());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(harness.defaults().json("display"), QJsonValue(DisplayProperties().toJson()));

        // Turns one property on and another off, so the value read back differs from the default
        // in both directions.
        DisplayProperties display;
        display.type = true;
        display.dueDate = false;
        store->setDisplay(display);
        QCOMPARE(spy.count(), 1);
        // A second store from the same harness has to take the value from the settings, which
        // shows that the written object is complete enough to be read.
        QCOMPARE(harness.makeStore()->display(), display);
    }

    // Every value assigned here differs from its default, so a preference that was not saved comes
    // back as the default and fails its comparison. Display is left to
    // displayIsWrittenAsItsJsonObject.
    void relaunchReadsBackEveryAssignedPreference()
    {
        StoreHarness harness;
        {
            // The block lets go of the first store before the next one is made, as quitting and
            // launching again would. The harness outlives both and keeps the settings between
            // them.
            const auto store = harness.makeStore();
            store->setLayout(LayoutMode::board);
            store->setGrouping(Grouping::none);
            store->setOrdering(Ordering::created);
            store->setShowCompleted(false);
            store->setActivityTeamWide(true);
            store->setAppearance(AppearanceMode::dark);
            store->setAccentChoice(AccentChoice::pink);
            store->setDensity(RowDensity::compact);
            store->toggleFavorite("MOB");
        }
        const auto relaunched = harness.makeStore();
        QCOMPARE(relaunched->layout(), LayoutMode::board);
        QCOMPARE(relaunched->grouping(), Grouping::none);
        QCOMPARE(relaunched->ordering(), Ordering::created);
        QCOMPARE(relaunched->showCompleted(), false);
        QCOMPARE(relaunched->activityTeamWide(), true);
        QCOMPARE(relaunched->appearance(), AppearanceMode::dark);
        QCOMPARE(relaunched->accentChoice(), AccentChoice::pink);
        QCOMPARE(relaunched->density(), RowDensity::compact);
        QCOMPARE(relaunched->favoriteProjects(), QStringList{"MOB"});
    }

    // Applying the appearance and publishing the accent do not follow the change-only rule of the
    // signals. The first value assigned to each, system and indigo, is the one already held, yet
    // it must show up in the recorded list.
    void appearanceIsAppliedAndAccentPublishedOnEveryAssignment()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        // Starting the store has already published one accent, which would come first in the list
        // compared below. No appearance is applied at the start, so that list needs no clearing.
        harness.publishedAccents.clear();
        store->setAppearance(AppearanceMode::system);
        store->setAppearance(AppearanceMode::dark);
        store->setAccentChoice(AccentChoice::indigo);
        store->setAccentChoice(AccentChoice::blue);
        QCOMPARE(harness.appliedAppearances,
                 (QList<AppearanceMode>{AppearanceMode::system, AppearanceMode::dark}));
        QCOMPARE(harness.publishedAccents, (QList<AccentChoice>{AccentChoice::indigo, AccentChoice::blue}));
        // Applying on request takes no mode; it must go by the one the store holds, which is dark
        // by now.
        store->applyAppearance();
        QCOMPARE(harness.appliedAppearances.last(), AppearanceMode::dark);
    }

    // Covers state that a fresh store holds as empty filter text, empty filters, a closed palette
    // and the scope of my issues. The last column is the total number of signals over all calls in
    // the lambda, so rows with two calls show whether the second value counted as equal to the
    // first.
    void assigningNotifiesOnlyOnChange_data()
    {
        QTest::addColumn<Assign>("assign");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("notifications");
        QTest::newRow("same filter text") << Assign([](AppStore &s) { s.setFilterText(""); })
                                          << QByteArray(SIGNAL(filterTextChanged())) << 0;
        QTest::newRow("new filter text") << Assign([](AppStore &s) { s.setFilterText("crash"); })
                                         << QByteArray(SIGNAL(filterTextChanged())) << 1;
        QTest::newRow("same empty filters") << Assign([](AppStore &s) { s.setFilters(IssueFilters()); })
                                            << QByteArray(SIGNAL(filtersChanged())) << 0;
        QTest::newRow("a label filter") << Assign([](AppStore &s) {
            IssueFilters filters;
            filters.labels.insert("ux");
            s.setFilters(filters);
        }) << QByteArray(SIGNAL(filtersChanged()))
                                        << 1;
        QTest::newRow("closed palette stays closed")
            << Assign([](AppStore &s) { s.setPalette(std::nullopt); }) << QByteArray(SIGNAL(paletteChanged()))
            << 0;
        // Opening the palette gives the first signal; the second call passes an equal mode and
        // adds none.
        QTest::newRow("palette opened twice on the same picker") << Assign([](AppStore &s) {
            s.setPalette(PaletteMode::picker(PickerKind::status, {"WEB-1", "WEB-2"}));
            s.setPalette(PaletteMode::picker(PickerKind::status, {"WEB-1", "WEB-2"}));
        }) << QByteArray(SIGNAL(paletteChanged())) << 1;
        // A picker holds its keys in order, so the reversed list is a different value: one signal
        // for opening and one for the swap make 2.
        QTest::newRow("picker keys in another order are another palette") << Assign([](AppStore &s) {
            s.setPalette(PaletteMode::picker(PickerKind::status, {"WEB-1", "WEB-2"}));
            s.setPalette(PaletteMode::picker(PickerKind::status, {"WEB-2", "WEB-1"}));
        }) << QByteArray(SIGNAL(paletteChanged())) << 2;
        // Checked keys compare as a set, in contrast to the picker above: the reversed order is
        // equal, and only the first call notifies.
        QTest::newRow("the same checked keys") << Assign([](AppStore &s) {
            s.setChecked({"WEB-1", "WEB-2"});
            s.setChecked({"WEB-2", "WEB-1"});
        }) << QByteArray(SIGNAL(checkedChanged()))
                                               << 1;
        QTest::newRow("equal uploading map") << Assign([](AppStore &s) {
            s.setUploading({{"WEB-1", 2}});
            s.setUploading({{"WEB-1", 2}});
        }) << QByteArray(SIGNAL(uploadingChanged()))
                                             << 1;
        QTest::newRow("the same scope") << Assign([](AppStore &s) { s.setScope(IssueScope::myIssues()); })
                                        << QByteArray(SIGNAL(scopeChanged())) << 0;
        // The view is part of the scope. Going from my issues to all of WEB is one change, and
        // going from all to backlog within WEB is another, which makes 2.
        QTest::newRow("the same project in another view") << Assign([](AppStore &s) {
            s.setScope(IssueScope::project("WEB", ProjectView::all));
            s.setScope(IssueScope::project("WEB", ProjectView::backlog));
        }) << QByteArray(SIGNAL(scopeChanged())) << 2;
    }
    void assigningNotifiesOnlyOnChange()
    {
        QFETCH(Assign, assign);
        QFETCH(QByteArray, signal);
        QFETCH(int, notifications);
        StoreHarness harness;
        const auto store = harness.makeStore();
        QSignalSpy spy(store.get(), signal.constData());
        assign(*store);
        // The count is taken without running the event loop, so the setters must emit their
        // signals before they return.
        QCOMPARE(spy.count(), notifications);
    }

    // These methods edit a list the store already holds instead of receiving a new value to
    // compare, so each call notifies even when the list ends up as it was.
    void changingInPlaceAlwaysNotifies()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QSignalSpy favorites(store.get(), &AppStore::favoriteProjectsChanged);
        // The first toggle adds WEB and the second removes it: the list is empty again, but its
        // readers were told twice.
        store->toggleFavorite("WEB");
        store->toggleFavorite("WEB");
        QCOMPARE(favorites.count(), 2);

        // Removing a toast that is not shown leaves the list as it was, and still tells its readers.
        QSignalSpy toasts(store.get(), &AppStore::toastsChanged);
        store->dismissToast(QUuid::createUuid());
        QCOMPARE(toasts.count(), 1);
        QVERIFY(store->toasts().isEmpty());
    }

    // The stored list is planted before the store starts, then each key in toggled is toggled in
    // turn. A key that is present is removed, and one that is absent is appended.
    void toggleFavorite_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("adds at the end")
            << QStringList{"WEB", "API"} << QStringList{"MOB"} << QStringList{"WEB", "API", "MOB"};
        QTest::newRow("removes keeping the order")
            << QStringList{"WEB", "API", "MOB"} << QStringList{"API"} << QStringList{"WEB", "MOB"};
        QTest::newRow("twice on a new key leaves the list")
            << QStringList{"WEB"} << QStringList{"API", "API"} << QStringList{"WEB"};
        // Toggling WEB on {WEB, API} leaves {API}, and toggling it again appends it, giving {API,
        // WEB}. The former position is not remembered.
        QTest::newRow("off and on moves it to the end")
            << QStringList{"WEB", "API"} << QStringList{"WEB", "WEB"} << QStringList{"API", "WEB"};
        // Duplicates in the file are kept when read. One toggle removes the WEB at the front and
        // leaves the later one, so the project is still a favourite afterwards.
        QTest::newRow("only the first of duplicates goes")
            << QStringList{"WEB", "API", "WEB"} << QStringList{"WEB"} << QStringList{"API", "WEB"};
        // web does not match WEB, so the toggle adds a second key instead of removing the first.
        QTest::newRow("keys compare exactly")
            << QStringList{"WEB"} << QStringList{"web"} << QStringList{"WEB", "web"};
    }
    void toggleFavorite()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, expected);
        StoreHarness harness;
        harness.defaults().setStringList("favoriteProjects", stored);
        const auto store = harness.makeStore();
        for (const QString &key : toggled)
            store->toggleFavorite(key);
        QCOMPARE(store->favoriteProjects(), expected);
        // The file must agree with the store after the last toggle, since it is what the next
        // launch will read.
        QCOMPARE(harness.defaults().stringList("favoriteProjects"), expected);
    }
};

// Supplies a main with a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
