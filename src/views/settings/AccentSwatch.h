#pragma once

#include "models/AccentChoice.h"

#include <QAbstractButton>

// A round swatch of one accent colour, with a check mark on the current accent and a ring around it, stronger
// on the current one. Its tool tip names the accent.
class AccentSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AccentSwatch(AccentChoice accent, QWidget *parent = nullptr);

    AccentChoice accent() const { return m_accent; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccentChoice m_accent;
    bool m_current = false;
};
