/*
 * Shows an issue's status, priority, assignee, labels, due date and type as a wrapping row, and
 * paints shared glass behind neighbours on a line. The bar keeps its own copy of the issue:
 * update() replaces it along with the titles, while icon callbacks installed once by the
 * constructor read it at paint time. The layout decides where items sit, so paintEvent() works out
 * the glass groups afresh from their current geometry.
 */
#include "views/detail/PropertiesBar.h"

#include "views/components/Avatar.h"
#include "views/components/FlowLayout.h"
#include "views/components/GlassPainter.h"
#include "views/components/PriorityIcon.h"
#include "views/components/PropertyChip.h"
#include "views/components/StatusIcon.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/TypeTag.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int chipIconSide = 13;
constexpr int avatarSide = 16;
constexpr qreal labelDot = 8;
// The shared glass reaches this far around the chips it holds, so that it shows as their capsule.
constexpr int glassRimX = 4;
constexpr int glassRimY = 2;
// Chips and lines are 8 apart; the capsules of two lines keep that distance between them.
constexpr int chipSpacing = 8;

} // namespace

// The four property chips receive the issue's key here, and update() changes only their titles and
// repaints them. An instance therefore belongs to one issue, and update() expects newer data for
// that same issue.
PropertiesBar::PropertiesBar(AppStore &store, const Issue &issue, QWidget *parent)
    : QWidget(parent)
    , m_status(new PropertyChip(store, PickerKind::status, {issue.key}, QString(), this))
    , m_priority(new PropertyChip(store, PickerKind::priority, {issue.key}, QString(), this))
    , m_assignee(new PropertyChip(store, PickerKind::assignee, {issue.key}, QString(), this))
    , m_labels(new PropertyChip(store, PickerKind::labels, {issue.key}, QString(), this))
    , m_dueDate(new DueDateChip(store, issue, this))
    , m_type(new TypeTag(this))
    , m_issue(issue)
{
    setObjectName(QStringLiteral("properties"));
    m_status->setObjectName(QStringLiteral("statusChip"));
    m_priority->setObjectName(QStringLiteral("priorityChip"));
    m_assignee->setObjectName(QStringLiteral("assigneeChip"));
    m_labels->setObjectName(QStringLiteral("labelsChip"));
    m_type->setObjectName(QStringLiteral("typeTag"));

    // The icons read the issue when painting, so an update only asks for a repaint.
    m_status->setIcon(chipIconSide, [this](QPainter &painter, const QRectF &rect) {
        StatusIcon::paint(painter, rect, m_issue.status);
    });
    m_priority->setIcon(chipIconSide, [this](QPainter &painter, const QRectF &rect) {
        PriorityIcon::paint(painter, rect, m_issue.priority ? m_issue.priority->level : PriorityLevel::none);
    });
    m_assignee->setIcon(avatarSide, [this](QPainter &painter, const QRectF &rect) {
        Avatar::paint(painter, rect, m_issue.assignee, Avatar::photoToPaint(painter, rect, m_issue.assignee));
    });
    Avatar::repaintWhenPhotosArrive(m_assignee);
    m_labels->setIcon(chipIconSide, [this](QPainter &painter, const QRectF &rect) {
        // Without labels the icon is a tag symbol; otherwise it is a dot in the first label's
        // colour, centred in the icon's square and smaller than it (8 in 13).
        if (m_issue.labels.isEmpty()) {
            Symbols::paint(painter, rect, u"tag", Theme::text(palette(), TextStyle::secondary));
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::labelColor(m_issue.labels.first()));
        painter.drawEllipse(
            QRectF(rect.center() - QPointF(labelDot / 2, labelDot / 2), QSizeF(labelDot, labelDot)));
    });

    // Lines are set 8 + 2 × 2 = 12 apart: the glass takes 2 below one line and 2 above the next,
    // leaving 8 between capsules. The margins equal the rim, so glass around the outermost chips
    // stays inside the widget instead of being clipped.
    auto *flow = new FlowLayout(chipSpacing, chipSpacing + 2 * glassRimY, this);
    flow->setContentsMargins(glassRimX, glassRimY, glassRimX, glassRimY);
    for (QWidget *item : {static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_priority),
                          static_cast<QWidget *>(m_assignee), static_cast<QWidget *>(m_labels),
                          static_cast<QWidget *>(m_dueDate), static_cast<QWidget *>(m_type)})
        flow->addWidget(item);
    update(issue);
}

void PropertiesBar::update(const Issue &issue)
{
    // Stored first, since the icons painted after this call read the status, priority, assignee
    // and labels from here.
    m_issue = issue;
    m_status->setTitle(issue.status.label());
    m_priority->setTitle(issue.priority ? issue.priority->displayName() : QStringLiteral("Priorité"));
    m_assignee->setTitle(issue.assignee ? issue.assignee->name : QStringLiteral("Non assigné"));
    m_labels->setTitle(labelsTitle(issue.labels));
    m_dueDate->update(issue);
    // A missing type leaves the tag's old content in place but hides it, which also takes it out
    // of the glass groups.
    if (issue.type)
        m_type->setType(*issue.type);
    m_type->setVisible(issue.type.has_value());
    // An icon can need redrawing even when its title is unchanged, for example when another label
    // comes first behind the same count, so the repaint is requested regardless.
    for (PropertyChip *chip : {m_status, m_priority, m_assignee, m_labels})
        chip->update();
}

// Covers the four chips opened by a picker kind; a kind without a case gives null, so callers must
// check.
PropertyChip *PropertiesBar::chip(PickerKind kind) const
{
    switch (kind) {
    case PickerKind::status:
        return m_status;
    case PickerKind::priority:
        return m_priority;
    case PickerKind::assignee:
        return m_assignee;
    case PickerKind::labels:
        return m_labels;
    }
    return nullptr;
}

QWidget *PropertiesBar::typeTag() const
{
    return m_type;
}

// Keeps the chip short however many labels there are: none gives the placeholder, two are both
// named, and from three on the first is followed by the count of the others, so a, b, c reads "a
// +2".
QString PropertiesBar::labelsTitle(const QStringList &labels)
{
    switch (labels.size()) {
    case 0:
        return QStringLiteral("Étiquettes");
    case 1:
        return labels.first();
    case 2:
        return labels.join(QStringLiteral(", "));
    default:
        return labels.first() + QStringLiteral(" +") + QString::number(labels.size() - 1);
    }
}

// Merges chips into runs and returns the bounding rectangle of each run of two or more. Sorting by
// top, then left, puts neighbours on a line next to each other, so one pass comparing each chip
// with the current run is enough.
QList<QRect> PropertiesBar::glassGroups(QList<QRect> chips, int joinDistance)
{
    std::sort(chips.begin(), chips.end(), [](const QRect &a, const QRect &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    QList<QRect> groups;
    QRect run;
    int members = 0;
    // A chip standing alone is dropped here and gets no shared glass. The check also covers the
    // first call, when no run has been started, and an empty list.
    const auto close = [&] {
        if (members > 1)
            groups.append(run);
    };
    for (const QRect &chip : std::as_const(chips)) {
        // Overlapping vertical extents count as the same line, so chips of different heights can
        // still join.
        const bool sameLine = members > 0 && chip.top() <= run.bottom() && chip.bottom() >= run.top();
        // QRect::right() is the last column inside the rectangle, hence the + 1. A run from x = 4
        // with width 60 ends at 63; a chip starting at 72 is 72 - 64 = 8 away.
        const int gap = chip.left() - (run.right() + 1);
        if (sameLine && gap <= joinDistance) {
            run = run.united(chip);
            ++members;
            continue;
        }
        close();
        run = chip;
        members = 1;
    }
    // The loop closes a run only when another chip breaks it, so the last one has to be closed
    // here.
    close();
    return groups;
}

QList<QRect> PropertiesBar::glassGroups() const
{
    QList<QRect> chips;
    for (const QWidget *chip :
         {static_cast<const QWidget *>(m_status), static_cast<const QWidget *>(m_priority),
          static_cast<const QWidget *>(m_assignee), static_cast<const QWidget *>(m_labels),
          static_cast<const QWidget *>(m_dueDate), static_cast<const QWidget *>(m_type)}) {
        // isHidden() tells whether the item itself was hidden, whereas isVisible() would also be
        // false while the bar's window is not shown. Empty geometry is skipped because such an
        // item takes up no room.
        if (!chip->isHidden() && !chip->geometry().isEmpty())
            chips.append(chip->geometry());
    }
    return glassGroups(chips, glassJoinDistance);
}

void PropertiesBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Groups are in the bar's own coordinates, and a parent paints before its children, so the
    // glass lies beneath the chips. Each rectangle grows by the rim that the layout's margins and
    // line spacing reserve.
    for (const QRect &group : glassGroups()) {
        const QRectF capsule = QRectF(group).adjusted(-glassRimX, -glassRimY, glassRimX, glassRimY);
        GlassPainter::paint(painter, GlassPainter::capsule(capsule), palette());
    }
}
