#pragma once

#include <QKeyCombination>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct _XDisplay;

// Keys and pointer moves made by the X server itself (its XTEST extension), so that they reach the
// application as a person's do: through the server's focus, grabs and stacking, then Qt's own platform
// handling. Needs an X server: the tests' private Xvfb. Each call returns once the server has taken the
// input and the application has handled the events it had by then; what they start asynchronously is for
// the caller to wait for.
class RealInput
{
public:
    RealInput();
    ~RealInput();
    RealInput(const RealInput &) = delete;
    RealInput &operator=(const RealInput &) = delete;

    // False when no X server with XTEST could be reached.
    bool isAvailable() const { return m_display != nullptr; }
    // Whether a window manager runs on the server (one that says so on the root window, as the desktop's do):
    // it activates windows and hands the focus back when a dialog closes.
    bool hasWindowManager() const;
    // The titles of the windows shown on the server, whatever process shows them: those on the root and,
    // where a window manager frames them, those inside their frames.
    QStringList shownWindowTitles() const;
    // The title of the window that has the keyboard, empty when none has.
    QString focusedWindowTitle() const;

    // Presses and releases one key with its modifiers held.
    void press(QKeyCombination key);
    // Types the text key by key (shift as the character needs; "\n" is Return). Characters the keyboard map
    // lacks are typed through a spare key code mapped to them for the time of the keystroke.
    void type(const QString &text);
    // Types the text, then presses the key, as a quick hand does: the application reads them all at once.
    void typeThenPress(const QString &text, QKeyCombination key);

    void moveTo(QWidget *widget, QPoint at);
    void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(QWidget *widget, QPoint at);
    // Presses at one place, moves there in small steps (as a hand does, so that the drag starts and the
    // targets see it pass) and releases.
    void drag(QWidget *from, QPoint start, QWidget *to, QPoint end);
    // Turns the mouse wheel over the scroll area that holds the widget until the widget is wholly in view (or
    // as much of it as the view can show); false when it never comes into view.
    bool scrollIntoView(QWidget *widget);
    // Runs open, which pops a menu up (a menu runs an event loop of its own until it closes, so open may
    // only return then), and clicks the menu's entry of that title once it shows; nested menus are opened
    // along the titles given. False when an entry was not found (the menu is then closed with Escape).
    bool chooseFromMenu(const std::function<void()> &open, const QStringList &titles);

private:
    void sendText(const QString &text);
    void sendKey(QKeyCombination key);
    void pressKeySym(unsigned long keySym, bool down);
    void pressButton(Qt::MouseButton button, bool down);
    void moveToGlobal(QPoint global);
    // Where the point of the widget is once the widget stops moving (a sliding bar, a popup being placed),
    // as a person aims at a thing once it is still.
    QPoint stillPoint(QWidget *widget, QPoint at);
    // Waits for the server to have taken everything sent, then lets the application handle what it got.
    void settle();

    _XDisplay *m_display = nullptr;
};
