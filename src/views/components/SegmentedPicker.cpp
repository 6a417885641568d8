/*
 * Keeps a list of texts and, in step with it, a list of rectangles that serves painting, hit
 * testing and the size hint alike. measure() must run after each change to the texts, because
 * painting indexes both lists together. Clicks and arrow keys meet in choose(), which emits the
 * signal, while setCurrent() changes the choice silently.
 */
#include "views/components/SegmentedPicker.h"

#include "views/components/FocusRing.h"
#include "views/theme/Theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int pickerHeight = 24;
// The gap between the capsule's edge and the segments, on all four sides.
constexpr int inset = 2;
// Added on each side of a segment's text.
constexpr int textPadding = 11;

} // namespace

SegmentedPicker::SegmentedPicker(const QString &title, QStringList options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setAccessibleName(title);
    // Tab gives the picker the focus; a click chooses without taking it.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    measure();
}

void SegmentedPicker::setOptions(QStringList options)
{
    if (options == m_options)
        return;
    m_options = std::move(options);
    // The choice is kept by index, not by text, and moves only if the list became too short: index
    // 2 becomes 1 when two options are left, without chosen() being emitted. An empty list gives
    // 0.
    m_current = std::clamp(m_current, 0, std::max(0, int(m_options.size()) - 1));
    measure();
    updateGeometry();
    update();
}

// Measured once per set of options: every paint and every move of the pointer places the segments.
void SegmentedPicker::measure()
{
    m_segments.clear();
    const QFontMetrics metrics(segmentFont());
    // Texts 30 and 40 wide give segments of 52 and 62, at x = 2 and x = 54. The last ends at 116,
    // and sizeHint() adds the inset for a width of 118.
    int x = inset;
    for (const QString &option : std::as_const(m_options)) {
        const int width = metrics.horizontalAdvance(option) + 2 * textPadding;
        m_segments.append(QRect(x, inset, width, pickerHeight - 2 * inset));
        x += width;
    }
}

void SegmentedPicker::setCurrent(int index)
{
    if (index < 0 || index >= m_options.size() || index == m_current)
        return;
    m_current = index;
    update();
}

QFont SegmentedPicker::segmentFont() const
{
    return Theme::font(12, QFont::Medium);
}

QRect SegmentedPicker::segmentRect(int index) const
{
    // An index out of range gives a null rectangle.
    return m_segments.value(index);
}

QSize SegmentedPicker::sizeHint() const
{
    // QRect::right() is the last column inside the rectangle, hence the + 1.
    return QSize((m_segments.isEmpty() ? inset : m_segments.last().right() + 1) + inset, pickerHeight);
}

QSize SegmentedPicker::minimumSizeHint() const
{
    return sizeHint();
}

int SegmentedPicker::segmentAt(const QPoint &point) const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).contains(point))
            return i;
    }
    // The inset around the segments belongs to none of them; choose() ignores the -1.
    return -1;
}

void SegmentedPicker::choose(int index)
{
    // This check also stops the arrows at either end, as they pass an index one step beyond it;
    // the choice does not wrap round.
    if (index < 0 || index >= m_options.size() || index == m_current)
        return;
    // Set before the signal, so that a slot reading current() gets the new choice.
    m_current = index;
    update();
    Q_EMIT chosen(index);
}

void SegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    choose(segmentAt(event->position().toPoint()));
}

void SegmentedPicker::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = segmentAt(event->position().toPoint());
    // Mouse tracking reports each small move; a repaint is needed only when the pointer enters
    // another segment or leaves them.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedPicker::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_current - 1);
        break;
    case Qt::Key_Right:
        choose(m_current + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = this->palette();

    const QRectF track = QRectF(0, 0, sizeHint().width(), pickerHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackShape, Theme::primary(palette, 0.07));

    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF segment = m_segments.at(i);
        QPainterPath shape;
        shape.addRoundedRect(segment, segment.height() / 2, segment.height() / 2);
        // The chosen segment comes first, so it shows no hover tint.
        if (i == m_current) {
            QColor raised = palette.color(QPalette::Base);
            painter.fillPath(shape, raised);
            painter.setPen(QPen(Theme::primary(palette, 0.12), 1));
            painter.drawPath(shape);
        } else if (i == m_hovered) {
            painter.fillPath(shape, Theme::primary(palette, 0.05));
        }
        painter.setFont(segmentFont());
        painter.setPen(Theme::text(palette, i == m_current ? TextStyle::primary : TextStyle::secondary));
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, m_options.at(i));
    }
    // Last, so that the ring lies over the segments.
    FocusRing::paintIfShown(painter, *this, trackShape);
}
