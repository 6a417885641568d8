/*
 * Binds each display preference to a control in both directions. A user's action writes straight
 * to the store, whose change signals all lead to follow(), which sets every control from the store
 * again. Controls that offer a choice are filled from the same ordered lists that follow()
 * searches, so a position in a control and a position in its list mean the same value. The writes
 * listen to signals of user actions, which keeps the refresh from writing back to the store.
 */
#include "views/settings/AppearanceSettings.h"

#include "store/AppStore.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/SettingsPage.h"
#include "views/components/SettingsSection.h"
#include "views/components/SettingsSwitch.h"
#include "views/components/ToneLabel.h"
#include "views/settings/AccentSwatch.h"
#include "views/settings/ThemeTile.h"
#include "views/theme/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString layoutLabel(LayoutMode mode)
{
    return mode == LayoutMode::list ? QStringLiteral("Liste") : QStringLiteral("Tableau");
}

// Fills the box in the order of the cases, without sorting or filtering. The handlers turn an
// index back into a value with at(index) on the same list, so an entry added here alone would
// shift the choices or run past the end of the list.
template<typename Case, typename Label>
QComboBox *popUp(const QString &name, const QList<Case> &cases, Label labelOf, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    for (const Case value : cases)
        box->addItem(labelOf(value));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Shows the store's value without announcing it as a change. The handlers use activated, which Qt
// emits only for a user's choice; the blocker also silences the box's index signals. A value
// absent from the cases gives index -1, which leaves the box with no selection.
template<typename Case>
void showCurrent(QComboBox *box, const QList<Case> &cases, Case current)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(int(cases.indexOf(current)));
}

} // namespace

AppearanceSettings::AppearanceSettings(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("appearanceSettings"));
    QVBoxLayout *column = SettingsPage::scrollingColumn(this);
    QWidget *content = column->parentWidget();

    auto *theme = new SettingsSection(QStringLiteral("Thème"), content);
    auto *tiles = new QWidget(theme);
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 4, 0, 4);
    tileRow->setSpacing(14);
    tileRow->addStretch(1);
    for (const AppearanceMode mode : allAppearanceModes()) {
        auto *tile = new ThemeTile(mode, tiles);
        // The click handler only writes the mode to the store; the tile's selected look is set in
        // follow(), so it shows what the store holds. The mode is captured by value because the
        // loop variable is gone when the click comes.
        connect(tile, &ThemeTile::clicked, this, [this, mode] { m_store.setAppearance(mode); });
        tileRow->addWidget(tile, 0, Qt::AlignVCenter);
        m_tiles.append(tile);
    }
    tileRow->addStretch(1);
    theme->addRow(tiles);
    column->addWidget(theme);

    auto *accent = new SettingsSection(QStringLiteral("Couleur d'accent"), content);
    auto *swatches = new QWidget(accent);
    auto *swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 2, 0, 2);
    swatchRow->setSpacing(12 - 6); // the swatches carry their 3-point ring margin on each side
    for (const AccentChoice choice : allAccentChoices()) {
        auto *swatch = new AccentSwatch(choice, swatches);
        // The swatch is not checkable, so a click alone does not move the check mark: the store's
        // accent change does, through follow().
        connect(swatch, &AccentSwatch::clicked, this, [this, choice] { m_store.setAccentChoice(choice); });
        swatchRow->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.append(swatch);
    }
    swatchRow->addStretch(1);
    m_accentName = new ToneLabel(QString(), TextStyle::secondary, Theme::font(13), swatches);
    m_accentName->setObjectName(QStringLiteral("accentName"));
    swatchRow->addWidget(m_accentName, 0, Qt::AlignVCenter);
    accent->addRow(swatches);
    column->addWidget(accent);

    auto *list = new SettingsSection(QStringLiteral("Liste"), content);
    // The labels are added in the order of allRowDensities(), which the handler below and follow()
    // both index, so the three uses must keep the same list.
    QStringList densities;
    for (const RowDensity density : allRowDensities())
        densities.append(label(density));
    m_density = new SegmentedPicker(QStringLiteral("Densité"), densities, list);
    connect(m_density, &SegmentedPicker::chosen, this,
            [this](int index) { m_store.setDensity(allRowDensities().at(index)); });
    list->addRow(QStringLiteral("Densité"), m_density);
    column->addWidget(list);

    auto *issues = new SettingsSection(QStringLiteral("Vue des tickets"), content);
    m_layout = popUp(QStringLiteral("Disposition"), allLayoutModes(), layoutLabel, issues);
    m_grouping = popUp(
        QStringLiteral("Regrouper par"), allGroupings(), [](Grouping grouping) { return label(grouping); },
        issues);
    m_ordering = popUp(
        QStringLiteral("Trier par"), allOrderings(), [](Ordering ordering) { return label(ordering); },
        issues);
    m_showCompleted = new SettingsSwitch(QStringLiteral("Afficher les tickets terminés"), issues);
    issues->addRow(QStringLiteral("Disposition"), m_layout);
    issues->addRow(QStringLiteral("Regrouper par"), m_grouping);
    issues->addRow(QStringLiteral("Trier par"), m_ordering);
    issues->addRow(QStringLiteral("Afficher les tickets terminés"), m_showCompleted);
    // Each handler maps the chosen row back through the list its box was filled from: row 0 of the
    // first box is the first of allLayoutModes().
    connect(m_layout, &QComboBox::activated, this,
            [this](int index) { m_store.setLayout(allLayoutModes().at(index)); });
    connect(m_grouping, &QComboBox::activated, this,
            [this](int index) { m_store.setGrouping(allGroupings().at(index)); });
    connect(m_ordering, &QComboBox::activated, this,
            [this](int index) { m_store.setOrdering(allOrderings().at(index)); });
    // clicked is used and not toggled, because toggled also fires when the program sets the
    // switch.
    connect(m_showCompleted, &SettingsSwitch::clicked, this,
            [this](bool on) { m_store.setShowCompleted(on); });
    column->addWidget(issues);

    auto *shown = new SettingsSection(QStringLiteral("Propriétés dans la liste"), content);
    // The switches are appended in the order of the fields, which lets follow() pair switch and
    // flag by index alone. Each handler keeps its own pointer to member, so one lambda serves all
    // the flags.
    for (const DisplayProperties::Field &property : DisplayProperties::fields()) {
        auto *toggle = new SettingsSwitch(property.settingsTitle, shown);
        // Only this flag changes; the other six keep the store's values of the moment.
        connect(toggle, &SettingsSwitch::clicked, this, [this, flag = property.flag](bool on) {
            // The store's properties are copied at the time of the click, not when the page is
            // built. If another flag was turned off elsewhere in between, it stays off after this
            // write.
            DisplayProperties display = m_store.display();
            display.*flag = on;
            m_store.setDisplay(display);
        });
        shown->addRow(property.settingsTitle, toggle);
        m_properties.append(toggle);
    }
    column->addWidget(shown);
    column->addStretch(1);

    // One slot serves all eight preferences, so the order in which the signals arrive does not
    // matter: each run sets the whole page from the store.
    for (auto changed :
         {&AppStore::appearanceChanged, &AppStore::accentChoiceChanged, &AppStore::densityChanged,
          &AppStore::layoutChanged, &AppStore::groupingChanged, &AppStore::orderingChanged,
          &AppStore::showCompletedChanged, &AppStore::displayChanged})
        connect(&store, changed, this, &AppearanceSettings::follow);
    // Gives the controls their first values; until this call they show what their constructors
    // left, not the preferences.
    follow();
}

void AppearanceSettings::follow()
{
    for (ThemeTile *tile : std::as_const(m_tiles))
        tile->setSelected(tile->mode() == m_store.appearance());
    for (AccentSwatch *swatch : std::as_const(m_swatches))
        swatch->setCurrent(swatch->accent() == m_store.accentChoice());
    // The name beside the swatches comes from the store as well, so it changes together with the
    // check mark.
    m_accentName->setText(label(m_store.accentChoice()));
    m_density->setCurrent(int(allRowDensities().indexOf(m_store.density())));
    showCurrent(m_layout, allLayoutModes(), m_store.layout());
    showCurrent(m_grouping, allGroupings(), m_store.grouping());
    showCurrent(m_ordering, allOrderings(), m_store.ordering());
    {
        // The scope ends the blocking right after the switch is set. Blocking silences toggled
        // too, for whoever listens to the switch, but does not stop it from repainting.
        const QSignalBlocker blocker(m_showCompleted);
        m_showCompleted->setChecked(m_store.showCompleted());
    }
    const DisplayProperties &display = m_store.display();
    // The size of m_properties bounds the loop, and fields() is read at the same index, which
    // holds because the constructor made one switch per field.
    for (qsizetype index = 0; index < m_properties.size(); ++index) {
        const QSignalBlocker blocker(m_properties[index]);
        m_properties[index]->setChecked(display.*(DisplayProperties::fields()[index].flag));
    }
}
