#include "views/components/PropertyChip.h"

#include "store/AppStore.h"
#include "views/components/OptionListView.h"

PropertyChip::PropertyChip(AppStore &store, PickerKind kind, QStringList keys, const QString &title,
                           QWidget *parent)
    : GlassChip(title, false, parent)
    , m_store(store)
    , m_kind(kind)
    , m_keys(std::move(keys))
{
    setContent([this](Dismiss dismiss) { return makeList(std::move(dismiss)); });
    // Everything the rows are made from: the issues and their caches, and what can be chosen for them.
    for (auto changed : {&AppStore::issuesChanged, &AppStore::detailsChanged, &AppStore::myOpenIssuesChanged,
                         &AppStore::transitionsChanged, &AppStore::projectStatusesChanged,
                         &AppStore::prioritiesChanged, &AppStore::assignablesChanged, &AppStore::meChanged,
                         &AppStore::availableAssigneesChanged, &AppStore::availableLabelsChanged})
        connect(&m_store, changed, this, &PropertyChip::refreshList);
}

void PropertyChip::setKeys(QStringList keys)
{
    if (keys == m_keys)
        return;
    m_keys = std::move(keys);
    refreshList();
}

QString PropertyChip::placeholder(PickerKind kind)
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

QWidget *PropertyChip::makeList(Dismiss dismiss)
{
    auto *list = new OptionListView(placeholder(m_kind), m_store.options(m_kind, m_keys), std::move(dismiss));
    if (m_kind == PickerKind::labels) {
        list->offerCreation([this](const QString &label) { createLabel(label); },
                            [](const QString &label) {
                                return QStringLiteral("Créer l'étiquette « ") + label + QStringLiteral(" »");
                            });
    }
    m_list = list;
    return list;
}

void PropertyChip::refreshList()
{
    if (m_list)
        m_list->setItems(m_store.options(m_kind, m_keys));
}

void PropertyChip::createLabel(const QString &label)
{
    for (const QString &key : std::as_const(m_keys)) {
        const std::optional<Issue> issue = m_store.issue(key);
        if (!issue || issue->labels.contains(label))
            continue;
        m_store.setLabels(issue->labels + QStringList{label}, key);
    }
}
