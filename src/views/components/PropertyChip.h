#pragma once

#include "store/PickerKind.h"
#include "views/components/GlassChip.h"

#include <QPointer>
#include <QStringList>

class AppStore;
class OptionListView;

// A chip that edits one property (status, priority, assignee or labels) of some issues: its panel is the
// store's picker list for that property and those issues (PickerList), which follows the store while it is
// open; the labels list also creates a label from the typed text. The host gives the title and icon of the
// current value.
class PropertyChip : public GlassChip
{
    Q_OBJECT

public:
    PropertyChip(AppStore &store, PickerKind kind, QStringList keys, const QString &title,
                 QWidget *parent = nullptr);

    PickerKind kind() const { return m_kind; }
    const QStringList &keys() const { return m_keys; }
    void setKeys(QStringList keys);

private:
    QWidget *makeList(Dismiss dismiss);

    AppStore &m_store;
    PickerKind m_kind;
    QStringList m_keys;
    QPointer<OptionListView> m_list;
};
