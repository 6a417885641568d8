/*
 * Paints a group's header in one pass from left to right: an optional chevron, the kind's icon,
 * the title and the count, with the plus placed from the right edge. A running x carries the
 * position from one element to the next, so leaving out the chevron moves the rest left. The style
 * holds what differs between the list and the board. The plus is placed first, because its left
 * edge limits the room for the title.
 */
#include "GroupHeaderPainter.h"

#include "views/components/Avatar.h"
#include "views/components/PriorityIcon.h"
#include "views/components/ProjectBadge.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int spacing = 8;
constexpr int chevronWidth = 12;
constexpr int iconSide = 16;
constexpr int plusSide = 22;
// The font's glyph sits inside its square with room around it: a 14 square draws a plus about 11 across.
constexpr int plusGlyph = 14;

} // namespace

// The expansion only affects the chevron: 0 is collapsed and 1 expanded, with values between for a
// turn in progress.
GroupHeaderPainter::Style GroupHeaderPainter::listStyle(qreal expansion)
{
    Style style;
    style.expansion = expansion;
    return style;
}

// Without a chevron the expansion is never read, so it keeps its default here.
GroupHeaderPainter::Style GroupHeaderPainter::boardStyle()
{
    Style style;
    style.leadingPadding = 6;
    style.trailingPadding = 6;
    style.titleWeight = QFont::DemiBold;
    style.chevron = false;
    style.band = false;
    return style;
}

QString GroupHeaderPainter::plusHelp()
{
    return QStringLiteral("Nouveau ticket");
}

void GroupHeaderPainter::paint(QPainter &painter, const QRect &rect, const IssueGroup &group,
                               const Style &style, const QPalette &palette)
{
    painter.save();
    if (style.band) {
        // The window colour is laid down almost opaque, then tinted lightly by a second fill, so
        // what lies behind shows through only faintly.
        QColor material = palette.color(QPalette::Window);
        material.setAlphaF(0.92);
        painter.fillRect(rect, material);
        painter.fillRect(rect, Theme::primary(palette, 0.04));
    }

    const QRectF bounds(rect);
    const qreal middle = bounds.center().y();
    qreal x = bounds.left() + style.leadingPadding;
    if (style.chevron) {
        // The origin moves to the chevron's centre so that it turns in place: an expansion of 0
        // points right, 0.5 gives 45 degrees and 1 points down. The inner save and restore keep
        // the rotation from reaching the icon and texts.
        painter.save();
        painter.translate(x + chevronWidth / 2.0, middle);
        painter.rotate(90 * style.expansion);
        Symbols::paint(painter, QRectF(-4.5, -4.5, 9, 9), u"chevron.right",
                       Theme::text(palette, TextStyle::tertiary));
        painter.restore();
        x += chevronWidth + spacing;
    }

    paintIcon(painter, QRectF(x, middle - iconSide / 2.0, iconSide, iconSide), group.kind, palette);
    x += iconSide + spacing;

    const QRect plus = plusRect(rect, style);
    const QFont titleFont = Theme::font(13, style.titleWeight);
    const QFont countFont = Theme::font(12);
    const QString count = QString::number(group.issues.size());
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const QFontMetricsF titleMetrics(titleFont);
    // What remains between x and the plus once the count and two gaps are set aside: with the plus
    // at 300, a count 14 wide and x at 50, the title gets 220. A header too narrow gives 0 instead
    // of a negative width.
    const qreal titleRoom = std::max<qreal>(0, plus.left() - spacing - countWidth - spacing - x);
    const QString title = titleMetrics.elidedText(group.title, Qt::ElideRight, titleRoom);
    const qreal titleWidth = titleMetrics.horizontalAdvance(title);
    painter.setFont(titleFont);
    painter.setPen(Theme::text(palette, TextStyle::primary));
    // The extra 1 absorbs rounding between the measured width and the drawn text.
    painter.drawText(QRectF(x, bounds.top(), titleWidth + 1, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, title);
    // The count follows the title as drawn, not the right edge, so a short title keeps its count
    // close by.
    x += titleWidth + spacing;
    painter.setFont(countFont);
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(QRectF(x, bounds.top(), countWidth + 1, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, count);

    const QPointF centre = QRectF(plus).center();
    // The glyph is centred in the 22 square, with 4 left free on each side.
    Symbols::paint(painter,
                   QRectF(centre.x() - plusGlyph / 2.0, centre.y() - plusGlyph / 2.0, plusGlyph, plusGlyph),
                   u"plus", Theme::text(palette, TextStyle::secondary));
    painter.restore();
}

void GroupHeaderPainter::paintIcon(QPainter &painter, const QRectF &rect, const IssueGroup::Kind &kind,
                                   const QPalette &palette)
{
    const QPointF centre = rect.center();
    // Glyphs differ in size, but each is centred in the same box, so titles start at the same x
    // whatever the kind.
    const auto square = [&](qreal size) {
        return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
    };
    if (const auto *status = std::get_if<IssueGroup::Status>(&kind)) {
        StatusIcon::paint(painter, square(14), status->status);
    } else if (const auto *assignee = std::get_if<IssueGroup::Assignee>(&kind)) {
        const QRectF avatar = square(16);
        Avatar::paint(painter, avatar, assignee->user, Avatar::photoToPaint(painter, avatar, assignee->user));
    } else if (const auto *priority = std::get_if<IssueGroup::Priority>(&kind)) {
        PriorityIcon::paint(painter, square(14), priority->level);
    } else if (const auto *project = std::get_if<IssueGroup::Project>(&kind)) {
        // A project group may have no project, and then shows a plain folder.
        if (project->project)
            ProjectBadge::paint(painter, square(15), *project->project);
        else
            Symbols::paint(painter, square(14), u"folder", Theme::text(palette, TextStyle::primary));
    } else {
        // Any kind not matched above ends up here.
        Symbols::paint(painter, square(14), u"square.stack", Theme::text(palette, TextStyle::secondary));
    }
}

QRect GroupHeaderPainter::plusRect(const QRect &rect, const Style &style)
{
    // QRect::right() is one less than the true edge, hence the + 1. In a header 400 wide and 36
    // high starting at 0, with a trailing padding of 6, the square's corner is at 372, 7.
    return QRect(rect.right() + 1 - style.trailingPadding - plusSide,
                 rect.top() + (rect.height() - plusSide) / 2, plusSide, plusSide);
}
