#pragma once

#include <QDate>
#include <QRectF>

class QPainter;
class QPalette;

// The due-date capsule of a row or a card: a calendar symbol and, unless compact, the due text; red when
// the date is past and the issue still open.
class DueBadge
{
public:
    // Overdue when the date is before today and the issue is not closed; today itself is never overdue.
    static bool isOverdue(QDate due, bool closed, QDate today);
    // The badge's natural width for its text.
    static qreal width(const QString &text, bool compact);
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, bool overdue, bool compact,
                      const QPalette &palette);
    // "Échéance : " and the long date.
    static QString toolTip(QDate due);
};
