#pragma once

#include "store/DisplayProperties.h"

#include <QList>
#include <QWidget>

class AccentSwatch;
class AppStore;
class QComboBox;
class QLabel;
class SegmentedPicker;
class SettingsSwitch;
class ThemeTile;

// The "Apparence" tab: every display preference of the store as a control. A control writes its preference
// the moment it changes, with no apply step, and follows the store when the preference is changed elsewhere
// (a menu, the palette, the list's display options).
class AppearanceSettings : public QWidget
{
    Q_OBJECT

public:
    explicit AppearanceSettings(AppStore &store, QWidget *parent = nullptr);

    // In the order of the appearance modes.
    const QList<ThemeTile *> &tiles() const { return m_tiles; }
    // In the order of the accent choices.
    const QList<AccentSwatch *> &swatches() const { return m_swatches; }
    QLabel &accentName() const { return *m_accentName; }
    SegmentedPicker &densityPicker() const { return *m_density; }
    QComboBox &layoutPicker() const { return *m_layout; }
    QComboBox &groupingPicker() const { return *m_grouping; }
    QComboBox &orderingPicker() const { return *m_ordering; }
    SettingsSwitch &completedSwitch() const { return *m_showCompleted; }
    // In the order of DisplayProperties::fields().
    const QList<SettingsSwitch *> &propertySwitches() const { return m_properties; }

private:
    void follow();

    AppStore &m_store;
    QList<ThemeTile *> m_tiles;
    QList<AccentSwatch *> m_swatches;
    QLabel *m_accentName;
    SegmentedPicker *m_density;
    QComboBox *m_layout;
    QComboBox *m_grouping;
    QComboBox *m_ordering;
    SettingsSwitch *m_showCompleted;
    QList<SettingsSwitch *> m_properties;
};
