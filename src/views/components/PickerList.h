#pragma once

#include "store/PickerKind.h"

#include <QString>
#include <QStringList>

#include <functional>

class AppStore;
class OptionListView;
class QWidget;

// The option list of one of the store's pickers (status, priority, assignee or labels) for some issues, as
// every popover shows it: the store's rows (AppStore::options()), read again whenever the store announces
// that picker options may have changed (AppStore::pickerOptionsChanged()), and, for labels where the host
// allows it, a row that creates a label from the typed text (AppStore::addLabel()). The command palette's
// picker mode shows the same placeholder, rows and create row.
class PickerList
{
public:
    enum class Creation
    {
        none,
        // The labels list offers to create the typed label on the issues.
        labels,
    };

    // The query field's placeholder: "Statut…", "Priorité…", "Assigner à…", "Ajouter des étiquettes…".
    static QString placeholder(PickerKind kind);
    // The create row's title for a new label: "Créer l'étiquette « label »".
    static QString createLabelTitle(const QString &label);

    // A list of the picker's rows for the issues `keys()` names at each reading; `onDone` closes the host
    // once a row that does not keep it open has run. The list must not outlive the store.
    static OptionListView *make(AppStore &store, PickerKind kind, std::function<QStringList()> keys,
                                std::function<void()> onDone, Creation creation = Creation::none);
};
