/*
 * Draws the sidebar's rows straight from the model's SidebarRow values and gives the list its row
 * heights. For a row that can be chosen, paint() moves a left edge across the plate, past the
 * indent and the icon, while the badge, drawn before the title, pulls the right edge in. The title
 * is then elided to what is left between the two. Colours and fonts are asked for at each paint
 * and nothing is kept between calls, so a repaint is enough to show a new accent.
 */
#include "views/shell/SidebarDelegate.h"

#include "views/components/FocusRing.h"
#include "views/components/ProjectBadge.h"
#include "views/shell/SidebarModel.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The plate of a row stands in from the list's edges; its content stands in from the plate's.
constexpr int plateInset = 8;
constexpr int contentInset = 8;
constexpr int iconSize = 16;
constexpr int spacing = 8;

// A count at the row's end, in a faint capsule.
qreal paintBadge(QPainter &painter, const QRectF &plate, int count, const QPalette &palette)
{
    const QFont font = Theme::font(11, QFont::DemiBold);
    const QString text = QString::number(count);
    // A floor of 20 keeps a single digit in a capsule wider than its height of 17. Longer numbers
    // get 6 of padding on either side: a text 21 wide makes a capsule 33 wide.
    const qreal width = std::max<qreal>(20, QFontMetricsF(font).horizontalAdvance(text) + 12);
    // The capsule reaches 2 past the content's inset. With a plate ending at 232 its right edge is
    // 232 - 8 + 2 = 226, and a width of 20 puts its left edge at 206.
    const QRectF capsule(plate.right() - contentInset + 2 - width, plate.center().y() - 8.5, width, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::primary(palette, 0.08));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(capsule, Qt::AlignCenter, text);
    return width;
}

} // namespace

SidebarDelegate::SidebarDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = SidebarRow::Kind(index.data(SidebarModel::KindRole).toInt());
    return {option.rect.width(), kind == SidebarRow::Kind::header ? headerHeight : rowHeight};
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // The row is read from the model itself, not through roles, so the list must sit directly on a
    // SidebarModel; with another model, a proxy included, nothing is drawn.
    const auto *model = qobject_cast<const SidebarModel *>(index.model());
    if (!model)
        return;
    const SidebarRow &row = model->row(index.row());
    const QPalette &palette = option.palette;
    // The view paints its rows with one painter, so the pen, brush, font and hint set below must
    // be undone by restore(). A case therefore leaves with break, not return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF plate = QRectF(option.rect).adjusted(plateInset, 1, -plateInset, -1);
    qreal x = plate.left() + contentInset;
    switch (row.kind) {
    case SidebarRow::Kind::header: {
        // The title sits low in its row, closer to the rows it heads.
        const QRectF text(x, option.rect.top(), plate.right() - x, option.rect.height() - 5);
        painter->setFont(Theme::font(11, QFont::DemiBold));
        painter->setPen(Theme::text(palette, TextStyle::secondary));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, row.title);
        break;
    }
    case SidebarRow::Kind::status:
        painter->setFont(Theme::font(13));
        painter->setPen(Theme::text(palette, TextStyle::secondary));
        painter->drawText(QRectF(x, plate.top(), plate.right() - x, plate.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.title);
        break;
    case SidebarRow::Kind::scope:
    case SidebarRow::Kind::project:
    case SidebarRow::Kind::projectView: {
        if (option.state & QStyle::State_Selected) {
            QColor tint = Theme::accent();
            // The plate is fainter while the window is not the active one.
            tint.setAlphaF(option.state & QStyle::State_Active ? 0.24f : 0.14f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(plate, 6, 6);
        }
        if (row.kind == SidebarRow::Kind::projectView)
            x += subRowIndent;
        const QRectF icon(x, plate.center().y() - iconSize / 2.0, iconSize, iconSize);
        // Sub-rows carry their project too, so the kind is tested as well: they draw their own
        // symbol, not the project's badge.
        if (row.kind == SidebarRow::Kind::project && row.project)
            ProjectBadge::paint(*painter, icon, *row.project);
        else
            Symbols::paint(*painter, icon, row.symbol, Theme::accent());
        x += iconSize + spacing;

        qreal end = plate.right() - contentInset;
        // The room given up is the capsule's width plus the spacing. As the capsule sits 2 further
        // right than the inset, the title ends 10 before it, not 8.
        if (row.badge > 0)
            end -= paintBadge(*painter, plate, row.badge, palette) + spacing;
        const QFont font = Theme::font(13);
        // In a very narrow column the right edge can fall left of x; the width for eliding is then
        // held at 0.
        const QString title =
            QFontMetricsF(font).elidedText(row.title, Qt::ElideRight, std::max<qreal>(0, end - x));
        painter->setFont(font);
        painter->setPen(Theme::text(palette, TextStyle::primary));
        painter->drawText(QRectF(x, plate.top(), end - x, plate.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        // The row the keyboard is on, in the list the keyboard reached.
        if ((option.state & QStyle::State_HasFocus) && option.widget && FocusRing::shows(*option.widget)) {
            QPainterPath edge;
            edge.addRoundedRect(plate, 6, 6);
            FocusRing::paint(*painter, edge);
        }
        break;
    }
    }
    painter->restore();
}
