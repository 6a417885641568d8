#pragma once

#include <QPointer>
#include <QWidget>

// Where the keyboard is, on a text field drawn straight on its surface with no frame of its own (the detail's
// title, the creation sheet's title and description): while the field holds the focus, however it came
// there, a ring in the accent colour just outside it, as this desktop's framed fields show theirs. The ring
// is drawn over the field's parent, around the field, so that it never covers the field's text.
class FieldRing : public QWidget
{
    Q_OBJECT

public:
    // Rings `field` from now on; the ring goes with the field.
    static FieldRing *attach(QWidget &field, qreal radius);

    // How far the ring stands outside the field.
    static constexpr int outset = 6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FieldRing(QWidget &field, qreal radius);
    void follow();

    QPointer<QWidget> m_field;
    qreal m_radius;
};
