#pragma once

#include "models/IssueStatus.h"
#include "models/JiraUser.h"
#include "store/IssueFilters.h"

#include <QList>
#include <QScrollArea>
#include <QString>

class ActiveFilterChip;
class AppStore;
class QToolButton;

// The strip above the issues that says what the list is narrowed to: one chip per filtered field, each
// removing its field's filter when clicked, then "Tout effacer". It scrolls sideways without a scroll bar,
// also under a vertical wheel, when the chips are wider than the screen.
class ActiveFiltersBar : public QScrollArea
{
    Q_OBJECT

public:
    // One chip: `id` names the field ("status", "priority", "assignee", "labels", "types"), `field` is its
    // French name and `value` the values filtered on.
    struct Chip
    {
        QString id;
        QString field;
        QString value;

        bool operator==(const Chip &) const = default;
    };

    // What the loaded issues offer, to put names on the filtered values.
    struct Available
    {
        QList<IssueStatus> statuses;
        QList<JiraUser> assignees;
    };

    explicit ActiveFiltersBar(AppStore &store, QWidget *parent = nullptr);

    // The chips of the filters, in field order, for the fields whose set is not empty. Statuses follow the
    // offered order (only their count when none is offered any more), priorities run from the most urgent,
    // and names, labels and types are sorted by code point, an assignee no longer offered reading "?".
    static QList<Chip> chips(const IssueFilters &filters, const Available &available);
    // Empties the set of the chip's field.
    static void clearField(IssueFilters &filters, const QString &id);

    // The chip widget of a field, shown only while that field is filtered.
    ActiveFilterChip *chip(const QString &id) const;
    QToolButton &clearAllButton() const { return *m_clearAll; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void refresh();
    void tintClearAll();

    AppStore &m_store;
    QList<std::pair<QString, ActiveFilterChip *>> m_chips;
    QToolButton *m_clearAll;
};
