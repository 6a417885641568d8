#pragma once

#include <QAbstractButton>

// One action of the selection bar: its symbol, its title and, when it has one, the key that does the same
// from the keyboard on a key cap. A plain button: no frame of its own, the whole capsule around its content
// takes the click, and it dims while pressed. It never takes the keyboard focus, which stays with the list.
class SelectionBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    // `hint` empty: no key cap. The title is drawn as written.
    SelectionBarButton(const QString &symbol, const QString &title, const QString &hint,
                       QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &hint() const { return m_hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_hint;
};
