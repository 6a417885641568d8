#pragma once

#include <QPalette>
#include <QWidget>

// A keyboard key, for the shortcut of a row: its text on a faint rounded key at least 18 pixels square.
class KeyCap : public QWidget
{
    Q_OBJECT

public:
    explicit KeyCap(QString text, QWidget *parent = nullptr);

    void setText(QString text);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

    // The key's natural size: its text plus padding, never under 18 × 18.
    static QSize sizeFor(const QString &text);
    // Draws the key at the rectangle's top left, in its natural size.
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    QString m_text;
};
