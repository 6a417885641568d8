#pragma once

#include <QAbstractButton>

// One chip of the active-filter bar: the field's name, the values filtered on and a cross, on a glass
// capsule. Clicking it removes that field's filter.
class ActiveFilterChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ActiveFilterChip(QWidget *parent = nullptr);

    const QString &field() const { return m_field; }
    const QString &value() const { return m_value; }
    // Both shown as plain text.
    void setTexts(const QString &field, const QString &value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_field;
    QString m_value;
};
