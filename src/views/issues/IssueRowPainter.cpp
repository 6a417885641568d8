/*
 * Gathers what the layout of an issue row depends on, paints the row from the finished layout, and
 * finds the tool tip under a point. inputsFor copies the issue's texts and flags into a RowInputs,
 * while paint and toolTip both read a RowLayout, so what is drawn and what is explained share the
 * same rectangles. Nothing is kept between calls: the issue and the layout passed together must
 * match, since label marks are paired with labels by index.
 */
#include "IssueRowPainter.h"

#include "DueBadge.h"
#include "RowHighlight.h"
#include "models/Issue.h"
#include "store/CommandTable.h"
#include "views/components/Avatar.h"
#include "views/components/LabelChip.h"
#include "views/components/PriorityIcon.h"
#include "views/components/ShortcutText.h"
#include "views/components/StatusIcon.h"
#include "views/components/ToolTipText.h"
#include "views/components/TypeIcon.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// A square of the given size around the frame's centre: a 20 by 30 frame at the origin with size
// 14 gives x 3, y 8. The frame isn't a limit, so a smaller one is overflowed evenly on both sides.
QRectF centred(const QRectF &frame, qreal size)
{
    return QRectF(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
}

// Leaves its font and pen set on the painter, so whatever is drawn next must set its own.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
              const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    // Elided with the same font it is drawn in; measuring with another would cut the text too
    // early or let it run past the rectangle.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void paintCheckbox(QPainter &painter, const QRectF &rect, bool on)
{
    QPainterPath shape;
    // The inset is half of the 1.2 stroke, which keeps the outline's outer edge within the
    // rectangle.
    shape.addRoundedRect(rect.adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
    if (on)
        painter.fillPath(shape, Theme::accent());
    QColor stroke = on ? Theme::accent() : Theme::neutral();
    if (!on)
        stroke.setAlphaF(0.7);
    painter.strokePath(shape, QPen(stroke, 1.2));
    if (on)
        Symbols::paint(painter, rect.adjusted(2.5, 2.5, -2.5, -2.5), u"checkmark", Qt::white);
}

} // namespace

RowInputs IssueRowPainter::inputsFor(const Issue &issue, const DisplayProperties &display, RowDensity density,
                                     int keyWidth, bool activityScope, const QDateTime &now)
{
    RowInputs inputs;
    inputs.display = display;
    inputs.density = density;
    inputs.keyWidth = keyWidth;
    inputs.summary = issue.summary;
    if (issue.parent)
        inputs.parentSummary = issue.parent->summary;
    inputs.labels = issue.labels;
    // Without a due date the text stays empty.
    if (issue.dueDate)
        inputs.dueText = DateTexts::dueLabel(*issue.dueDate, now);
    // Both are needed: an issue with activity gets no badge outside the activity scope, and one
    // without activity gets none inside it.
    inputs.activityBadge = activityScope && issue.lastActivity().has_value();
    return inputs;
}

void IssueRowPainter::paint(QPainter &painter, const QRect &rect, const Issue &issue, const State &state,
                            const RowLayout &layout, const QPalette &palette, const QDateTime &now,
                            const ActivityBadge &activityBadge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One background at most is filled, as rowHighlight reduces the four flags to a single value.
    // It is painted first so that everything else lies over it.
    switch (rowHighlight(state.checked, state.inspected, state.focused, state.hovered)) {
    case RowHighlight::checked: {
        QColor fill = Theme::accent();
        fill.setAlphaF(0.14);
        painter.fillRect(rect, fill);
        break;
    }
    case RowHighlight::inspected:
        painter.fillRect(rect, Theme::primary(palette, 0.075));
        break;
    case RowHighlight::hovered:
        painter.fillRect(rect, Theme::primary(palette, 0.04));
        break;
    case RowHighlight::none:
        break;
    }
    // The focus stripe is separate from the background, so a focused row that is also checked
    // shows both.
    if (state.focused)
        painter.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), Theme::accent());

    // The fills above use the view's coordinates; the layout's rectangles start at the row's own
    // corner. Moving this line up would shift the backgrounds twice.
    painter.translate(rect.topLeft());
    // One checked row anywhere brings out the boxes of all rows, not just the hovered one.
    if (state.checked || state.hovered || state.anyChecked)
        paintCheckbox(painter, layout.checkbox, state.checked);
    // An empty rectangle means the column is not shown. An issue without a priority still gets an
    // icon, the one for none.
    if (!layout.priority.isEmpty())
        PriorityIcon::paint(painter, centred(layout.priority, 14),
                            issue.priority ? issue.priority->level : PriorityLevel::none);
    if (!layout.key.isEmpty())
        drawText(painter, layout.key, issue.key, RowMetrics::keyFont(),
                 Theme::text(palette, TextStyle::secondary));
    StatusIcon::paint(painter, centred(layout.status, 14), issue.status);
    if (!layout.type.isEmpty() && issue.type)
        TypeIcon::paint(painter, centred(layout.type, 11), *issue.type);

    // Measured once with the layout.
    painter.setFont(RowMetrics::summaryFont());
    painter.setPen(Theme::text(palette, TextStyle::primary));
    painter.drawText(layout.summary, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     layout.summaryText);
    // The chevron takes the first 8 units and the text starts at 11, leaving a gap of 3: in a
    // parent area 80 wide, the summary is elided to 69.
    if (!layout.parent.isEmpty() && issue.parent) {
        const QColor tertiary = Theme::text(palette, TextStyle::tertiary);
        Symbols::paint(painter, QRectF(layout.parent.left(), layout.parent.center().y() - 4, 8, 8),
                       u"chevron.right", tertiary);
        drawText(painter, layout.parent.adjusted(11, 0, 0, 0), issue.parent->summary,
                 RowMetrics::parentFont(), tertiary);
    }

    if (layout.labelsForm == RowLayout::Labels::chips) {
        // The marks set the count, so the layout may hold fewer marks than the issue has labels,
        // but never more.
        for (qsizetype i = 0; i < layout.labelMarks.size(); ++i)
            LabelChip::paint(painter, layout.labelMarks.at(i), issue.labels.at(i), palette);
        // The count takes two chips as already shown: five labels give "+3".
        if (!layout.moreLabels.isEmpty())
            drawText(painter, layout.moreLabels, QLatin1Char('+') + QString::number(issue.labels.size() - 2),
                     RowMetrics::moreLabelsFont(), Theme::text(palette, TextStyle::secondary));
    } else if (layout.labelsForm == RowLayout::Labels::dots) {
        // Dots are filled without an outline; the pen set for earlier text would otherwise ring
        // them.
        painter.setPen(Qt::NoPen);
        for (qsizetype i = 0; i < layout.labelMarks.size(); ++i) {
            painter.setBrush(Theme::labelColor(issue.labels.at(i)));
            painter.drawEllipse(layout.labelMarks.at(i));
        }
    }

    if (layout.dueForm != RowLayout::Due::none && issue.dueDate) {
        // Judged at paint time from the date of now and the status category, while the text comes
        // ready from the layout.
        const bool overdue =
            DueBadge::isOverdue(*issue.dueDate, isClosed(issue.status.category()), now.date());
        DueBadge::paint(painter, layout.due, layout.dueText, overdue,
                        layout.dueForm == RowLayout::Due::compact, palette);
    }
    if (!layout.assignee.isEmpty()) {
        const QRectF avatar = centred(layout.assignee, 18);
        Avatar::paint(painter, avatar, issue.assignee, Avatar::photoToPaint(painter, avatar, issue.assignee));
    }
    if (!layout.updated.isEmpty()) {
        // Without a badge painter, the column falls back to the relative age, even where the
        // layout reserved it for a badge.
        if (layout.updatedIsBadge && activityBadge)
            activityBadge(painter, layout.updated, issue);
        else
            drawText(painter, layout.updated, DateTexts::compactRelative(issue.updated, now),
                     RowMetrics::ageFont(), Theme::text(palette, TextStyle::secondary), Qt::AlignRight);
    }
    painter.restore();
}

QString IssueRowPainter::toolTip(const Issue &issue, const RowLayout &layout, const QPointF &point)
{
    // The areas are tested in turn and the first match that has something to say wins. Columns
    // left out have empty rectangles, which contain no point, so they need no check of their own.
    if (layout.checkbox.contains(point))
        return ShortcutText::withHint(CommandTable::of(CommandId::toggleCheck).title,
                                      CommandTable::of(CommandId::toggleCheck));
    if (layout.priority.contains(point))
        return ToolTipText::plain(issue.priority ? issue.priority->displayName()
                                                 : QStringLiteral("Aucune priorité"));
    if (layout.status.contains(point))
        return ToolTipText::plain(issue.status.label());
    if (layout.type.contains(point) && issue.type)
        return ToolTipText::plain(issue.type->name);
    // Lists every label, including those beyond the dots drawn.
    if (layout.labelsForm == RowLayout::Labels::dots && layout.labels.contains(point))
        return ToolTipText::plain(issue.labels.join(QStringLiteral(", ")));
    if (layout.due.contains(point) && issue.dueDate)
        return ToolTipText::plain(DueBadge::toolTip(*issue.dueDate));
    // Over a badge the result is empty, leaving its explanation to the caller.
    if (layout.updated.contains(point) && !layout.updatedIsBadge)
        return ToolTipText::plain(QStringLiteral("Mis à jour ") +
                                  DateTexts::abbreviatedDateTime(issue.updated));
    return {};
}
