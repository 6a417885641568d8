#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track, filled with the accent when on, and its knob. Checkable; `toggled` tells
// a change by the user or the program alike, `clicked` only the user's.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The text that names the switch beside it: a click on it flips the switch as a click on the track does.
    void labelWith(QWidget *label);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
