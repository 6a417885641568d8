#pragma once

#include "views/components/WindowReader.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// A key-down hook for a view, installed application-wide while the view is shown and removed when it is
// hidden. It sees every key press of the view's window once, before any widget does, and swallows the keys
// its handler uses. Keys of other windows are left alone. While a popup is open, keys go to the popup, so
// they belong to the popup's window whichever platform window reported them.
class KeyMonitor : public QObject
{
    Q_OBJECT

public:
    // Returns true when it used the key: nothing else then sees it.
    using Handler = std::function<bool(const QKeyEvent &)>;

    // The monitor belongs to the view and dies with it.
    KeyMonitor(QWidget *view, Handler handler);
    ~KeyMonitor() override;

    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();
    void remove();
    bool isForMyWindow(QObject *watched) const;

    QWidget *m_view;
    WindowReader m_window;
    Handler m_handler;
    bool m_installed = false;
};
