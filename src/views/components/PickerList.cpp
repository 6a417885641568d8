/*
 * Builds option lists fed by the store. The rows are read once at construction and again on the
 * store's change signal, each time for the keys the caller's function returns at that moment.
 */
#include "views/components/PickerList.h"

#include "store/AppStore.h"
#include "views/components/OptionListView.h"

QString PickerList::placeholder(PickerKind kind)
{
    switch (kind) {
    case PickerKind::status:
        return QStringLiteral("Statut…");
    case PickerKind::priority:
        return QStringLiteral("Priorité…");
    case PickerKind::assignee:
        return QStringLiteral("Assigner à…");
    case PickerKind::labels:
        return QStringLiteral("Ajouter des étiquettes…");
    }
    Q_UNREACHABLE();
    return {};
}

QString PickerList::createLabelTitle(const QString &label)
{
    return QStringLiteral("Créer l'étiquette « ") + label + QStringLiteral(" »");
}

OptionListView *PickerList::make(AppStore &store, PickerKind kind, std::function<QStringList()> keys,
                                 std::function<void()> onDone, Creation creation)
{
    auto *list = new OptionListView(placeholder(kind), store.options(kind, keys()), std::move(onDone));
    if (kind == PickerKind::labels && creation == Creation::labels) {
        // `keys()` runs when the row is used, so the label goes to the issues named then, not to
        // those named when the list was made.
        list->offerCreation([&store, keys](const QString &label) { store.addLabel(label, keys()); },
                            createLabelTitle);
    }
    // With the list as context object, Qt drops the connection when the list is destroyed, so the
    // captured pointer is not used afterwards.
    QObject::connect(&store, &AppStore::pickerOptionsChanged, list,
                     [&store, list, kind, keys] { list->setItems(store.options(kind, keys())); });
    return list;
}
