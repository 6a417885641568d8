#pragma once

#include "views/theme/Motion.h"

#include <QWidget>

class QVariantAnimation;

// A line of text that starts with a number, such as "3 sélectionnés": when the text changes on screen, the
// number's digits roll to the new one with the spring while the rest is drawn as it is now. The text itself
// is the new one at once.
class RollingNumberLabel : public QWidget
{
    Q_OBJECT

public:
    explicit RollingNumberLabel(Motion::Spring spring, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // How far the number has rolled to the new one, 0 to 1; 1 at rest.
    qreal rollProgress() const { return m_roll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Motion::Spring m_spring;
    QString m_text;
    QString m_fromNumber;
    qreal m_roll = 1;
    QVariantAnimation *m_rolling;
};
