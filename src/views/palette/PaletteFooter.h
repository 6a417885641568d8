#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The bottom line of the palette: the keys it answers to, each on a key cap with what it does, and, in the
// demo, a reminder that nothing reaches a tracker.
class PaletteFooter : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteFooter(QWidget *parent = nullptr);

    // The root list opens issues in their own window and closes on Escape; a picker goes back to the root.
    void setRoot(bool root);
    void setDemo(bool demo);

private:
    void rebuild();

    QHBoxLayout *m_hints;
    QLabel *m_demo;
    bool m_root = true;
};
