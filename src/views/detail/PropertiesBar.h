#pragma once

#include "models/Issue.h"
#include "store/PickerKind.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppStore;
class DueDateChip;
class PropertyChip;
class TypeTag;

// The issue's properties as a wrapping row of glass chips, each editing one property of this issue through
// the store's pickers: status, priority, assignee, labels, then the due date and a tag naming the type. The
// chips of a line are closer to each other than the glass joins, so they sit together on one glass capsule
// a little larger than they are. It keeps no state of its own and redraws from the issue the
// detail hands it, so an optimistic change shows at once.
class PropertiesBar : public QWidget
{
    Q_OBJECT

public:
    PropertiesBar(AppStore &store, const Issue &issue, QWidget *parent = nullptr);

    void update(const Issue &issue);

    PropertyChip *chip(PickerKind kind) const;
    DueDateChip *dueDateChip() const { return m_dueDate; }
    QWidget *typeTag() const;

    // The labels chip's title: "Étiquettes", the label, the two labels, or the first one and how many more.
    static QString labelsTitle(const QStringList &labels);
    // Glass shapes no further apart than this are drawn as one.
    static constexpr int glassJoinDistance = 10;
    // The capsules under the chips, from where the chips are: chips of one line (their heights overlapping)
    // whose gap is at most `joinDistance` share the capsule spanning them; a chip alone on its glass needs
    // none.
    static QList<QRect> glassGroups(QList<QRect> chips, int joinDistance);
    // The capsules this bar draws now, from its shown chips.
    QList<QRect> glassGroups() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PropertyChip *m_status;
    PropertyChip *m_priority;
    PropertyChip *m_assignee;
    PropertyChip *m_labels;
    DueDateChip *m_dueDate;
    TypeTag *m_type;
    Issue m_issue;
};
