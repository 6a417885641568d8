#pragma once

#include "store/DisplayProperties.h"

#include <QList>
#include <QWidget>

class AppStore;
class QAbstractButton;
class QCheckBox;
class QComboBox;

// How the issues screen shows its issues: the list's grouping (which the board does not follow, so it is
// disabled there), the ordering, whether finished issues show, and which fields the rows carry. Every control
// writes the store's preference as soon as it changes, with no apply step, and follows the store when the
// preference changes elsewhere.
class DisplayOptionsView : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayOptionsView(AppStore &store, QWidget *parent = nullptr);

    QComboBox &groupingPicker() const { return *m_grouping; }
    QComboBox &orderingPicker() const { return *m_ordering; }
    QCheckBox &completedSwitch() const { return *m_showCompleted; }
    // In the order of DisplayProperties::fields().
    const QList<QAbstractButton *> &propertyToggles() const { return m_toggles; }

    static constexpr int width = 320;

private:
    void follow();

    AppStore &m_store;
    QComboBox *m_grouping;
    QComboBox *m_ordering;
    QCheckBox *m_showCompleted;
    QList<QAbstractButton *> m_toggles;
};
