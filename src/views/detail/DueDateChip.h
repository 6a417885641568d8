#pragma once

#include "models/Issue.h"
#include "views/components/GlassChip.h"

#include <QDate>
#include <QDateTime>

#include <optional>

class AppStore;
class QCalendarWidget;

// The issue's due date as a chip of the properties bar: "Aujourd'hui", "Demain", "Hier", the day and
// month, or "Échéance" without one; its calendar turns red while the date is past and the issue open. A
// click opens a calendar on the due date (today without one) with "Valider" (Return), and "Retirer" when
// there is a date; either changes the date through the store and closes at once. Any other way of closing
// forgets the day picked.
class DueDateChip : public GlassChip
{
    Q_OBJECT

public:
    DueDateChip(AppStore &store, const Issue &issue, QWidget *parent = nullptr);

    // The issue as the store holds it now.
    void update(const Issue &issue);

    static QString titleFor(const std::optional<QDate> &due, const QDateTime &now);
    // Due before the start of today, and neither done nor cancelled.
    static bool isOverdue(const Issue &issue, QDate today);

    // The open panel's calendar, its "Valider" and "Retirer" (null when absent or closed).
    QCalendarWidget *calendar() const;
    QAbstractButton *validateButton() const;
    QAbstractButton *removeButton() const;

private:
    QWidget *makePanel(Dismiss dismiss);

    AppStore &m_store;
    Issue m_issue;
};
