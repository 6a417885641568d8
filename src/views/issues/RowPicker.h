#pragma once

#include "store/PickerKind.h"

#include <QStringList>

class AppStore;
class OptionListView;
class QWidget;

// The picker behind the 22 × 22 buttons of rows and cards: the store's picker list (PickerList), 260 wide in
// a popover below the button, acting on the given keys; it offers no creation. Its rows follow the store
// while it is open, and it closes once a row that does not keep it open has run.
class RowPicker
{
public:
    static constexpr int size = 22;
    static constexpr int width = 260;

    // anchor: a widget covering the button, which the popover points at. The list lives as long as the
    // popover.
    static OptionListView *open(AppStore &store, PickerKind kind, const QStringList &keys, QWidget *anchor);
};
