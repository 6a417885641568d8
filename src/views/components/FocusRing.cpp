#include "views/components/FocusRing.h"

#include "views/theme/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr qreal ringWidth = 2;

// Watches every press of the pointer: the window it lands in forgets that the keyboard moved the focus, and
// its focused control repaints without its ring.
class PointerWatch : public QObject
{
public:
    explicit PointerWatch(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("focusRingPointerWatch"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        if (QWidget *focus = window->focusWidget())
            focus->update();
        return false;
    }
};

} // namespace

void FocusRing::followPointer(QCoreApplication &application)
{
    if (application.findChild<QObject *>(QStringLiteral("focusRingPointerWatch"), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new PointerWatch(&application));
}

bool FocusRing::shows(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter &painter, const QPainterPath &shape, bool onAccent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The ring lies wholly inside the shape, at its full width: a stroke twice as wide, the outer half cut.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.strokePath(shape, QPen(onAccent ? QColor(255, 255, 255, 230) : Theme::accent(), 2 * ringWidth));
    painter.restore();
}

bool FocusRing::paintIfShown(QPainter &painter, const QWidget &widget, const QPainterPath &shape,
                             bool onAccent)
{
    if (!shows(widget))
        return false;
    paint(painter, shape, onAccent);
    return true;
}
