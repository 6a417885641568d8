#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The way Tab and Maj+Tab go through controls laid out on screen, as one list that Maj+Tab walks exactly
// reversed: band after band (a column beside another, a scrolled area above a fixed one), and in each band
// rows from the top down, each row from the left.
namespace TabOrder {

// Whether Tab stops at the widget now, in `window`: it takes Tab, is shown and enabled, and hands its focus
// to no proxy. Of a set of buttons of which one only is on (modes, a segmented choice), only the one that is
// on is a stop: the arrows move within the set, as in a tab bar.
bool isStop(const QWidget &widget, const QWidget &window);

// A stop and where it is drawn, in one frame for its whole band.
struct Place
{
    QWidget *widget = nullptr;
    int band = 0;
    QRect rect;
};

// The places' widgets in screen order: band by band, rows from the top down, each row from the left; controls
// of several heights side by side (chips, tiles) make one row.
QList<QWidget *> ordered(QList<Place> places);

// The stops inside `area`, in the order it draws them. `alsoThis`, when it lies inside the area, takes its
// place among them even if it is no stop: the focus sitting on a view that Tab does not stop at.
QList<QWidget *> stopsIn(const QWidget &area, const QWidget *alsoThis = nullptr);

// Gives the keyboard to `stop` as Tab (next) or Maj+Tab does, and brings it into view in every scrolled area
// around it.
void focus(QWidget &stop, bool next);

// Moves the keyboard one stop on, or back, along `stops`, from the focus: on a stop, or on a widget holding
// some of them (Tab then goes to the first it holds, Maj+Tab to the stop before that one). Past either end it
// comes round to the other when `wrap`. False, with the focus left alone, when it is none of these or the
// step would leave the list.
bool step(const QList<QWidget *> &stops, bool next, bool wrap);

} // namespace TabOrder
