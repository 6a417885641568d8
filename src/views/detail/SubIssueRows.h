#pragma once

#include "models/IssueRef.h"

#include <QList>
#include <QString>
#include <QWidget>

// The rows of the sub-issues, painted on one rounded ground: status glyph, key in a column shared by all
// rows, summary on one line. Each row reacts to the pointer like a button. The keyboard reaches the rows
// with Tab, moves between them with the arrows and opens the ringed one with Return or Space.
class SubIssueRows : public QWidget
{
    Q_OBJECT

public:
    explicit SubIssueRows(QWidget *parent = nullptr);

    void setSubtasks(const QList<IssueRef> &subtasks);
    const QList<IssueRef> &subtasks() const { return m_subtasks; }
    // The width given to every key: the shared key column's, widened when the row's larger font needs it.
    int keyWidth() const { return m_keyWidth; }
    // Row rectangles and the parts a row shows, in this widget's coordinates; -1 outside every row.
    QRect rowRect(int row) const;
    QRect keyRect(int row) const;
    int rowAt(const QPoint &point) const;
    // The row the keyboard is on.
    int currentRow() const { return m_current; }

    static constexpr int rowHeight = 32;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(const QString &key);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(int row);

    QList<IssueRef> m_subtasks;
    int m_keyWidth = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_current = 0;
};
