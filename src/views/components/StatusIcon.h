#pragma once

#include "models/IssueStatus.h"

#include <QIcon>
#include <QWidget>

// A status drawn by category: a dashed grey ring (backlog), a grey ring (to do), a ring filling with a sector
// by progress (in progress), an accent disc with a tick (done), a grey disc with a cross (cancelled).
class StatusIcon : public QWidget
{
    Q_OBJECT

public:
    explicit StatusIcon(IssueStatus status, int size = 14, QWidget *parent = nullptr);

    void setStatus(IssueStatus status);
    const IssueStatus &status() const { return m_status; }
    QSize sizeHint() const override;

    // Draws the glyph in the square of the rectangle's smaller side, centred in it.
    static void paint(QPainter &painter, const QRectF &rect, const IssueStatus &status);
    // Width of the ring's line for a glyph size: a tenth of it, never under 1.2.
    static qreal lineWidth(qreal size);
    // The picture for a menu item, rendered once per category, progress and accent.
    static QIcon menuImage(const IssueStatus &status);
    static QString menuImageKey(const IssueStatus &status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    IssueStatus m_status;
    int m_size;
};
