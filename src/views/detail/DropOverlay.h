#pragma once

#include <QWidget>

class QVariantAnimation;

// What a drag of files over the issue detail shows: a dashed accent frame and, in its middle, a capsule
// saying the files will be attached to the issue. It takes no clicks: the drop goes to the detail beneath.
class DropOverlay : public QWidget
{
    Q_OBJECT

public:
    DropOverlay(const QString &key, QWidget *parent = nullptr);

    QString text() const;

    // Fades the overlay in or out; it is hidden once faded out. Whether it is shown changes at once.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // How opaque it is drawn now, 0 to 1.
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    QVariantAnimation *m_fade;
    bool m_shown = false;
    qreal m_opacity = 0;
};
