/*
 * Shows a due date as a chip and edits it in a calendar panel. update() replaces the chip's copy
 * of the issue, from which the title, the icon's colour and the next panel are drawn. The panel's
 * buttons write to the store and dismiss the panel without touching that copy, so the chip shows a
 * new date only once update() brings it.
 */
#include "views/detail/DueDateChip.h"

#include "models/FrenchDates.h"
#include "store/AppStore.h"
#include "views/components/GlassButton.h"
#include "views/components/Popover.h"
#include "views/components/ShortcutText.h"
#include "views/issues/DueBadge.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int dueIconSide = 13;
constexpr int panelPadding = 14;
constexpr int panelSpacing = 10;
const QColor overdueRed(255, 59, 48);

} // namespace

DueDateChip::DueDateChip(AppStore &store, const Issue &issue, QWidget *parent)
    : GlassChip(QString(), false, parent)
    , m_store(store)
    , m_issue(issue)
{
    setObjectName(QStringLiteral("dueDateChip"));
    // The colour is read when painting: the day may turn while the chip is on screen.
    setIcon(dueIconSide, [this](QPainter &painter, const QRectF &rect) {
        const bool overdue = isOverdue(m_issue, QDate::currentDate());
        Symbols::paint(painter, rect, u"calendar",
                       overdue ? overdueRed : Theme::text(palette(), TextStyle::primary));
    });
    setContent([this](Dismiss dismiss) { return makePanel(std::move(dismiss)); });
    // The calendar takes the keys once the panel is on screen: the arrows move the day, Return validates.
    connect(this, &GlassChip::presentedChanged, this, [this](bool presented) {
        // The signal also comes on closing, when there is nothing to focus; the lookup may find no
        // calendar as well.
        if (QCalendarWidget *shown = calendar(); presented && shown)
            shown->setFocus(Qt::PopupFocusReason);
    });
    update(issue);
}

void DueDateChip::update(const Issue &issue)
{
    m_issue = issue;
    setTitle(titleFor(issue.dueDate, QDateTime::currentDateTime()));
    // Qualified because update(const Issue &) hides the inherited overload. The repaint is asked
    // for explicitly: a change of status can alter the icon's colour while the title stays the
    // same.
    GlassChip::update();
}

QString DueDateChip::titleFor(const std::optional<QDate> &due, const QDateTime &now)
{
    return due ? DateTexts::dueLabel(*due, now) : QStringLiteral("Échéance");
}

bool DueDateChip::isOverdue(const Issue &issue, QDate today)
{
    // An issue without a date stops at the first operand, so the date is read only when there is
    // one.
    return issue.dueDate && DueBadge::isOverdue(*issue.dueDate, isClosed(issue.status.category()), today);
}

// Made at each opening, so the calendar starts on the date the issue has now.
QWidget *DueDateChip::makePanel(Dismiss dismiss)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("dueDatePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    column->setSpacing(panelSpacing);

    auto *calendar = new QCalendarWidget(panel);
    calendar->setObjectName(QStringLiteral("dueDateCalendar"));
    calendar->setAccessibleName(QStringLiteral("Échéance"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in French, in the week the desktop's language starts on.
    calendar->setLocale(FrenchDates::locale());
    // Must come after setLocale, which resets the first day of the week to that of the French
    // locale.
    calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
    calendar->setGridVisible(false);
    // With no due date, "Valider" pressed straight away therefore sets today.
    calendar->setSelectedDate(m_issue.dueDate.value_or(QDate::currentDate()));
    column->addWidget(calendar);

    auto *row = new QHBoxLayout;
    // Copied for the buttons, so they change the issue the panel was opened on even if update()
    // gives the chip another one meanwhile.
    const QString key = m_issue.key;
    if (m_issue.dueDate) {
        auto *remove = new GlassButton(QStringLiteral("Retirer"), GlassButton::Look::glass,
                                       GlassButton::ControlSize::regular, panel);
        remove->setObjectName(QStringLiteral("removeDueDate"));
        // A removal reads as one, in red.
        QPalette colours = remove->palette();
        colours.setColor(QPalette::WindowText, overdueRed);
        remove->setPalette(colours);
        // The panel is the connection's context, so the connection ends with it. The store is
        // called before dismiss, here and in "Valider".
        connect(remove, &QAbstractButton::clicked, panel, [this, key, dismiss] {
            m_store.setDueDate(std::nullopt, key);
            dismiss();
        });
        row->addWidget(remove);
    }
    row->addStretch(1);
    auto *validate = new GlassButton(QStringLiteral("Valider"), GlassButton::Look::prominent,
                                     GlassButton::ControlSize::regular, panel);
    validate->setObjectName(QStringLiteral("validateDueDate"));
    validate->setToolTip(ShortcutText::withShortcut(QStringLiteral("Valider"), QKeySequence(Qt::Key_Return)));
    connect(validate, &QAbstractButton::clicked, panel, [this, key, calendar, dismiss] {
        m_store.setDueDate(calendar->selectedDate(), key);
        dismiss();
    });
    row->addWidget(validate);
    column->addLayout(row);

    // Return, as the panel's default action, wherever the focus is inside it, but on a button the keyboard
    // reached ("Retirer") it presses that button, as Space does.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are distinct keys in Qt, so each needs its own shortcut.
        // The context limits both to focus within the panel. With the focus in the calendar's day
        // grid the cast below gives null and "Valider" is clicked; on "Retirer" it gives that
        // button.
        auto *shortcut = new QShortcut(QKeySequence(enter), panel);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, validate, [panel, validate] {
            auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            (focused && panel->isAncestorOf(focused) ? focused : validate)->click();
        });
    }
    return panel;
}

QCalendarWidget *DueDateChip::calendar() const
{
    // Searched for at each call rather than stored, because every opening builds a new panel and a
    // kept pointer could outlive its calendar.
    return popover() ? popover()->findChild<QCalendarWidget *>() : nullptr;
}

QAbstractButton *DueDateChip::validateButton() const
{
    // Found by the object name given in makePanel, so the two must change together; the same goes
    // for "Retirer".
    return popover() ? popover()->findChild<QAbstractButton *>(QStringLiteral("validateDueDate")) : nullptr;
}

QAbstractButton *DueDateChip::removeButton() const
{
    // Also null in an open panel when the issue had no date as it opened.
    return popover() ? popover()->findChild<QAbstractButton *>(QStringLiteral("removeDueDate")) : nullptr;
}
