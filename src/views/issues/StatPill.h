#pragma once

#include "views/theme/Theme.h"

#include <QString>
#include <QWidget>

// One counter of the activity header: a coloured symbol, the number and what it counts, on a glass capsule.
// The symbol's tone is read at each paint (the finished count takes the accent).
class StatPill : public QWidget
{
    Q_OBJECT

public:
    StatPill(QString symbol, Tone tone, QString label, QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    const QString &label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Tone m_tone;
    QString m_label;
    int m_value = 0;
};
