/*
 * Draws whichever glyph an option's icon holds, centred in the given frame at a size fixed for its
 * kind. The variant is visited once, and its type picks the painter to call. The palette matters
 * here only for symbols, which take the secondary text colour.
 */
#include "views/components/OptionIconView.h"

#include "views/components/Avatar.h"
#include "views/components/PriorityIcon.h"
#include "views/components/ProjectBadge.h"
#include "views/components/StatusIcon.h"
#include "views/components/TypeIcon.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>

#include <variant>

namespace {

// In a frame 20 wide starting at 0, a glyph of size 14 starts at 10 - 7 = 3. A glyph larger than
// the frame overflows it equally on opposite sides.
QRectF centred(const QRectF &frame, qreal size)
{
    return QRectF(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
}

} // namespace

void OptionIconView::paint(QPainter &painter, const QRectF &frame, const OptionIcon &icon,
                           const QPalette &palette)
{
    const auto draw = [&](const auto &glyph) {
        using Glyph = std::decay_t<decltype(glyph)>;
        // The choice is made at compile time because each glyph type has its own members. A type
        // that matches no branch still compiles and draws nothing, so a new alternative needs its
        // branch here.
        if constexpr (std::is_same_v<Glyph, OptionIcon::Status>) {
            StatusIcon::paint(painter, centred(frame, statusSize), glyph.status);
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::Priority>) {
            PriorityIcon::paint(painter, centred(frame, prioritySize), glyph.level);
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::User>) {
            const QRectF avatar = centred(frame, avatarSize);
            // The photo is looked up for the same rectangle it is then painted in.
            Avatar::paint(painter, avatar, glyph.user, Avatar::photoToPaint(painter, avatar, glyph.user));
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::Label>) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::labelColor(glyph.label));
            painter.drawEllipse(centred(frame, labelDotSize));
            painter.restore();
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::Type>) {
            TypeIcon::paint(painter, centred(frame, typeSize), glyph.type);
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::Project>) {
            ProjectBadge::paint(painter, centred(frame, projectSize), glyph.project);
        } else if constexpr (std::is_same_v<Glyph, OptionIcon::Symbol>) {
            Symbols::paint(painter, centred(frame, symbolSize), glyph.name,
                           Theme::text(palette, TextStyle::secondary));
        }
    };
    std::visit(draw, icon.glyph);
}
