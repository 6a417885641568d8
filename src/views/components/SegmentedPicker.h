#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive choices drawn as one capsule, the chosen segment raised in it. Clicking a
// segment, or the left and right arrows while it has the focus, chooses; setting the choice from code does
// not count as the user's.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    // `title` names the whole picker for accessibility; the segments show `options` as plain text.
    SegmentedPicker(const QString &title, QStringList options, QWidget *parent = nullptr);

    const QStringList &options() const { return m_options; }
    // New texts for the segments (counts that changed, say); the choice stays where it was.
    void setOptions(QStringList options);
    int current() const { return m_current; }
    void setCurrent(int index);
    // Where a segment is drawn, in the picker's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose a segment other than the current one.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont segmentFont() const;
    void measure();
    int segmentAt(const QPoint &point) const;
    void choose(int index);

    QStringList m_options;
    QList<QRect> m_segments;
    int m_current = 0;
    int m_hovered = -1;
};
