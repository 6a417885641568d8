#pragma once

#include "models/RowDensity.h"
#include "store/DisplayProperties.h"

#include <QFont>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>

// What decides the place of every element of an issue row.
struct RowInputs
{
    DisplayProperties display;
    RowDensity density = RowDensity::comfortable;
    int keyWidth = 36;
    QString summary;
    std::optional<QString> parentSummary;
    QStringList labels;
    // The due date's text in its full form; no due date when absent.
    std::optional<QString> dueText;
    // The activity badge takes the age's place, in a wider column.
    bool activityBadge = false;
};

// How wide the texts and chips of a row are drawn.
struct RowMetrics
{
    std::function<qreal(const QString &)> summaryWidth;
    std::function<qreal(const QString &)> parentWidth;
    std::function<qreal(const QString &)> moreLabelsWidth;
    std::function<qreal(const QString &)> dueTextWidth;
    std::function<qreal(const QString &)> labelChipWidth;
    // The summary cut to a width, with an ellipsis; while empty the summary is drawn whole.
    std::function<QString(const QString &, qreal)> elideSummary;
    // The age's text; while empty the age column keeps its least width.
    std::function<qreal(const QString &)> ageWidth;

    // The fonts the row paints with.
    static RowMetrics standard();
    static QFont summaryFont();
    static QFont parentFont();
    static QFont keyFont();
    static QFont moreLabelsFont();
    static QFont dueFont();
    static QFont ageFont();
};

// Where each element of a row goes; an element not shown has an empty rectangle.
struct RowLayout
{
    enum class Labels
    {
        none,
        chips,
        dots,
    };
    enum class Due
    {
        none,
        full,
        compact,
    };

    // The row's height for its density (Theme::issueRowHeight()).
    int height = 0;
    QRectF checkbox;
    QRectF priority;
    QRectF key;
    QRectF status;
    QRectF type;
    QRectF title;
    // Inside the title: the summary, and the parent chip when it is shown.
    QRectF summary;
    QRectF parent;
    QRectF labels;
    Labels labelsForm = Labels::none;
    // The chips or dots shown, at most two chips or four dots.
    QList<QRectF> labelMarks;
    // The "+n" text after two chips.
    QRectF moreLabels;
    QRectF due;
    Due dueForm = Due::none;
    QRectF assignee;
    QRectF updated;
    // The activity badge is drawn in place of the age.
    bool updatedIsBadge = false;
    // The texts measured for the layout, drawn as they are: the summary as it fits (cut with an ellipsis),
    // and the due date's text in its full form.
    QString summaryText;
    QString dueText;

    static constexpr int padding = 12;
    static constexpr int spacing = 10;
    static constexpr int pickerSize = 22;
    static constexpr int titleMinimum = 170;
    static constexpr int spacerMinimum = 12;
    // The age column is at least this wide, and wider when the font in use needs it for an age's text.
    static constexpr int ageMinimum = 54;
};

// Places every element of a row of the given width: the fixed elements first, then the labels in the first
// form that leaves the title its minimum, then the due badge full or compact likewise, the title taking the
// rest with its parent chip when both fit at their natural width.
RowLayout layoutRow(const RowInputs &inputs, qreal width, const RowMetrics &metrics);

// The part of a row that takes a click.
enum class RowZone
{
    row,
    checkbox,
    priority,
    status,
    assignee,
};

RowZone hitTest(const RowLayout &layout, const QPointF &point);
