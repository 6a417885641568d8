/*
 * Drives the application as a user would, by sending fake key, button and motion events through
 * the XTEST extension on an X connection separate from Qt's. The events come back to the
 * application through the server, so the public actions end in settle(), which flushes them and
 * runs the event loop while they are handled. The constructor leaves the connection null when
 * there is no display or no XTEST; the window queries then answer empty or false, while the
 * sending methods need a connection.
 */
#include "support/RealInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <memory>
#include <optional>

namespace {

// The X key symbol of a Qt key with no modifier; 0 for keys the journeys never press.
KeySym keySymOf(Qt::Key key)
{
    // Letters map to their lower-case symbols, so Key_C gives XK_a + 2, which is XK_c. A capital
    // comes only from a Shift in the combination.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    // Printable ASCII keys share their codes with the symbols.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return KeySym(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Escape:
        return XK_Escape;
    // Both are the same physical key; sendKey() adds the Shift that makes it a Backtab.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    case Qt::Key_Menu:
        return XK_Menu;
    default:
        return 0;
    }
}

// X numbers the buttons 1 left, 2 middle and 3 right; a button not listed here counts as the left
// one.
unsigned buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

} // namespace

bool RealInput::hasWindowManager() const
{
    if (!m_display)
        return false;
    // With True the atom is looked up but not created, so None means that no client has used the
    // name on this server.
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    // The call also succeeds when the property is absent, with the type None, so the type and
    // count have to be checked as well.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
}

namespace {

// Gives no value when the window has no UTF-8 title, which differs from a title that is present
// but empty. The length of 1024 is in units of 32 bits, so at most 4096 bytes are read.
std::optional<QString> titleOf(Display *display, Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<QString> title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        type == utf8 && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
    if (data)
        XFree(data);
    return title;
}

} // namespace

QString RealInput::focusedWindowTitle() const
{
    if (!m_display)
        return {};
    Window window = None;
    int revert = 0;
    // The answer can also be None or PointerRoot, which are not windows to climb from; the result
    // is then an empty string.
    XGetInputFocus(m_display, &window, &revert);
    // The focus may sit on a window inside the titled one (Qt gives it to its own client window, a window
    // manager may give it to its frame's child): the nearest titled window up the tree is the one the user
    // sees.
    while (window != None && window != PointerRoot) {
        if (const std::optional<QString> title = titleOf(m_display, window))
            return *title;
        Window root = None, parent = None;
        Window *list = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &list, &count))
            break;
        if (list)
            XFree(list);
        // The root has no parent, so the climb ends here after its own title has been tried.
        if (window == root)
            break;
        window = parent;
    }
    return {};
}

QStringList RealInput::shownWindowTitles() const
{
    QStringList titles;
    if (!m_display)
        return titles;
    // The lambda hides the free function of the same name, hence the :: in its body.
    const auto titleOf = [&](Window window) { return ::titleOf(m_display, window); };
    const auto children = [&](Window parent) {
        QList<Window> found;
        Window root = None, up = None;
        Window *list = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, parent, &root, &up, &list, &count)) {
            for (unsigned int index = 0; index < count; ++index)
                found.append(list[index]);
        }
        if (list)
            XFree(list);
        return found;
    };
    // IsViewable also requires every ancestor to be mapped, so a mapped window inside a hidden
    // frame is not counted as shown.
    const auto shown = [&](Window window) {
        XWindowAttributes attributes = {};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    };
    // A window manager may wrap a window in an untitled frame, so an untitled top-level window is
    // searched one level down. A titled one is taken as it is, and its children are not listed.
    for (const Window top : children(DefaultRootWindow(m_display))) {
        if (!shown(top))
            continue;
        if (const std::optional<QString> title = titleOf(top)) {
            titles.append(*title);
            continue;
        }
        for (const Window inside : children(top)) {
            if (const std::optional<QString> title = titleOf(inside); title && shown(inside))
                titles.append(*title);
        }
    }
    return titles;
}

RealInput::RealInput()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
}

RealInput::~RealInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void RealInput::press(QKeyCombination key)
{
    sendKey(key);
    settle();
}

// Modifiers go down in the order of the table and come up in reverse around the key. Ctrl+Shift+K
// sends Control down, Shift down, k down, k up, Shift up, Control up. Nothing settles here, so
// callers can send more before the application reacts.
void RealInput::sendKey(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers =
        key.keyboardModifiers() | (key.key() == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    const std::array<std::pair<Qt::KeyboardModifier, KeySym>, 4> held{{{Qt::ControlModifier, XK_Control_L},
                                                                       {Qt::ShiftModifier, XK_Shift_L},
                                                                       {Qt::AltModifier, XK_Alt_L},
                                                                       {Qt::MetaModifier, XK_Super_L}}};
    for (const auto &[modifier, sym] : held)
        if (modifiers & modifier)
            pressKeySym(sym, true);
    const KeySym sym = keySymOf(key.key());
    Q_ASSERT_X(sym != 0, "RealInput::press", "a key the journeys do not press");
    pressKeySym(sym, true);
    pressKeySym(sym, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (modifiers & it->first)
            pressKeySym(it->second, false);
}

void RealInput::type(const QString &text)
{
    sendText(text);
    settle();
}

// There is no settle() between the text and the key, so the key follows right behind the last
// character. Characters that need a borrowed key code are the exception, as sendText() settles
// after each of them.
void RealInput::typeThenPress(const QString &text, QKeyCombination key)
{
    sendText(text);
    sendKey(key);
    settle();
}

void RealInput::sendText(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n') {
            pressKeySym(XK_Return, true);
            pressKeySym(XK_Return, false);
            continue;
        }
        // Latin-1 characters share their codes with their key symbols; the rest are Unicode symbols.
        const KeySym sym = c.unicode() < 0x100 ? KeySym(c.unicode()) : KeySym(0x01000000 | c.unicode());
        // Zero means that no key of the current layout carries the symbol.
        KeyCode code = XKeysymToKeycode(m_display, sym);
        KeyCode spare = 0;
        if (code == 0) {
            // A key code with no symbol gets this one for the keystroke, as the server's map has no key for
            // it.
            int lowest = 0, highest = 0;
            XDisplayKeycodes(m_display, &lowest, &highest);
            for (int candidate = highest; candidate >= lowest && spare == 0; --candidate)
                if (XkbKeycodeToKeysym(m_display, KeyCode(candidate), 0, 0) == NoSymbol)
                    spare = KeyCode(candidate);
            // With every key code in use, the character is left out.
            if (spare == 0)
                continue;
            // The symbol fills both the plain and the shifted level, so the test below finds no
            // need for Shift.
            KeySym mapped[] = {sym, sym};
            XChangeKeyboardMapping(m_display, spare, 2, mapped, 1);
            XSync(m_display, False);
            code = spare;
        }
        // For "A" the key's plain level holds "a" and its shifted level "A", so Shift is held
        // around the stroke; for "a" the plain level matches and it is not.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym &&
                             XkbKeycodeToKeysym(m_display, code, 0, 1) == sym;
        if (shifted)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), False, CurrentTime);
        if (spare != 0) {
            // The application turns the key code into a character with the mapping it finds when
            // it handles the event. Clearing the mapping before then could lose the character, so
            // the stroke is settled first.
            XSync(m_display, False);
            settle();
            KeySym none[] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(m_display, spare, 2, none, 1);
        }
    }
}

void RealInput::moveTo(QWidget *widget, QPoint at)
{
    moveToGlobal(widget->mapToGlobal(at));
    settle();
}

void RealInput::click(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    moveToGlobal(stillPoint(widget, at));
    // The application sees the pointer arrive, and updates what is under it, before the button
    // goes down.
    settle();
    pressButton(button, true);
    pressButton(button, false);
    settle();
}

void RealInput::click(QWidget *widget, Qt::MouseButton button)
{
    click(widget, widget->rect().center(), button);
}

void RealInput::doubleClick(QWidget *widget, QPoint at)
{
    moveToGlobal(stillPoint(widget, at));
    settle();
    // Both clicks are sent without settling between them, to keep them within the double-click
    // interval.
    for (int i = 0; i < 2; ++i) {
        pressButton(Qt::LeftButton, true);
        pressButton(Qt::LeftButton, false);
    }
    settle();
}

void RealInput::drag(QWidget *from, QPoint start, QWidget *to, QPoint end)
{
    const QPoint a = stillPoint(from, start);
    // The end is mapped once, before the press, so the path does not follow a target that moves
    // during the drag.
    const QPoint b = to->mapToGlobal(end);
    moveToGlobal(a);
    settle();
    pressButton(Qt::LeftButton, true);
    settle();
    // Once the pointer has moved far enough the application runs the drag in an event loop of its own until
    // the button is released: the moves and the release come from a timer, which runs in either loop.
    constexpr int steps = 12;
    int step = 0;
    bool released = false;
    QTimer hand;
    hand.setInterval(15);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (step < steps) {
            ++step;
            // Each point is computed from the start, so rounding does not add up and step 12 lands
            // exactly on the end. Over 120 pixels each step moves 10. The release comes one tick
            // after the last move.
            moveToGlobal(a + (b - a) * step / steps);
        } else {
            pressButton(Qt::LeftButton, false);
            released = true;
            hand.stop();
        }
        // While the drag runs its own loop, the settle() below has not returned, so the timer must
        // push its events to the server itself.
        XSync(m_display, False);
    });
    hand.start();
    QElapsedTimer elapsed;
    elapsed.start();
    // One settle() may last as long as the drag's own loop. The limit of 5 seconds ends the wait
    // if the release never gets sent.
    while (!released && elapsed.elapsed() < 5000)
        settle();
    settle();
}

// Turns the wheel over the nearest enclosing scroll area until the widget shows, and returns false
// after 80 turns without success. Only the vertical position is considered. Without a scroll area
// the answer is just whether the widget is visible.
bool RealInput::scrollIntoView(QWidget *widget)
{
    QAbstractScrollArea *area = nullptr;
    for (QWidget *parent = widget->parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(parent);
    if (!area)
        return widget->isVisible();
    QWidget *viewport = area->viewport();
    for (int turn = 0; turn < 80; ++turn) {
        const QRect shown = viewport->rect();
        const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        const bool whole = at.top() >= shown.top() && at.bottom() <= shown.bottom();
        // A widget taller than the viewport can never be whole, so covering the viewport from top
        // to bottom is enough. With a viewport of rows 0 to 399, one at -50 to 449 passes here,
        // while one at 500 to 549 needs the wheel turned down.
        const bool fills = at.top() <= shown.top() && at.bottom() >= shown.bottom();
        if (whole || fills)
            return true;
        // X delivers wheel turns to the window under the pointer, so it has to be over the
        // viewport.
        moveToGlobal(viewport->mapToGlobal(shown.center()));
        // Buttons 4 and 5 are the wheel's turns up and down.
        const unsigned wheel = at.top() < shown.top() ? 4 : 5;
        XTestFakeButtonEvent(m_display, wheel, True, CurrentTime);
        XTestFakeButtonEvent(m_display, wheel, False, CurrentTime);
        settle();
    }
    return false;
}

// Picks one title per menu level, the last being the entry wanted. Since open may block until the
// menu closes, a timer started beforehand does the choosing; the loop after open() covers an open
// that returns at once. True means that each title was found and clicked, not that the action had
// any particular effect.
bool RealInput::chooseFromMenu(const std::function<void()> &open, const QStringList &titles)
{
    auto remaining = std::make_shared<QStringList>(titles);
    auto found = std::make_shared<bool>(true);
    // Polls from inside the menu's own event loop, where open is still running.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&, remaining, found] {
        // The active popup is the one opened last, so once a submenu is up the next title is
        // searched there.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || remaining->isEmpty())
            return;
        QAction *entry = nullptr;
        // Mnemonic marks are dropped from the entry's text, so "&Open" matches the title "Open".
        // If several visible entries match, the last one is taken.
        for (QAction *action : menu->actions())
            if (action->isVisible() && QString(action->text()).remove(u'&') == remaining->constFirst())
                entry = action;
        if (!entry) {
            QStringList offered;
            for (QAction *action : menu->actions())
                offered.append(action->text());
            qWarning("RealInput: no menu entry \"%s\" among: %s", qPrintable(remaining->constFirst()),
                     qPrintable(offered.join(u", ")));
            *found = false;
            // An empty list ends the waiting, and the flag set above tells this failure from
            // success. Escape closes the menu so that a blocking open can return.
            remaining->clear();
            press(Qt::Key_Escape);
            return;
        }
        // Taken off before the click, because click() runs the event loop and with it whatever the
        // entry starts.
        remaining->removeFirst();
        // A submenu opens from its entry; the next title is looked for in it.
        click(menu, menu->actionGeometry(entry).center());
    });
    poll.start();
    open();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!remaining->isEmpty() && elapsed.elapsed() < 5000)
        settle();
    return *found && remaining->isEmpty();
}

// Gives the global position of the point once it has stayed put for 150 ms, so that a click does
// not miss a widget still sliding into place. Each move restarts that count; after 3 seconds the
// latest position is used even if it is still moving. A widget at rest therefore also costs about
// 150 ms per call.
QPoint RealInput::stillPoint(QWidget *widget, QPoint at)
{
    // Still means unmoved for several frames: on a loaded machine one turn of the event loop may see no
    // animation step at all, so a single unchanged reading proves nothing.
    QPoint before = widget->mapToGlobal(at);
    QElapsedTimer elapsed;
    QElapsedTimer unmoved;
    elapsed.start();
    unmoved.start();
    while (elapsed.elapsed() < 3000 && unmoved.elapsed() < 150) {
        settle();
        const QPoint now = widget->mapToGlobal(at);
        if (now != before) {
            before = now;
            unmoved.restart();
        }
    }
    return before;
}

void RealInput::pressKeySym(unsigned long keySym, bool down)
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is sent without
    // one.
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keySym), down ? True : False, CurrentTime);
}

void RealInput::pressButton(Qt::MouseButton button, bool down)
{
    XTestFakeButtonEvent(m_display, buttonNumber(button), down ? True : False, CurrentTime);
}

void RealInput::moveToGlobal(QPoint global)
{
    // Screen -1 means the one the pointer is on. Qt's global coordinates are passed on unscaled as
    // X pixels.
    XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
}

void RealInput::settle()
{
    // Flushes the requests and waits until the server has processed them; without it they could
    // stay in this connection's buffer.
    XSync(m_display, False);
    // The events are on their way to the application's own connection; a few short turns of its event loop
    // read and handle them.
    QElapsedTimer elapsed;
    elapsed.start();
    // Lasts at least 30 ms, and longer when a handler does. The short sleep keeps an idle loop
    // from spinning and gives the server time to deliver.
    while (elapsed.elapsed() < 30) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}
