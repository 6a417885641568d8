/*
 * Builds the band of controls over an activity scope and keeps it in step with the store; the
 * header holds no period of its own. A click goes one way: go() reads the store's current period,
 * hands it to a pure transformation (stepped, withRange or withTeam) and selects the result in the
 * store. The display is brought up to date by the store's signals: scopeChanged runs
 * refreshPeriod, which ends with the counts, and activitySummaryChanged runs refreshCounts alone.
 * Outside an activity scope these methods return early, so the widgets keep what they last showed.
 */
#include "ActivityHeader.h"

#include "StatPill.h"
#include "models/IssueScope.h"
#include "store/AppStore.h"
#include "views/components/FlowLayout.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassPainter.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The period navigator's row sits on a glass capsule of its own.
class CapsuleRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Qt paints a parent before its children, so the arrows and labels land on top of the glass.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        GlassPainter::paint(painter, GlassPainter::capsule(rect()), palette());
    }
};

// Makes an arrow without its icon. The symbol's name is kept as a dynamic property, which
// refreshPeriod reads back to draw the icon in the tone of the button's enabled state; an arrow
// left out of that loop would stay blank.
QToolButton *arrowButton(const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setIconSize(QSize(11, 11));
    // Tab reaches the arrow, but a click on it leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty("symbol", symbol);
    return button;
}

} // namespace

ActivityHeader::ActivityHeader(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("activityHeader"));
    auto *flow = new FlowLayout(10, 10, this);
    flow->setContentsMargins(16, 10, 16, 10);
    // Also sets the arrow and label members, which refreshPeriod dereferences at the end of this
    // constructor.
    flow->addWidget(makeNavigator());

    m_rangePicker = new SegmentedPicker(QStringLiteral("Période"),
                                        {QStringLiteral("Semaine"), QStringLiteral("Mois")}, this);
    connect(m_rangePicker, &SegmentedPicker::chosen, this, [this](int index) {
        // Index 1 is the month because of the order of the labels above. refreshPeriod maps the
        // range back with the same numbers, so the labels and both mappings change together.
        const ActivityRange range = index == 1 ? ActivityRange::month : ActivityRange::week;
        go([range](const ActivityPeriod &period) { return withRange(period, range); });
    });
    flow->addWidget(m_rangePicker);
    m_teamPicker = new SegmentedPicker(QStringLiteral("Personnes"),
                                       {QStringLiteral("Moi"), QStringLiteral("Équipe")}, this);
    connect(m_teamPicker, &SegmentedPicker::chosen, this, [this](int index) {
        go([teamWide = index == 1](const ActivityPeriod &period) { return withTeam(period, teamWide); });
    });
    flow->addWidget(m_teamPicker);

    // Done statuses take the accent, whichever is chosen when the counter is drawn.
    m_finished = new StatPill(QStringLiteral("checkmark.circle.fill"), Tone::accent(),
                              QStringLiteral("terminés"), this);
    m_advanced = new StatPill(QStringLiteral("arrow.forward.circle.fill"), Theme::inProgress(),
                              QStringLiteral("avancés"), this);
    m_created =
        new StatPill(QStringLiteral("plus.circle.fill"), Theme::review(), QStringLiteral("créés"), this);
    m_people = new StatPill(QStringLiteral("person.2.circle.fill"), Theme::neutral(),
                            QStringLiteral("personnes"), this);
    for (StatPill *pill : {m_finished, m_advanced, m_created, m_people})
        flow->addWidget(pill);

    m_recap = new GlassButton(QStringLiteral("Copier le récap"), GlassButton::Look::glass,
                              GlassButton::ControlSize::regular, this);
    m_recap->setObjectName(QStringLiteral("copyRecapButton"));
    m_recap->setFont(Theme::font(12, QFont::Medium));
    m_recap->setIcon(Symbols::icon(QStringLiteral("doc.on.clipboard"), TextStyle::primary, 14));
    m_recap->setToolTip(QStringLiteral("Copie un résumé Markdown, prêt pour Slack ou un compte rendu"));
    connect(m_recap, &QPushButton::clicked, &store, &AppStore::copyActivityRecap);
    flow->addWidget(m_recap);

    // With this as the receiver, Qt drops both connections when the header is destroyed, even if
    // the store lives on.
    connect(&store, &AppStore::scopeChanged, this, &ActivityHeader::refreshPeriod);
    connect(&store, &AppStore::activitySummaryChanged, this, &ActivityHeader::refreshCounts);
    // The store's present state is not announced by a signal, so the first fill is done by hand.
    // It comes last because it uses the pickers, labels and pills made above.
    refreshPeriod();
}

QWidget *ActivityHeader::makeNavigator()
{
    auto *capsule = new CapsuleRow(this);
    capsule->setObjectName(QStringLiteral("periodNavigator"));
    auto *row = new QHBoxLayout(capsule);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);

    m_previous = arrowButton(QStringLiteral("chevron.left"), capsule);
    connect(m_previous, &QToolButton::clicked, this,
            [this] { go([](const ActivityPeriod &period) { return stepped(period, -1); }); });
    row->addWidget(m_previous);

    auto *texts = new QWidget(capsule);
    // Texts narrower than this do not shrink the capsule, so the next arrow stays put while
    // stepping through periods with short titles.
    texts->setMinimumWidth(150);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(texts);
    // Without this, QLabel guesses from the content whether a text is rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(12, QFont::DemiBold));
    m_range = new ToneLabel(QString(), TextStyle::secondary, Theme::font(11), texts);
    column->addWidget(m_title);
    column->addWidget(m_range);
    row->addWidget(texts);

    m_next = arrowButton(QStringLiteral("chevron.right"), capsule);
    connect(m_next, &QToolButton::clicked, this,
            [this] { go([](const ActivityPeriod &period) { return stepped(period, 1); }); });
    row->addWidget(m_next);
    return capsule;
}

// Offset 0 is the present period and negative offsets lie in the past. From -1, a step of +1 gives
// 0; from 0 it gives min(1, 0) = 0, the same period again.
ActivityPeriod ActivityHeader::stepped(const ActivityPeriod &period, int step)
{
    return ActivityPeriod{period.range, std::min(period.offset + step, 0), period.teamWide};
}

// Only the unit changes: -2 in weeks becomes -2 in months, so switching to the month and back
// returns to the same week.
ActivityPeriod ActivityHeader::withRange(const ActivityPeriod &period, ActivityRange range)
{
    return ActivityPeriod{range, std::min(period.offset, 0), period.teamWide};
}

ActivityPeriod ActivityHeader::withTeam(const ActivityPeriod &period, bool teamWide)
{
    return ActivityPeriod{period.range, std::min(period.offset, 0), teamWide};
}

// Read from the store at each call. get_if yields null when the scope holds another kind, and the
// period is returned as a copy, so go() can keep using it while it changes the store.
std::optional<ActivityPeriod> ActivityHeader::period() const
{
    if (const auto *activity = std::get_if<IssueScope::Activity>(&m_store.scope().value))
        return activity->period;
    return std::nullopt;
}

void ActivityHeader::go(const std::function<ActivityPeriod(const ActivityPeriod &)> &transform)
{
    // The scope may have changed since this header was drawn: act on the one the store holds now.
    const std::optional<ActivityPeriod> current = period();
    if (!current)
        return;
    const ActivityPeriod next = transform(*current);
    // The team choice is stored before the scope is selected, so whatever the selection sets off
    // already finds the new choice.
    m_store.setActivityTeamWide(next.teamWide);
    m_store.select(IssueScope::activity(next));
}

void ActivityHeader::refreshPeriod()
{
    const std::optional<ActivityPeriod> shown = period();
    if (!shown)
        return;
    const UserCalendar calendar = m_store.calendar();
    m_title->setText(shown->title(calendar));
    m_range->setText(shown->rangeLabel(calendar));

    const bool month = shown->range == ActivityRange::month;
    m_previous->setToolTip(month ? QStringLiteral("Mois précédent") : QStringLiteral("Semaine précédente"));
    m_next->setToolTip(month ? QStringLiteral("Mois suivant") : QStringLiteral("Semaine suivante"));
    // At offset 0 there is nothing later to go to. This has to precede the loop below, which picks
    // each icon's tone from isEnabled().
    m_next->setEnabled(shown->offset < 0);
    for (QToolButton *arrow : {m_previous, m_next}) {
        arrow->setIcon(Symbols::icon(arrow->property("symbol").toString(),
                                     arrow->isEnabled() ? TextStyle::primary : TextStyle::tertiary, 11));
    }
    m_rangePicker->setCurrent(month ? 1 : 0);
    m_teamPicker->setCurrent(shown->teamWide ? 1 : 0);
    m_people->setVisible(shown->teamWide);
    refreshCounts();
}

void ActivityHeader::refreshCounts()
{
    if (!period())
        return;
    const ActivitySummary summary = m_store.activitySummary();
    const int finished = int(summary.done.size());
    const int advanced = int(summary.advanced.size());
    const int created = int(summary.created.size());
    // The header moves with the work done, not with the people alone: a change of the people count only
    // is drawn at once.
    const bool animated =
        finished + advanced + created != m_finished->value() + m_advanced->value() + m_created->value();
    // The comparison above must come before these calls, as it reads the values the pills still
    // show. With 3, 2 and 1 shown, a summary of 4, 2 and 1 makes 7 against 6, and the pills are
    // told to animate.
    m_finished->setValue(finished, animated);
    m_advanced->setValue(advanced, animated);
    m_created->setValue(created, animated);
    m_people->setValue(int(summary.people.size()), animated);
}
