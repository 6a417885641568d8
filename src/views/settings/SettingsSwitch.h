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

protected:
    void paintEvent(QPaintEvent *event) override;
};
