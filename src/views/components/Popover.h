#pragma once

#include <QFrame>
#include <QPointer>

// A panel that opens below an anchor widget and holds one content widget at a fixed width, its height
// following the content. It closes on a click outside it or on Escape, and deletes itself (and its content)
// once closed. A click on the anchor only closes it, so a button that toggles it does not open it again.
class Popover : public QFrame
{
    Q_OBJECT

public:
    // Takes the content.
    Popover(QWidget *anchor, QWidget *content, int width);

    // Shows the panel below the anchor, centred on it as far as its window and the screen allow.
    void open();

    static constexpr int gapBelowAnchor = 4;

Q_SIGNALS:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
};
