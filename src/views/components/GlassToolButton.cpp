/*
 * A capsule button whose right end becomes a menu zone once a menu is set. The size hints, the
 * painting and the hit test share the same paddings and the same test for a menu, so a change to
 * one must be carried to the others. Mouse and key events that open the menu are handled here and
 * stop; the rest go to the base class, which turns them into clicks.
 */
#include "views/components/GlassToolButton.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int glassToolPadding = 10;
constexpr int glassToolGap = 5;
// Takes the place of the right padding when there is a menu, rather than adding to it.
constexpr int glassToolChevronZone = 20;

} // namespace

GlassToolButton::GlassToolButton(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Layouts hold a fixed policy to sizeHint(); the smaller minimumSizeHint() counts only under a
    // policy that may shrink.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

// The chevron zone changes the width, so the layout is told as well as the painter. The menu is
// held weakly: once deleted elsewhere, it reads as none.
void GlassToolButton::setMenu(QMenu *menu)
{
    m_menu = menu;
    updateGeometry();
    update();
}

QMenu *GlassToolButton::menu() const
{
    return m_menu;
}

// Opens 2 pixels below the button's left edge and returns at once, without waiting for a choice.
void GlassToolButton::showMenu()
{
    if (m_menu)
        m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

// Without a menu the rectangle is empty and contains no point, so each click acts.
QRect GlassToolButton::menuArea() const
{
    if (!m_menu)
        return {};
    return QRect(width() - glassToolChevronZone, 0, glassToolChevronZone, height());
}

int GlassToolButton::symbolSide() const
{
    return QFontMetrics(font()).height() - 2;
}

// With a font height of 16 and a title 40 wide: 10 + 14 + 5 + 40 + 10 = 79, or 89 with a menu, and
// 26 high.
QSize GlassToolButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = glassToolPadding + symbolSide() + glassToolGap + metrics.horizontalAdvance(text());
    width += m_menu ? glassToolChevronZone : glassToolPadding;
    return QSize(width, metrics.height() + 10);
}

void GlassToolButton::setTitleElision(Qt::TextElideMode mode)
{
    m_elision = mode;
    updateGeometry();
    update();
}

QSize GlassToolButton::minimumSizeHint() const
{
    if (m_elision == Qt::ElideNone)
        return sizeHint();
    const QFontMetrics metrics(font());
    int width =
        glassToolPadding + symbolSide() + glassToolGap + metrics.horizontalAdvance(QStringLiteral("…"));
    width += m_menu ? glassToolChevronZone : glassToolPadding;
    // A title narrower than the ellipsis would make this minimum exceed the preferred width; the
    // smaller of the two is taken.
    return QSize(std::min(width, sizeHint().width()), sizeHint().height());
}

void GlassToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainter::Look look;
    look.state = GlassPainter::stateOf(isDown(), m_hovered);
    look.focused = FocusRing::shows(*this);
    GlassPainter::paint(painter, GlassPainter::capsule(QRectF(rect())), palette(), look);
    const QColor ink = Theme::text(palette(), TextStyle::primary);
    const int side = symbolSide();
    Symbols::paint(painter, QRectF(glassToolPadding, (height() - side) / 2.0, side, side), m_symbol, ink);
    painter.setPen(ink);
    const int textLeft = glassToolPadding + side + glassToolGap;
    // Mirrors the sum in sizeHint(): at that width the title gets exactly its own advance.
    const QRect textRect(textLeft, 0, width() - textLeft - (m_menu ? glassToolChevronZone : glassToolPadding),
                         height());
    const QString title = m_elision == Qt::ElideNone
                              ? text()
                              : painter.fontMetrics().elidedText(text(), m_elision, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (m_menu) {
        // For a side of 14 the chevron is 8.4 wide, leaving 5.8 on each side of the zone; the
        // shift of 3 brings it nearer the title.
        const qreal chevron = side * 0.6;
        const QRect zone = menuArea();
        Symbols::paint(painter,
                       QRectF(zone.left() + (zone.width() - chevron) / 2.0 - 3, (height() - chevron) / 2.0,
                              chevron, chevron),
                       u"chevron.down", Theme::text(palette(), TextStyle::secondary));
    }
}

void GlassToolButton::mousePressEvent(QMouseEvent *event)
{
    // The base class never sees this press, so the button does not go down and emits no click on
    // release.
    if (event->button() == Qt::LeftButton && m_menu && menuArea().contains(event->position().toPoint())) {
        event->accept();
        showMenu();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void GlassToolButton::keyPressEvent(QKeyEvent *event)
{
    // Some platforms, macOS among them, flag arrow keys as keypad keys; without the mask Alt+Down
    // would not match there.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const bool opensMenu = (event->key() == Qt::Key_Down && held == Qt::AltModifier) ||
                           (event->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
                           (event->key() == Qt::Key_F10 && held == Qt::ShiftModifier);
    // Without a menu these keys keep their usual handling in the base class.
    if (m_menu && opensMenu) {
        showMenu();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GlassToolButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlassToolButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
