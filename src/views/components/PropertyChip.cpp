/*
 * Connects a chip's panel to a store picker: the list is built when the chip asks for its content,
 * and the chip's keys stay the single source for what it shows.
 */
#include "views/components/PropertyChip.h"

#include "store/AppStore.h"
#include "views/components/OptionListView.h"
#include "views/components/PickerList.h"

PropertyChip::PropertyChip(AppStore &store, PickerKind kind, QStringList keys, const QString &title,
                           QWidget *parent)
    : GlassChip(title, false, parent)
    , m_store(store)
    , m_kind(kind)
    , m_keys(std::move(keys))
{
    setContent([this](Dismiss dismiss) { return makeList(std::move(dismiss)); });
}

void PropertyChip::setKeys(QStringList keys)
{
    if (keys == m_keys)
        return;
    m_keys = std::move(keys);
    // Null before the list is first made and once it is destroyed.
    if (m_list)
        m_list->setItems(m_store.options(m_kind, m_keys));
}

QWidget *PropertyChip::makeList(Dismiss dismiss)
{
    // The lambda reads `m_keys` at each call, so later refreshes follow `setKeys()`.
    m_list = PickerList::make(
        m_store, m_kind, [this] { return m_keys; }, std::move(dismiss), PickerList::Creation::labels);
    return m_list;
}
