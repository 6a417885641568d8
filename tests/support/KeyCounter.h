#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

// Counts the presses of one key the widget it watches is handed (a click with modifiers also presses the
// modifiers).
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int key)
        : m_key(key)
    {
    }

    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};
