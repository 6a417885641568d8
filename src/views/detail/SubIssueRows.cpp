/*
 * Paints a list of sub-issues as fixed-height rows in one widget and turns clicks and key presses
 * into a signal carrying the chosen issue's key. Painting, hit testing and tool tips share the
 * same row arithmetic, so what is drawn and what is clicked agree. The hovered and pressed rows
 * are indices where -1 means none; the keyboard's row is a separate index that stays at 0 for an
 * empty list. setSubtasks() must run whenever the list changes, as it measures the key column,
 * fixes the height and brings these indices back in range.
 */
#include "views/detail/SubIssueRows.h"

#include "views/components/ControlKeys.h"
#include "views/components/FocusRing.h"
#include "views/components/StatusIcon.h"
#include "views/components/ToolTipText.h"
#include "views/issues/KeyColumn.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int subIssueFontSize = 13;
constexpr int subIssuePadding = 10;
constexpr int subIssueGap = 10;
constexpr int subIssueGlyph = 13;
constexpr qreal subIssueRadius = 10;

QFont subIssueFont()
{
    return Theme::font(subIssueFontSize);
}

} // namespace

SubIssueRows::SubIssueRows(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subIssueRows"));
    // Without tracking, moves arrive only while a button is held and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(subIssueFont());
    // Tab alone gives the focus: a click opens a row without moving the keyboard's row.
    setFocusPolicy(Qt::TabFocus);
    ControlKeys::markGroup(*this);
}

void SubIssueRows::setSubtasks(const QList<IssueRef> &subtasks)
{
    m_subtasks = subtasks;
    QStringList keys;
    keys.reserve(subtasks.size());
    for (const IssueRef &ref : subtasks)
        keys.append(ref.key);
    // The shared column is measured for the lists' smaller key font; the row's own font must not cut a key.
    const QFontMetricsF metrics(subIssueFont());
    qreal widest = 0;
    for (const QString &key : std::as_const(keys))
        widest = std::max(widest, metrics.horizontalAdvance(key));
    // Rounded up, since a column of 41 for a key 41.2 wide would cut it.
    m_keyWidth = std::max(KeyColumn::width(keys), int(std::ceil(widest)));
    // The old indices may name other issues now; dropping the press keeps a release that follows
    // from opening the wrong one.
    m_hovered = -1;
    m_pressed = -1;
    // With row 4 current, a new list of three gives 2. For an empty list the upper bound is raised
    // from -1 to 0, as std::clamp needs ordered bounds.
    m_current = std::clamp(m_current, 0, std::max(0, int(subtasks.size()) - 1));
    setFixedHeight(rowHeight * int(subtasks.size()));
    updateGeometry();
    update();
}

QRect SubIssueRows::rowRect(int row) const
{
    if (row < 0 || row >= m_subtasks.size())
        return QRect();
    return QRect(0, row * rowHeight, width(), rowHeight);
}

// The key starts at 33 (10 + 13 + 10) in a row with a status and at 10 in one without. The null
// rectangle of a row out of range is tested before the list is indexed.
QRect SubIssueRows::keyRect(int row) const
{
    const QRect bounds = rowRect(row);
    if (bounds.isNull())
        return QRect();
    int x = bounds.left() + subIssuePadding;
    if (m_subtasks.at(row).status)
        x += subIssueGlyph + subIssueGap;
    return QRect(x, bounds.top(), m_keyWidth, bounds.height());
}

int SubIssueRows::rowAt(const QPoint &point) const
{
    // Needed before the division: -5 / 32 truncates to 0, so a point just above the widget would
    // count as row 0.
    if (!rect().contains(point))
        return -1;
    const int row = point.y() / rowHeight;
    return row < m_subtasks.size() ? row : -1;
}

QSize SubIssueRows::sizeHint() const
{
    return QSize(2 * subIssuePadding + subIssueGlyph + 2 * subIssueGap + m_keyWidth + 120,
                 rowHeight * int(m_subtasks.size()));
}

QSize SubIssueRows::minimumSizeHint() const
{
    // No minimum width, so a narrow layout can shrink the rows; the summary is elided to fit.
    return QSize(0, rowHeight * int(m_subtasks.size()));
}

bool SubIssueRows::event(QEvent *event)
{
    // A summary cut short can be read whole in the tool tip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos());
        if (row < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Given the row's rectangle, the tip goes away once the pointer leaves that row.
        QToolTip::showText(help->globalPos(), ToolTipText::plain(m_subtasks.at(row).summary), this,
                           rowRect(row));
        return true;
    }
    return QWidget::event(event);
}

void SubIssueRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), subIssueRadius, subIssueRadius);
    painter.fillPath(ground, Theme::primary(palette(), 0.035));
    // Keeps the hover fill of the first and last rows inside the rounded corners.
    painter.setClipPath(ground);

    const QFontMetrics metrics(font());
    for (int row = 0; row < m_subtasks.size(); ++row) {
        const IssueRef &ref = m_subtasks.at(row);
        const QRect bounds = rowRect(row);
        // The stronger shade needs the pointer on the pressed row: dragged to another, that one
        // gets the plain hover shade.
        if (row == m_hovered)
            painter.fillRect(bounds, Theme::primary(palette(), row == m_pressed ? 0.08 : 0.045));
        if (ref.status) {
            const QRectF glyph(bounds.left() + subIssuePadding,
                               bounds.center().y() - subIssueGlyph / 2.0 + 0.5, subIssueGlyph, subIssueGlyph);
            StatusIcon::paint(painter, glyph, *ref.status);
        }
        const QRect key = keyRect(row);
        painter.setPen(Theme::text(palette(), TextStyle::secondary));
        painter.drawText(key, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ref.key);
        // QRect::right() is the last pixel inside, hence the + 1 here and in the width. In a
        // widget 300 wide with a 60 wide key at 33, the summary starts at 103 and is 187 wide,
        // ending 10 before the edge.
        const int summaryLeft = key.right() + 1 + subIssueGap;
        const QRect summary(summaryLeft, bounds.top(), bounds.right() - subIssuePadding - summaryLeft + 1,
                            bounds.height());
        painter.setPen(Theme::text(palette(), TextStyle::primary));
        painter.drawText(summary, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(ref.summary, Qt::ElideRight, std::max(0, summary.width())));
    }
    // False only for an empty list, which has no row to ring. The clip is lifted so that the
    // ground's corners do not cut the ring.
    if (m_current < m_subtasks.size()) {
        painter.setClipping(false);
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rowRect(m_current)).adjusted(1, 1, -1, -1), subIssueRadius - 1,
                            subIssueRadius - 1);
        FocusRing::paintIfShown(painter, *this, ring);
    }
}

void SubIssueRows::keyPressEvent(QKeyEvent *event)
{
    // Leaving early on an empty list also protects the indexing below. Shift is not among the
    // modifiers passed on, so Shift with an arrow still moves.
    if (m_subtasks.isEmpty() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Stops at the first and last rows instead of wrapping around.
        m_current =
            std::clamp(m_current + (event->key() == Qt::Key_Down ? 1 : -1), 0, int(m_subtasks.size()) - 1);
        update();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated(m_subtasks.at(m_current).key);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SubIssueRows::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
}

void SubIssueRows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = rowAt(event->position().toPoint());
    update();
}

// Like a button: the row pressed is the row released on.
void SubIssueRows::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int pressed = m_pressed;
    // Cleared wherever the release lands, so a press dragged off its row leaves nothing pressed.
    m_pressed = -1;
    update();
    if (pressed >= 0 && pressed == rowAt(event->position().toPoint()))
        Q_EMIT activated(m_subtasks.at(pressed).key);
}

void SubIssueRows::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(-1);
}

void SubIssueRows::setHovered(int row)
{
    // Moves within one row are frequent and change nothing, so they cause no repaint.
    if (row == m_hovered)
        return;
    m_hovered = row;
    update();
}
