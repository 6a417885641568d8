#pragma once

#include "models/ActivityPeriod.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class GlassButton;
class QLabel;
class QToolButton;
class SegmentedPicker;
class StatPill;

// The band above an activity scope's issues: the period with its previous and next arrows, the week/month
// and me/team choices, the counters of the period (finished, advanced, created, and the people active in a
// team-wide period) and "Copier le récap". It wraps onto more lines when the screen is narrow, and follows
// the store's current scope; every control acts on that scope.
class ActivityHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityHeader(AppStore &store, QWidget *parent = nullptr);

    // The period a step back (-1) or forward (+1) leads to; never past the present one.
    static ActivityPeriod stepped(const ActivityPeriod &period, int step);
    // The same distance back in the other range: from last week, last month.
    static ActivityPeriod withRange(const ActivityPeriod &period, ActivityRange range);
    static ActivityPeriod withTeam(const ActivityPeriod &period, bool teamWide);

    // The period shown; none outside an activity scope.
    std::optional<ActivityPeriod> period() const;

    QToolButton &previousButton() const { return *m_previous; }
    QToolButton &nextButton() const { return *m_next; }
    QLabel &titleLabel() const { return *m_title; }
    QLabel &rangeLabel() const { return *m_range; }
    SegmentedPicker &rangePicker() const { return *m_rangePicker; }
    SegmentedPicker &teamPicker() const { return *m_teamPicker; }
    StatPill &finishedPill() const { return *m_finished; }
    StatPill &advancedPill() const { return *m_advanced; }
    StatPill &createdPill() const { return *m_created; }
    StatPill &peoplePill() const { return *m_people; }
    GlassButton &recapButton() const { return *m_recap; }

private:
    QWidget *makeNavigator();
    // Selects the activity scope the transformation makes of the current one, remembering its team choice.
    void go(const std::function<ActivityPeriod(const ActivityPeriod &)> &transform);
    void refreshPeriod();
    void refreshCounts();

    AppStore &m_store;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_range = nullptr;
    SegmentedPicker *m_rangePicker = nullptr;
    SegmentedPicker *m_teamPicker = nullptr;
    StatPill *m_finished = nullptr;
    StatPill *m_advanced = nullptr;
    StatPill *m_created = nullptr;
    StatPill *m_people = nullptr;
    GlassButton *m_recap = nullptr;
};
