#include "RowPicker.h"

#include "store/AppStore.h"
#include "views/components/OptionListView.h"
#include "views/components/Popover.h"
#include "views/components/PropertyChip.h"

#include <QPointer>

#include <memory>

OptionListView *RowPicker::open(AppStore &store, PickerKind kind, const QStringList &keys, QWidget *anchor)
{
    auto popover = std::make_shared<QPointer<Popover>>();
    auto *list = new OptionListView(PropertyChip::placeholder(kind), store.options(kind, keys), [popover] {
        if (*popover)
            (*popover)->close();
    });
    const auto refresh = [&store, list, kind, keys] { list->setItems(store.options(kind, keys)); };
    for (auto changed : {&AppStore::issuesChanged, &AppStore::projectStatusesChanged,
                         &AppStore::assignablesChanged, &AppStore::prioritiesChanged})
        QObject::connect(&store, changed, list, refresh);
    *popover = new Popover(anchor, list, 260);
    (*popover)->open();
    return list;
}
