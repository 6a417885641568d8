/*
 * Tells an issue's latest activity event in two ways: a glyph with a short day drawn in a list
 * row, and a sentence for the tool tip. painter and help are the entries that take the store; they
 * supply its status resolver and calendar to paint and description, which know nothing of the
 * store. Both stop at once for an issue without a latest event. Dates are converted to the
 * calendar's time zone before a day is read from them.
 */
#include "ActivityBadge.h"

#include "models/FrenchDates.h"
#include "models/Issue.h"
#include "store/AppStore.h"
#include "views/components/StatusIcon.h"
#include "views/components/ToolTipText.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <memory>
#include <optional>

namespace {

constexpr qreal glyphSize = 11;
constexpr qreal spacing = 4;

QFont badgeFont()
{
    return Theme::font(11.5);
}

// The resolver holds a reference to the store, not a copy, so the store has to outlive it.
ActivitySummary::StatusResolver resolverOf(const AppStore &store)
{
    return
        [&store](const QString &name, const QString &projectKey) { return store.status(name, projectKey); };
}

// "jeudi 20 mars à 09:30": the full date of an event, in the calendar's time zone.
QString momentText(const QDateTime &date, const UserCalendar &calendar)
{
    // Converted before the date is taken, as the day itself can differ: 20 March at 23:30 UTC is
    // 21 March at 00:30 one hour further east.
    const QDateTime local = date.toTimeZone(calendar.zone);
    return FrenchDates::format(local.date(), u"dddd d MMMM") + QStringLiteral(" à ") +
           FrenchDates::shortTime(local.time());
}

QString authorName(const ActivityEvent &event)
{
    return event.author ? event.author->name : QStringLiteral("Quelqu'un");
}

} // namespace

QString ActivityBadge::dayText(const QDateTime &date, const UserCalendar &calendar)
{
    return FrenchDates::format(date.toTimeZone(calendar.zone).date(), u"ddd d");
}

QString ActivityBadge::description(const Issue &issue, const ActivityEvent &event,
                                   const ActivitySummary::StatusResolver &resolve,
                                   const UserCalendar &calendar)
{
    const QString by =
        QStringLiteral(" par ") + authorName(event) + QStringLiteral(", ") + momentText(event.date, calendar);
    QString text;
    if (const auto *change = std::get_if<ActivityEvent::Status>(&event.kind)) {
        // A change that does not record its former status reads "?" before the arrow.
        const QString from =
            change->from ? resolve(*change->from, issue.projectKey).label() : QStringLiteral("?");
        text = from + QStringLiteral(" → ") + resolve(change->to, issue.projectKey).label() + by;
    } else if (const auto *assignment = std::get_if<ActivityEvent::Assignee>(&event.kind)) {
        // Without a new assignee, the event reads "Assigné à personne".
        text = QStringLiteral("Assigné à ") + assignment->to.value_or(QStringLiteral("personne")) + by;
    } else {
        text = QStringLiteral("Créé") + by;
    }

    // The event told above is not counted: 3 events give "+ 2 autres évènements", 2 give "+ 1
    // autre évènement", and a single one adds no line. The type is signed, so an empty list gives
    // -1 and not a huge number.
    const qsizetype others = issue.activity.size() - 1;
    if (others >= 1) {
        const QString plural = others == 1 ? QString() : QStringLiteral("s");
        text += QStringLiteral("\n+ ") + QString::number(others) + QStringLiteral(" autre") + plural +
                QStringLiteral(" évènement") + plural + QStringLiteral(" sur la période");
    }
    return text;
}

void ActivityBadge::paint(QPainter &painter, const QRectF &rect, const Issue &issue,
                          const ActivitySummary::StatusResolver &resolve, const UserCalendar &calendar,
                          const QPalette &palette)
{
    const std::optional<ActivityEvent> latest = issue.lastActivity();
    if (!latest)
        return;
    const QFont font = badgeFont();
    const QString day = dayText(latest->date, calendar);
    // The day gives way before the glyph does: in a rectangle 60 wide it gets at most 60 - 11 - 4
    // = 45 pixels and is elided beyond that.
    const qreal textWidth =
        std::min(QFontMetricsF(font).horizontalAdvance(day), rect.width() - glyphSize - spacing);
    // Laid out from the right edge: with that edge at 200 and a day 38 wide, the text starts at
    // 162 and the glyph at 162 - 4 - 11 = 147.
    const QRectF textRect(rect.right() - textWidth, rect.top(), textWidth, rect.height());
    const QRectF glyph(textRect.left() - spacing - glyphSize, rect.center().y() - glyphSize / 2, glyphSize,
                       glyphSize);
    const QColor secondary = Theme::text(palette, TextStyle::secondary);

    // The caller's painter goes on to other drawing, so the font and pen set here are undone by
    // the restore at the end.
    painter.save();
    // A status change shows the icon of the status it led to, an assignment a person, and whatever
    // else remains the plus of a creation, the same three cases as in description.
    if (const auto *change = std::get_if<ActivityEvent::Status>(&latest->kind))
        StatusIcon::paint(painter, glyph, resolve(change->to, issue.projectKey));
    else if (std::holds_alternative<ActivityEvent::Assignee>(latest->kind))
        Symbols::paint(painter, glyph, u"person.crop.circle", secondary);
    else
        Symbols::paint(painter, glyph, u"plus.circle", Theme::review());
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(day, Qt::ElideRight, textRect.width()));
    painter.restore();
}

IssueRowPainter::ActivityBadge ActivityBadge::painter(const AppStore &store)
{
    // The calendar is the store's clock, locale and time zone, which stay the same: made once, not per row.
    return [&store, calendar = std::make_shared<std::optional<UserCalendar>>()](
               QPainter &painter, const QRectF &rect, const Issue &issue) {
        // Filled at the first row painted. The shared pointer lets copies of this function use one
        // calendar, and lets the lambda fill it although its captures are const.
        if (!*calendar)
            *calendar = store.calendar();
        // The palette is read at each painting, unlike the calendar, so the badge follows a change
        // of colours.
        paint(painter, rect, issue, resolverOf(store), **calendar, QGuiApplication::palette());
    };
}

QString ActivityBadge::help(const AppStore &store, const Issue &issue)
{
    const std::optional<ActivityEvent> latest = issue.lastActivity();
    if (!latest)
        return {};
    // Names come from the tracker.
    return ToolTipText::plain(description(issue, *latest, resolverOf(store), store.calendar()));
}
