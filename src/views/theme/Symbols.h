#pragma once

#include "views/theme/Theme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QPainter;

// The interface's symbols, named as the views name them ("paperclip", "checkmark.circle.fill"…), drawn from
// the icon font the application carries, in any colour, at any size and pixel ratio. An unknown name draws
// nothing (and warns in debug builds). Main thread only.
class Symbols
{
public:
    // The font character a name stands for, if the name is known.
    static std::optional<char32_t> codePoint(QStringView name);
    // Every known name, sorted.
    static QStringList names();

    // Draws the symbol filling the square centred in `rect`.
    static void paint(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color);
    // The symbol in a square of `size` logical pixels at a device pixel ratio, cached; null if unknown.
    static QPixmap pixmap(QStringView name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    // An icon that draws the symbol sharp at whatever size and pixel ratio it is asked; `size` is the size it
    // reports as its own. The tone is read each time the icon is drawn, against the application's palette,
    // so a button or menu showing it follows a change of accent or appearance. Empty if the name is unknown.
    static QIcon icon(const QString &name, const Tone &tone, int size = 16);
};
