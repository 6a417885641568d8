/*
 * Computes the geometry of an issue row without painting it. layoutRow first adds up the widths
 * that cannot give way, then shares the remaining room between labels, due badge and title, and
 * finally turns the widths into rectangles from both edges towards the middle. Text widths come
 * from RowMetrics, so the result depends only on the inputs, the metrics and the theme. hitTest
 * reads the finished rectangles to tell which part of the row a point falls on.
 */
#include "RowLayout.h"

#include "views/components/LabelChip.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

// These sizes serve both to reserve width and to place rectangles, so the two passes of layoutRow
// agree only while they read the same constants.
constexpr qreal checkboxSize = 14;
constexpr qreal typeWidth = 14;
constexpr qreal chipSpacing = 4;
constexpr qreal dotSize = 7;
constexpr qreal dotSpacing = 3;
constexpr int maxDots = 4;
constexpr qreal duePadding = 7;
constexpr qreal dueIcon = 12;
constexpr qreal dueHeight = 19;
constexpr qreal chipHeight = 18;
constexpr qreal parentChevron = 8;
constexpr qreal titleSpacing = 6;

// Two chips at most, then a "+n" text for the rest. With five labels whose first two chips are 40
// and 50 wide, this is 40 + 4 + 50 + 4 plus the width of "+3".
qreal chipsWidth(const QStringList &labels, const RowMetrics &metrics)
{
    qreal width = 0;
    const qsizetype shown = std::min<qsizetype>(labels.size(), 2);
    for (qsizetype i = 0; i < shown; ++i)
        width += (i > 0 ? chipSpacing : 0) + metrics.labelChipWidth(labels.at(i));
    if (labels.size() > 2)
        width += chipSpacing + metrics.moreLabelsWidth(QLatin1Char('+') + QString::number(labels.size() - 2));
    return width;
}

// Needs at least one label, since an empty list would give -3. Four labels or more give 4 * 7 + 3
// * 3 = 37.
qreal dotsWidth(const QStringList &labels)
{
    const qsizetype shown = std::min<qsizetype>(labels.size(), maxDots);
    return shown * dotSize + (shown - 1) * dotSpacing;
}

// The text is read only in the full form and must then be present. The compact form is always 7 *
// 2 + 12 = 26 wide.
qreal dueWidth(const std::optional<QString> &text, bool compact, const RowMetrics &metrics)
{
    return duePadding * 2 + dueIcon + (compact ? 0 : 4 + metrics.dueTextWidth(*text));
}

} // namespace

RowMetrics RowMetrics::standard()
{
    const auto measure = [](const QFont &font) {
        return
            [metrics = QFontMetricsF(font)](const QString &text) { return metrics.horizontalAdvance(text); };
    };
    // The values follow the order in which RowMetrics declares its fields. Several share one type,
    // so a swapped pair would still compile and measure with the wrong font.
    return {measure(summaryFont()),
            measure(parentFont()),
            measure(moreLabelsFont()),
            measure(dueFont()),
            [](const QString &label) { return qreal(LabelChip::sizeFor(label).width()); },
            [metrics = QFontMetricsF(summaryFont())](const QString &summary, qreal width) {
                return metrics.elidedText(summary, Qt::ElideRight, width);
            },
            measure(ageFont())};
}

QFont RowMetrics::ageFont()
{
    return Theme::font(12);
}

QFont RowMetrics::summaryFont()
{
    return Theme::font(13, QFont::Medium);
}

QFont RowMetrics::parentFont()
{
    return Theme::font(12);
}

QFont RowMetrics::keyFont()
{
    return Theme::font(12);
}

QFont RowMetrics::moreLabelsFont()
{
    return Theme::font(11);
}

QFont RowMetrics::dueFont()
{
    return Theme::font(11.5, QFont::Medium);
}

// Wide enough for the widest of the ages a row shows, in the font in use: desktop fonts run wider than
// the least width was drawn for.
static qreal ageColumnWidth(const RowMetrics &metrics)
{
    // Metrics without an age function, as a caller may build by hand, get the least width.
    if (!metrics.ageWidth)
        return RowLayout::ageMinimum;
    qreal widest = RowLayout::ageMinimum;
    // The column depends on these sample texts and not on the row's own age, so it has the same
    // width in every row measured with the same metrics.
    for (const QString &age : {QStringLiteral("à l'instant"), QStringLiteral("59 min"),
                               QStringLiteral("23 h"), DateTexts::dayAndMonth(QDate(2025, 9, 28))})
        widest = std::max(widest, std::ceil(metrics.ageWidth(age)) + 1);
    return widest;
}

RowLayout layoutRow(const RowInputs &inputs, qreal width, const RowMetrics &metrics)
{
    RowLayout layout;
    layout.height = Theme::issueRowHeight(inputs.density);
    const qreal middle = layout.height / 2.0;
    // Centres a box of the given size on the row's middle line; x is its left edge.
    const auto box = [&](qreal x, qreal w, qreal h) { return QRectF(x, middle - h / 2, w, h); };
    const DisplayProperties &display = inputs.display;
    const bool showLabels = display.labels && !inputs.labels.isEmpty();
    const bool showDue = display.dueDate && inputs.dueText.has_value();
    const qreal updatedWidth = inputs.activityBadge ? 74 : ageColumnWidth(metrics);

    // Everything but the title, the labels and the due badge, with the spacing between all shown elements.
    qreal fixed = RowLayout::padding * 2 + checkboxSize + RowLayout::pickerSize + RowLayout::spacerMinimum;
    // Counts the elements so that the gaps can be added once, one fewer than the elements. With
    // every option on, a key width of 36 and an age column of 54, the widths make 220 and the
    // eleven elements add 100, so a row 800 wide leaves 480 of room.
    int elements = 4; // check box, status, title, spacer
    if (display.priority)
        fixed += RowLayout::pickerSize, ++elements;
    if (display.key)
        fixed += inputs.keyWidth, ++elements;
    if (display.type)
        fixed += typeWidth, ++elements;
    if (display.assignee)
        fixed += RowLayout::pickerSize, ++elements;
    if (display.updated)
        fixed += updatedWidth, ++elements;
    elements += int(showLabels) + int(showDue);
    fixed += (elements - 1) * RowLayout::spacing;
    const qreal room = width - fixed;

    qreal labelsWidth = 0;
    if (showLabels) {
        const qreal chips = chipsWidth(inputs.labels, metrics);
        const qreal dots = dotsWidth(inputs.labels);
        // Labels are settled before the due badge, so they claim room first. With 280 of room,
        // chips 120 wide would leave the title 160, under its minimum of 170, while three dots
        // take 27 and leave 253. If the dots do not fit either, the form stays none and the width
        // 0.
        if (room - chips >= RowLayout::titleMinimum) {
            layout.labelsForm = RowLayout::Labels::chips;
            labelsWidth = chips;
        } else if (room - dots >= RowLayout::titleMinimum) {
            layout.labelsForm = RowLayout::Labels::dots;
            labelsWidth = dots;
        }
    }
    qreal dueBadgeWidth = 0;
    if (showDue) {
        const qreal full = dueWidth(inputs.dueText, false, metrics);
        // The badge gets only what the labels left: from 253, a full badge of 80 leaves 173 and
        // fits. The compact form is the last resort and is taken without another test, even if the
        // title then drops below its minimum.
        const bool fits = room - labelsWidth - full >= RowLayout::titleMinimum;
        layout.dueForm = fits ? RowLayout::Due::full : RowLayout::Due::compact;
        dueBadgeWidth = fits ? full : dueWidth(inputs.dueText, true, metrics);
    }
    // In a very narrow row the room can be negative, and the title is then given no width.
    const qreal titleWidth = std::max<qreal>(0, room - labelsWidth - dueBadgeWidth);

    qreal x = RowLayout::padding;
    const auto advance = [&](qreal w) { x += w + RowLayout::spacing; };
    layout.checkbox = box(x, checkboxSize, checkboxSize);
    advance(checkboxSize);
    if (display.priority) {
        layout.priority = box(x, RowLayout::pickerSize, RowLayout::pickerSize);
        advance(RowLayout::pickerSize);
    }
    if (display.key) {
        // Texts get the full row height and are left to be centred when drawn, whereas boxes are
        // centred here.
        layout.key = QRectF(x, 0, inputs.keyWidth, layout.height);
        advance(inputs.keyWidth);
    }
    layout.status = box(x, RowLayout::pickerSize, RowLayout::pickerSize);
    advance(RowLayout::pickerSize);
    if (display.type) {
        layout.type = QRectF(x, 0, typeWidth, layout.height);
        advance(typeWidth);
    }
    layout.title = QRectF(x, 0, titleWidth, layout.height);
    const qreal summaryNatural = metrics.summaryWidth(inputs.summary);
    if (inputs.parentSummary) {
        const qreal chip = parentChevron + 3 + metrics.parentWidth(*inputs.parentSummary);
        // The parent chip is shown whole or not at all, and never at the cost of cutting the
        // summary. In a title of 300, a summary of 200 and a chip of 91 need 297 and fit; in a
        // title of 290 the chip goes.
        if (summaryNatural + titleSpacing + chip <= titleWidth) {
            layout.summary = QRectF(x, 0, summaryNatural, layout.height);
            layout.parent = QRectF(x + summaryNatural + titleSpacing, 0, chip, layout.height);
        }
    }
    // A null parent rectangle means that there is no parent or that its chip did not fit; the
    // summary may then use the whole title.
    if (layout.parent.isNull())
        layout.summary = QRectF(x, 0, std::min(summaryNatural, titleWidth), layout.height);
    layout.summaryText = summaryNatural > layout.summary.width() && metrics.elideSummary
                             ? metrics.elideSummary(inputs.summary, layout.summary.width())
                             : inputs.summary;
    layout.dueText = inputs.dueText.value_or(QString());

    // The trailing elements are placed from the right edge, the spacer taking what the title leaves.
    qreal right = width - RowLayout::padding;
    // Returns the left edge of an element of width w and steps past the gap before the next one.
    // The calls below must therefore run from the rightmost element inwards. In a row 800 wide, an
    // age column of 54 starts at 734 and the assignee, 22 wide, at 702.
    const auto fromRight = [&](qreal w) {
        right -= w;
        const qreal left = right;
        right -= RowLayout::spacing;
        return left;
    };
    if (display.updated)
        layout.updated = QRectF(fromRight(updatedWidth), 0, updatedWidth, layout.height);
    layout.updatedIsBadge = display.updated && inputs.activityBadge;
    if (display.assignee)
        layout.assignee = box(fromRight(RowLayout::pickerSize), RowLayout::pickerSize, RowLayout::pickerSize);
    if (showDue)
        layout.due = box(fromRight(dueBadgeWidth), dueBadgeWidth, dueHeight);
    if (showLabels) {
        // This runs even when no form fitted: the labels then have no width but still use up the
        // gap counted for them above.
        const qreal left = fromRight(labelsWidth);
        layout.labels =
            box(left, labelsWidth, layout.labelsForm == RowLayout::Labels::dots ? dotSize : chipHeight);
        qreal at = left;
        if (layout.labelsForm == RowLayout::Labels::chips) {
            for (qsizetype i = 0; i < std::min<qsizetype>(inputs.labels.size(), 2); ++i) {
                const qreal w = metrics.labelChipWidth(inputs.labels.at(i));
                layout.labelMarks.append(box(at, w, chipHeight));
                at += w + chipSpacing;
            }
            // What remains of the labels' width after the two chips and their gaps is exactly the
            // width measured for the "+n" text.
            if (inputs.labels.size() > 2)
                layout.moreLabels = QRectF(at, 0, left + labelsWidth - at, layout.height);
        } else if (layout.labelsForm == RowLayout::Labels::dots) {
            for (qsizetype i = 0; i < std::min<qsizetype>(inputs.labels.size(), maxDots); ++i) {
                layout.labelMarks.append(box(at, dotSize, dotSize));
                at += dotSize + dotSpacing;
            }
        }
    }
    return layout;
}

// Elements that are not shown have empty rectangles, which contain no point, so they need no test
// of their own. The key, type, title, labels, due badge and age all count as the row itself.
RowZone hitTest(const RowLayout &layout, const QPointF &point)
{
    if (layout.checkbox.contains(point))
        return RowZone::checkbox;
    if (layout.priority.contains(point))
        return RowZone::priority;
    if (layout.status.contains(point))
        return RowZone::status;
    if (layout.assignee.contains(point))
        return RowZone::assignee;
    return RowZone::row;
}
