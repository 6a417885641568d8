#pragma once

#include <QWidget>

class QVariantAnimation;

// Twelve grey skeleton rows that fade between full and 0.55 opacity while the first issues load. The fade
// runs only while the skeleton is shown.
class LoadingRows : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingRows(QWidget *parent = nullptr);

    static constexpr int rowCount = 12;
    // The width of the title bar of row i.
    static int barWidth(int row) { return (row * 53) % 260 + 180; }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_pulse;
    qreal m_opacity = 1;
};
