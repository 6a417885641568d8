#pragma once

#include "models/IssueType.h"

#include <QColor>
#include <QWidget>

// An issue type drawn as a coloured symbol chosen by its kind; its name is the tool tip.
class TypeIcon : public QWidget
{
    Q_OBJECT

public:
    // The widget's frame is two pixels wider and taller than the symbol.
    explicit TypeIcon(IssueType type, int size = 12, QWidget *parent = nullptr);

    void setType(IssueType type);
    const IssueType &type() const { return m_type; }
    QSize sizeHint() const override;

    // Draws the symbol in the square of the rectangle's smaller side, centred in it.
    static void paint(QPainter &painter, const QRectF &rect, const IssueType &type);
    static QString symbolName(IssueType::Kind kind);
    static QColor color(IssueType::Kind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    IssueType m_type;
    int m_size;
};
