/*
 * Works out the keyboard's path through controls from where they are on screen. stopsIn gathers an
 * area's stops and ordered sorts them into rows; step then finds the focus in such a list and
 * passes the neighbour to focus, which also scrolls it into view. Nothing is kept between calls,
 * so a list describes the layout only at the time it was made.
 */
#include "views/components/TabOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

// Room kept around a control brought into view, for its ring and a little of what surrounds it.
constexpr int ringRoom = 8;

} // namespace

namespace TabOrder {

bool isStop(const QWidget &widget, const QWidget &window)
{
    if (!(widget.focusPolicy() & Qt::TabFocus) || !widget.isVisible() || !widget.isEnabled() ||
        widget.focusProxy() || widget.window() != &window)
        return false;
    const auto *button = qobject_cast<const QAbstractButton *>(&widget);
    return !(button && button->isCheckable() && !button->isChecked() &&
             (button->autoExclusive() || (button->group() && button->group()->exclusive())));
}

QList<QWidget *> ordered(QList<Place> places)
{
    // Sorting by middles brings the controls of a row together before the rows are cut. Equal
    // middles keep the order they came in.
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return std::pair(a.band, a.rect.center().y()) < std::pair(b.band, b.rect.center().y());
    });
    // A control whose top lies above the middle of the row's first one belongs to that row.
    for (qsizetype first = 0; first < places.size();) {
        qsizetype end = first + 1;
        const Place &head = places.at(first);
        // Each control is compared with the row's first, not with the one before it, so a
        // staircase of controls doesn't run into one endless row. Take a first chip from 0 to 20,
        // its middle at 9: a tile starting at 4 joins its row, a button starting at 30 opens the
        // next.
        while (end < places.size() && places.at(end).band == head.band &&
               places.at(end).rect.top() < head.rect.center().y())
            ++end;
        std::stable_sort(places.begin() + first, places.begin() + end,
                         [](const Place &a, const Place &b) { return a.rect.left() < b.rect.left(); });
        first = end;
    }
    QList<QWidget *> widgets;
    widgets.reserve(places.size());
    for (const Place &place : std::as_const(places))
        widgets.append(place.widget);
    return widgets;
}

QList<QWidget *> stopsIn(const QWidget &area, const QWidget *alsoThis)
{
    QList<Place> places;
    for (QWidget *widget : area.findChildren<QWidget *>()) {
        // Positions are mapped to the area, as controls nested at different depths can be compared
        // only in one frame. The extra widget must still be visible.
        if (isStop(*widget, *area.window()) || (widget == alsoThis && widget->isVisible()))
            places.append({widget, 0, QRect(widget->mapTo(&area, QPoint()), widget->size())});
    }
    return ordered(std::move(places));
}

void focus(QWidget &stop, bool next)
{
    stop.setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Each scrolled area around it shows it, the innermost first.
    for (QWidget *parent = stop.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent);
            area && area->widget() && area->widget()->isAncestorOf(&stop))
            area->ensureWidgetVisible(&stop, ringRoom, ringRoom);
    }
}

bool step(const QList<QWidget *> &stops, bool next, bool wrap)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || stops.isEmpty())
        return false;
    qsizetype to = -1;
    if (const qsizetype at = stops.indexOf(focused); at >= 0) {
        to = at + (next ? 1 : -1);
    } else {
        const auto held = std::find_if(stops.cbegin(), stops.cend(), [focused](const QWidget *stop) {
            return focused->isAncestorOf(stop);
        });
        if (held == stops.cend())
            return false;
        // The first held stop is itself the next one, so only a step back subtracts. If the
        // focused container first holds stop 1, Tab goes to 1 and Maj+Tab to 0.
        to = (held - stops.cbegin()) - (next ? 0 : 1);
    }
    if (to < 0 || to >= stops.size()) {
        if (!wrap)
            return false;
        // With three stops, a step on from 2 gives 3 and comes round to 0; a step back from 0
        // gives -1 and comes round to 2.
        to = to < 0 ? stops.size() - 1 : 0;
    }
    focus(*stops.at(to), next);
    return true;
}

} // namespace TabOrder
