/*
 * Builds a picker list for a fixed set of keys and opens it in a popover on the anchor.
 */
#include "RowPicker.h"

#include "views/components/OptionListView.h"
#include "views/components/PickerList.h"
#include "views/components/Popover.h"

#include <QPointer>

#include <memory>

OptionListView *RowPicker::open(AppStore &store, PickerKind kind, const QStringList &keys, QWidget *anchor)
{
    // The list needs its closing callback before the popover exists, so both share this pointer,
    // filled in below; it turns null once the popover is destroyed.
    auto popover = std::make_shared<QPointer<Popover>>();
    OptionListView *list = PickerList::make(
        store, kind, [keys] { return keys; },
        [popover] {
            if (*popover)
                (*popover)->close();
        });
    *popover = new Popover(anchor, list, width);
    (*popover)->open();
    return list;
}
