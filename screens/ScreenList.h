#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ScreenSession;

// One picture of the screens program: a name for its files and what to draw, made from a session in the
// appearance being drawn. The widget is shown at its own size before it is drawn.
struct Screen
{
    QString name;
    std::function<std::unique_ptr<QWidget>(ScreenSession &)> make;
};

// Every screen built so far, in the order they are drawn. A new screen adds itself here.
QList<Screen> screenList();
