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

constexpr int leadingPadding = 14;
constexpr int trailingPadding = 12;
constexpr int spacing = 8;

} // namespace

void GroupHeaderPainter::paint(QPainter &painter, const QRect &rect, const IssueGroup &group, bool collapsed,
                               const QPalette &palette)
{
    painter.save();
    QColor material = palette.color(QPalette::Window);
    material.setAlphaF(0.92);
    painter.fillRect(rect, material);
    painter.fillRect(rect, Theme::primary(palette, 0.04));

    const qreal middle = rect.center().y() + 0.5;
    qreal x = rect.left() + leadingPadding;
    const QRectF chevron(x, middle - 6, 12, 12);
    painter.save();
    painter.translate(chevron.center());
    if (!collapsed)
        painter.rotate(90);
    Symbols::paint(painter, QRectF(-4.5, -4.5, 9, 9), u"chevron.right",
                   Theme::text(palette, TextStyle::tertiary));
    painter.restore();
    x += 12 + spacing;

    paintIcon(painter, QRectF(x, middle - 8, 16, 16), group.kind, palette);
    x += 16 + spacing;

    const QRect plus = plusRect(rect);
    const QFont titleFont = Theme::font(13, QFont::Medium);
    const QFont countFont = Theme::font(12);
    const QString count = QString::number(group.issues.size());
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const qreal titleRoom = std::max<qreal>(0, plus.left() - spacing - countWidth - spacing - x);
    const QFontMetricsF titleMetrics(titleFont);
    const QString title = titleMetrics.elidedText(group.title, Qt::ElideRight, titleRoom);
    painter.setFont(titleFont);
    painter.setPen(Theme::text(palette, TextStyle::primary));
    const qreal titleWidth = titleMetrics.horizontalAdvance(title);
    painter.drawText(QRectF(x, rect.top(), titleWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     title);
    x += titleWidth + spacing;
    painter.setFont(countFont);
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(QRectF(x, rect.top(), countWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     count);

    Symbols::paint(painter, QRectF(plus).adjusted(5.5, 5.5, -5.5, -5.5), u"plus",
                   Theme::text(palette, TextStyle::secondary));
    painter.restore();
}

void GroupHeaderPainter::paintIcon(QPainter &painter, const QRectF &rect, const IssueGroup::Kind &kind,
                                   const QPalette &palette)
{
    const QPointF centre = rect.center();
    const auto square = [&](qreal size) {
        return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
    };
    if (const auto *status = std::get_if<IssueGroup::Status>(&kind)) {
        StatusIcon::paint(painter, square(14), status->status);
    } else if (const auto *assignee = std::get_if<IssueGroup::Assignee>(&kind)) {
        Avatar::paint(painter, square(16), assignee->user, Avatar::photoToPaint(assignee->user));
    } else if (const auto *priority = std::get_if<IssueGroup::Priority>(&kind)) {
        PriorityIcon::paint(painter, square(14), priority->level);
    } else if (const auto *project = std::get_if<IssueGroup::Project>(&kind)) {
        if (project->project)
            ProjectBadge::paint(painter, square(15), *project->project);
        else
            Symbols::paint(painter, square(14), u"folder", Theme::text(palette, TextStyle::primary));
    } else {
        Symbols::paint(painter, square(14), u"square.stack", Theme::text(palette, TextStyle::secondary));
    }
}

QRect GroupHeaderPainter::plusRect(const QRect &rect)
{
    return QRect(rect.right() + 1 - trailingPadding - 22, rect.top() + (rect.height() - 22) / 2, 22, 22);
}
