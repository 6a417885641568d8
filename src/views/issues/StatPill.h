#pragma once

#include "views/theme/Theme.h"

#include <QString>
#include <QWidget>

class QVariantAnimation;

// One counter of the activity header: a coloured symbol, the number and what it counts, on a glass capsule.
// The symbol's tone is read at each paint (the finished count takes the accent). A new number rolls in,
// the capsule widening or narrowing with it.
class StatPill : public QWidget
{
    Q_OBJECT

public:
    StatPill(QString symbol, Tone tone, QString label, QWidget *parent = nullptr);

    int value() const { return m_value; }
    // The value changes at once; on screen, when animated, the digits roll to it.
    void setValue(int value, bool animated = true);
    // How far the roll to the value has gone, 0 to 1; 1 at rest.
    qreal rollProgress() const { return m_roll; }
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
    // The number rolling away, and how far the new one has come.
    int m_from = 0;
    qreal m_roll = 1;
    QVariantAnimation *m_rolling;
};
