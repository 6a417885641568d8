#pragma once

#include <QAbstractButton>

// A small round glass button that shows one symbol; what it does is told by its tool tip.
class GlassCircleButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlassCircleButton(const QString &symbol, const QString &toolTip, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }

    static constexpr int diameter = 26;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
