/*
 * Draws an issue's status as a glyph, for the widget and for menu items, through the one static
 * paint. That function picks shapes and colours from the category and scales each measure from the
 * glyph's side, so it works at any size. The widget repaints when its status changes, whereas menu
 * pictures are cached under a key that must name whatever alters the drawing.
 */
#include "views/components/StatusIcon.h"

#include "views/components/GlyphShapes.h"
#include "views/components/MenuIconCache.h"
#include "views/components/MenuImage.h"
#include "views/theme/Theme.h"

#include <QPainter>

#include <charconv>

namespace {

// These names go into the cache key, so they must stay distinct: two categories with one name
// would share a picture. The switch has no default, which lets the compiler warn of a category
// left out.
QString categoryName(StatusCategory category)
{
    switch (category) {
    case StatusCategory::backlog:
        return QStringLiteral("backlog");
    case StatusCategory::todo:
        return QStringLiteral("todo");
    case StatusCategory::inProgress:
        return QStringLiteral("inProgress");
    case StatusCategory::done:
        return QStringLiteral("done");
    case StatusCategory::cancelled:
        return QStringLiteral("cancelled");
    }
    Q_UNREACHABLE();
}

// The shortest text that reads back as the same number, always with a decimal point ("0.0", "0.75").
QString decimalText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 0 is written "0" and becomes "0.0", while "0.75" stays as it is. A number in exponent form,
    // such as "1e-05", is left alone, as a suffix would spoil it.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QPen solidPen(const QColor &color, qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    return pen;
}

// A circle outline lying inside the square, its outer edge on the square's edge.
void ring(QPainter &painter, const QRectF &square, const QColor &color, qreal width, bool dashed)
{
    QPen pen = solidPen(color, width, Qt::FlatCap, Qt::MiterJoin);
    if (dashed) {
        // Qt measures dashes in line widths.
        const qreal size = square.width();
        // Dividing by the width keeps the dashes in proportion to the glyph even where the line
        // has its minimum width. At size 14 with a line of 1.4 the pattern is 1.3 and 1.2 widths,
        // a dash of 1.82 pixels and a gap of 1.68.
        pen.setDashPattern({0.13 * size / width, 0.12 * size / width});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the line; otherwise the outer
    // half would fall outside the square and be cut at the widget's edge.
    const qreal inset = width / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

void disc(QPainter &painter, const QRectF &square, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(square);
}

QRectF inset(const QRectF &square, qreal share)
{
    const qreal by = share * square.width();
    return square.adjusted(by, by, -by, -by);
}

} // namespace

StatusIcon::StatusIcon(IssueStatus status, int size, QWidget *parent)
    : QWidget(parent)
    , m_status(std::move(status))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void StatusIcon::setStatus(IssueStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    describe();
    update();
}

QSize StatusIcon::sizeHint() const
{
    return {m_size, m_size};
}

// Called by the constructor and by setStatus, so that the name and the tool tip follow the status
// shown.
void StatusIcon::describe()
{
    const QString label = m_status.label();
    setAccessibleName(label);
    setToolTip(label.toHtmlEscaped());
}

void StatusIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_status);
}

qreal StatusIcon::lineWidth(qreal size)
{
    // The minimum takes over below size 12: a glyph of 10 has a line of 1.2, not 1.
    return std::max(0.1 * size, 1.2);
}

void StatusIcon::paint(QPainter &painter, const QRectF &rect, const IssueStatus &status)
{
    const qreal size = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    const qreal width = lineWidth(size);
    // The painter may be the caller's, so the pen, brush and render hint changed below are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (status.category()) {
    case StatusCategory::backlog:
        ring(painter, square, Theme::neutral(), width, true);
        break;
    case StatusCategory::todo:
        ring(painter, square, Theme::neutral(), width, false);
        break;
    case StatusCategory::inProgress: {
        // Exactly half still has the in-progress colour; 0.75 has the review one.
        const QColor color = status.progress() > 0.5 ? Theme::review() : Theme::inProgress();
        ring(painter, square, color, width, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The sector keeps clear of the ring: at size 14 it is inset by 3.36 on each side, which
        // leaves a square of 7.28 inside a line of 1.4.
        painter.drawPath(GlyphShapes::pieSlice(inset(square, 0.24), status.progress()));
        break;
    }
    case StatusCategory::done:
        disc(painter, square, Theme::done());
        painter.setPen(solidPen(Qt::white, 0.12 * size, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(GlyphShapes::check(inset(square, 0.28)));
        break;
    case StatusCategory::cancelled:
        disc(painter, square, Theme::neutral());
        painter.setPen(solidPen(Qt::white, 0.12 * size, Qt::RoundCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(GlyphShapes::cross(inset(square, 0.32)));
        break;
    }
    painter.restore();
}

// The accent is part of the key because a rendered picture keeps its colours: without it, a change
// of accent would go on showing the old ones. Progress is there for the sector's angle and colour.
QString StatusIcon::menuImageKey(const IssueStatus &status)
{
    return QStringLiteral("status-%1-%2-%3")
        .arg(categoryName(status.category()), decimalText(status.progress()), toRaw(Theme::accentChoice()));
}

QIcon StatusIcon::menuImage(const IssueStatus &status)
{
    // Both lambdas hold the status by reference, so they can be run only while this call lasts.
    return MenuIconCache::icon(menuImageKey(status), [&status] {
        return MenuImage::render(
            [&status](QPainter &painter, const QRectF &rect) { paint(painter, rect, status); });
    });
}
