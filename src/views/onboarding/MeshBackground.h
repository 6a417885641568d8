#pragma once

#include "views/onboarding/MeshFrame.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

// The slowly moving coloured background of the sign-in screen: a smoothed 3 by 3 mesh gradient whose centre
// and bottom middle points drift with time. It redraws at most 30 times a second, and only while shown.
class MeshBackground : public QWidget
{
    Q_OBJECT

public:
    explicit MeshBackground(QWidget *parent = nullptr);

    // The mesh at t seconds since 1 January 2001 (UTC).
    static MeshFrame meshAt(double t);
    static double secondsSinceReferenceDate(const QDateTime &time);
    // Fills the whole image with the mesh, stretched over it.
    static void render(const MeshFrame &mesh, QImage &image);
    // The size of the picture drawn for a view of the given size: colours vary slowly enough that a fraction
    // of the pixels, scaled up smoothly, cannot be told from the full picture.
    static QSize renderSize(const QSize &viewSize);

    // Holds the mesh at one moment instead of following the clock (fixed pictures of the screen).
    void freezeAt(std::optional<double> t);
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double currentTime() const;

    QTimer m_timer;
    std::optional<double> m_frozenAt;
    QImage m_picture;
};
