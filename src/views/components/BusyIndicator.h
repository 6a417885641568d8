#pragma once

#include <QBasicTimer>
#include <QWidget>

// The small spinning wheel of a wait of unknown length: twelve spokes whose brightness turns, drawn in the
// palette's text colour. It turns only while it is on screen.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_step = 0;
};
