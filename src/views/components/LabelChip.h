#pragma once

#include <QPalette>
#include <QWidget>

// An issue label drawn as a dot in the label's colour and its name, in a thin capsule.
class LabelChip : public QWidget
{
    Q_OBJECT

public:
    explicit LabelChip(QString name, QWidget *parent = nullptr);

    void setName(QString name);
    const QString &name() const { return m_name; }
    QSize sizeHint() const override;

    // The chip's natural size for a label.
    static QSize sizeFor(const QString &name);
    // Draws the chip at the rectangle's top left, in its natural size.
    static void paint(QPainter &painter, const QRectF &rect, const QString &name, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    QString m_name;
};
