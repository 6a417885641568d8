/*
 * Places and draws a single card. layout() computes the rectangle of each part from the issue, the
 * cell and the number of summary lines; paint() draws into these rectangles, and toolTip() finds
 * the one that holds a point. Nothing is kept between calls except the backdrops of resting cards,
 * in Qt's pixmap cache. paint() needs the issue and the moment the layout was made with, since it
 * matches chips to labels by index and fits the due label to the measured badge. cellHeight() and
 * summaryWidth() repeat the insets and spacings of layout(), so they have to change with it.
 */
#include "BoardCardPainter.h"

#include "DueBadge.h"
#include "RowPicker.h"
#include "models/Issue.h"
#include "views/components/Avatar.h"
#include "views/components/LabelChip.h"
#include "views/components/PriorityIcon.h"
#include "views/components/ToolTipText.h"
#include "views/components/TypeIcon.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace {

constexpr qreal rowSpacing = 8;
constexpr qreal itemSpacing = 6;
// BoardCardList uses the same 11 for its hit test and 12 for its focus ring, one pixel further
// out; a new radius has to reach both.
constexpr qreal radius = 11;
constexpr qreal typeSize = 10;
constexpr qreal dueHeight = 19;
constexpr qreal labelsShown = 2;

// Shared by layout(), which measures the key, and paint(), which elides and draws it; with two
// different fonts the measured width would not fit the text.
QFont keyFont()
{
    return Theme::font(11.5);
}

QRectF centred(const QRectF &frame, qreal size)
{
    return QRectF(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
}

// A stroke spreads half its width to each side of its path. Moving the path in by that half keeps
// the border inside the rectangle, and the radius shrinks with it to keep the outer corner: a
// width of 1.5 and a radius of 11 give an inset of 0.75 and a path radius of 10.25.
QPainterPath roundedInside(const QRectF &rect, qreal lineWidth, qreal cornerRadius)
{
    const qreal inset = lineWidth / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                        cornerRadius - inset);
    return path;
}

// A soft black shadow under the card: rings of growing size, each faint, so that the darkness falls off
// towards the blur's edge.
void paintShadow(QPainter &painter, const QRectF &card, qreal opacity, qreal blur, qreal offsetY)
{
    // At least one ring, so that the divisions by rings below hold for a blur of 0.
    const int rings = std::max(1, int(std::ceil(blur)));
    QColor ring(0, 0, 0);
    // The rings are filled and overlap, so their darkness adds up towards the middle. At rest, an
    // opacity of 0.06 over 3 rings gives each an alpha of 0.04.
    ring.setAlphaF(std::min(1.0, opacity * 2 / rings));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    const QRectF base = card.translated(0, offsetY);
    for (int i = 1; i <= rings; ++i) {
        // Growth runs from just inside the card to half the blur outside it: a blur of 3 gives
        // -0.5, 0.5 and 1.5.
        const qreal grow = blur * i / rings - blur / 2;
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

// The card's shadow, its fill and its border, raised by the hover progress.
void paintBackdrop(QPainter &painter, const QRectF &card, qreal hover, const QColor &fill, const QPen &border)
{
    // The shadow goes first because the fill has to cover its middle, and the border lies over the
    // fill. From hover 0 to 1 the opacity goes from 0.06 to 0.14, the blur from 3 to 8 and the
    // drop from 1 to 3.
    paintShadow(painter, card, 0.06 + 0.08 * hover, 3 + 5 * hover, 1 + 2 * hover);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, fill);
    painter.strokePath(roundedInside(card, border.widthF(), radius), border);
}

// A card at rest on whole device pixels takes its backdrop from a picture kept in Qt's pixmap cache: a board
// shows many cards of a few heights, and smoothing their rounded shapes and shadows again for each one is
// most of the cost of a frame. False, with nothing drawn, for a card that is not on whole pixels.
bool paintRestingBackdrop(QPainter &painter, const QRectF &card, const QColor &fill, const QPen &border)
{
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    const QPointF origin = device.map(card.topLeft());
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    // The picture is reused only where its pixels fall one to one on the device's: no rotation,
    // one positive scale for both axes, and the corner and size on whole pixels. At a ratio of
    // 1.5, a card 100 wide covers 150 pixels and passes, while one 101 wide covers 151.5 and is
    // refused.
    if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio || !whole(origin.x()) ||
        !whole(origin.y()) || !whole(card.width() * ratio) || !whole(card.height() * ratio))
        return false;

    // Room for the shadow's rings and its drop around the card.
    constexpr int margin = 4;
    // The key names everything that changes the picture. Anything new that paintBackdrop depends
    // on has to be added, or a card would be given a picture drawn for another look.
    const QString key = u"kestrelux/board-card/%1x%2@%3/%4/%5/%6"_qs.arg(card.width())
                            .arg(card.height())
                            .arg(ratio)
                            .arg(fill.rgba64())
                            .arg(border.color().rgba64())
                            .arg(border.widthF());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // At rest the widest ring reaches 1.5 past the card and drops by 1, so 2.5 at the bottom,
        // within the margin of 4. A fully raised shadow would reach 4 + 3 = 7 and be cut off.
        const QSizeF size = card.size() + QSizeF(2 * margin, 2 * margin);
        picture = QPixmap((size * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        // A new pixmap starts with undefined pixels, and the area around the card must stay
        // see-through.
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        paintBackdrop(onPicture, QRectF(QPointF(margin, margin), card.size()), 0, fill, border);
        // Painting has to be over before the cache takes its share of the picture.
        onPicture.end();
        QPixmapCache::insert(key, picture);
    }
    // Drawn from the local picture, so a cache that declines or later drops it only costs drawing
    // it again.
    painter.drawPixmap(card.topLeft() - QPointF(margin, margin), picture);
    return true;
}

} // namespace

QFont BoardCardPainter::summaryFont()
{
    return Theme::font(13, QFont::Medium);
}

// The same width that layout() gives the summary, so lines broken to it fit their rectangle.
qreal BoardCardPainter::summaryWidth(int cellWidth)
{
    return cellWidth - 2 * sideInset - 2 * padding;
}

// Adds up the three rows that layout() stacks: the key, the summary and the priority. Only the
// summary varies: at a line height of 16.3, two lines take 32.6 and three take 48.9. The sum is
// rounded up so that a fraction does not cut the bottom row.
int BoardCardPainter::cellHeight(int summaryLines, qreal lineHeight)
{
    const qreal card = padding + RowPicker::size + rowSpacing + summaryLines * lineHeight + rowSpacing +
                       RowPicker::size + padding;
    return int(std::ceil(card)) + 2 * verticalInset;
}

BoardCardPainter::Layout BoardCardPainter::layout(const Issue &issue, const QRectF &cell, int summaryLines,
                                                  qreal lineHeight, const QDateTime &now)
{
    Layout layout;
    layout.card = QRectF(cell.left() + sideInset, cell.top() + verticalInset, cell.width() - 2 * sideInset,
                         cell.height() - 2 * verticalInset);
    const QRectF content = layout.card.adjusted(padding, padding, -padding, -padding);

    const QRectF top(content.left(), content.top(), content.width(), RowPicker::size);
    qreal x = top.left();
    // Without a type its rectangle stays empty and the key moves to the left edge.
    if (issue.type) {
        layout.type = QRectF(x, top.center().y() - typeSize / 2, typeSize, typeSize);
        x += typeSize + itemSpacing;
    }
    layout.assignee = QRectF(top.right() - RowPicker::size, top.top(), RowPicker::size, RowPicker::size);
    const qreal keyWidth = QFontMetricsF(keyFont()).horizontalAdvance(issue.key);
    // The extra 1 keeps a key that just fits from being elided. The other bound stops the key
    // short of the avatar, and paint() elides what does not fit.
    layout.key =
        QRectF(x, top.top(), std::min(keyWidth + 1, layout.assignee.left() - itemSpacing - x), top.height());

    layout.summary =
        QRectF(content.left(), top.bottom() + rowSpacing, content.width(), summaryLines * lineHeight);

    const QRectF bottom(content.left(), layout.summary.bottom() + rowSpacing, content.width(),
                        RowPicker::size);
    layout.priority = QRectF(bottom.left(), bottom.top(), RowPicker::size, RowPicker::size);
    x = layout.priority.right() + itemSpacing;
    if (issue.dueDate) {
        const qreal width = DueBadge::width(DateTexts::dueLabel(*issue.dueDate, now), false);
        layout.due = QRectF(x, bottom.center().y() - dueHeight / 2, width, dueHeight);
        x = layout.due.right() + itemSpacing;
    }
    // The loop may stop early but skips no label, so chip i belongs to label i, as paint()
    // assumes. With five labels, only the first two are considered.
    for (qsizetype i = 0; i < std::min<qsizetype>(issue.labels.size(), labelsShown); ++i) {
        // A chip that reaches past the card is cut at its edge, as a label too long for the room is.
        if (x >= bottom.right())
            break;
        const QSizeF chip = LabelChip::sizeFor(issue.labels.at(i));
        layout.labels.append(QRectF(x, bottom.center().y() - chip.height() / 2, chip.width(), chip.height()));
        x += chip.width() + itemSpacing;
    }
    return layout;
}

void BoardCardPainter::paint(QPainter &painter, const Issue &issue, const Layout &layout,
                             const QStringList &summary, qreal lineHeight, const State &state,
                             const QPalette &palette, const QDateTime &now)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = layout.card;
    const qreal scale = 1 + 0.01 * state.hover;
    // Moving the centre to the origin, scaling and moving back makes the card grow evenly: at full
    // hover, one 200 wide gains 1 on each side. The rectangles in the layout stay unscaled.
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());

    QColor border = Theme::primary(palette, 0.07);
    qreal borderWidth = 1;
    // A card that is checked or inspected as well as focused gets this stronger border, not the
    // focus one.
    if (state.checked || state.inspected) {
        border = Theme::accent();
        border.setAlphaF(0.8);
        borderWidth = 1.5;
    } else if (state.focused) {
        border = Theme::accent();
        border.setAlphaF(0.4);
    }
    const QColor fill = palette.color(QPalette::Base);
    const QPen pen(border, borderWidth);
    // A raised card looks different at each step of the hover, so it is drawn directly; a resting
    // one falls back to the same drawing when the picture cannot be used.
    if (state.hover > 0 || !paintRestingBackdrop(painter, card, fill, pen))
        paintBackdrop(painter, card, state.hover, fill, pen);

    if (!layout.type.isEmpty() && issue.type)
        TypeIcon::paint(painter, layout.type, *issue.type);
    painter.setFont(keyFont());
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    painter.drawText(layout.key, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetricsF(keyFont()).elidedText(issue.key, Qt::ElideRight, layout.key.width()));
    const QRectF avatar = centred(layout.assignee, 18);
    Avatar::paint(painter, avatar, issue.assignee, Avatar::photoToPaint(painter, avatar, issue.assignee));

    painter.setPen(Theme::text(palette, TextStyle::primary));
    painter.setFont(summaryFont());
    for (qsizetype i = 0; i < summary.size(); ++i) {
        // The summary arrives already broken into lines, so each is drawn on its own without
        // wrapping. There must be as many as the layout counted, or they run into the row below.
        const QRectF line(layout.summary.left(), layout.summary.top() + i * lineHeight,
                          layout.summary.width() + 1, lineHeight);
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, summary.at(i));
    }

    PriorityIcon::paint(painter, centred(layout.priority, 13),
                        issue.priority ? issue.priority->level : PriorityLevel::none);
    painter.strokePath(roundedInside(layout.priority, 1, 5), QPen(Theme::primary(palette, 0.1), 1));
    if (!layout.due.isEmpty() && issue.dueDate) {
        const bool overdue =
            DueBadge::isOverdue(*issue.dueDate, isClosed(issue.status.category()), now.date());
        DueBadge::paint(painter, layout.due, DateTexts::dueLabel(*issue.dueDate, now), overdue, false,
                        palette);
    }
    const qreal contentRight = card.right() - padding;
    for (qsizetype i = 0; i < layout.labels.size(); ++i) {
        const QRectF chip = layout.labels.at(i);
        painter.save();
        // With the content ending at 200, a chip from 170 to 230 shows its first 30. The save and
        // restore around each chip keep this clip from reaching the next.
        if (chip.right() > contentRight)
            painter.setClipRect(QRectF(chip.left(), chip.top(), contentRight - chip.left(), chip.height()));
        LabelChip::paint(painter, chip, issue.labels.at(i), palette);
        painter.restore();
    }
    painter.restore();
}

// The point must be in the coordinates of the cell the layout was made for. A missing part has an
// empty rectangle, which contains no point, and the checks on the issue guard the dereferences. An
// empty answer makes helpEvent hide the tip.
QString BoardCardPainter::toolTip(const Issue &issue, const Layout &layout, const QPointF &point)
{
    if (layout.type.contains(point) && issue.type)
        return ToolTipText::plain(issue.type->name);
    if (layout.priority.contains(point))
        return ToolTipText::plain(issue.priority ? issue.priority->displayName()
                                                 : QStringLiteral("Aucune priorité"));
    if (layout.due.contains(point) && issue.dueDate)
        return ToolTipText::plain(DueBadge::toolTip(*issue.dueDate));
    return {};
}
