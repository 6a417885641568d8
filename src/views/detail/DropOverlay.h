#pragma once

#include <QWidget>

// What a drag of files over the issue detail shows: a dashed accent frame and, in its middle, a capsule
// saying the files will be attached to the issue. It takes no clicks: the drop goes to the detail beneath.
class DropOverlay : public QWidget
{
    Q_OBJECT

public:
    DropOverlay(const QString &key, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};
