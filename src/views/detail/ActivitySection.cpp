#include "views/detail/ActivitySection.h"

#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/Reveal.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/ToneLabel.h"
#include "views/detail/CommentBubble.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int activitySpacing = 14;

QString activityReporterName(const Issue &issue)
{
    return issue.reporter ? issue.reporter->name : QStringLiteral("Quelqu'un");
}

QString activityCreatedText(const Issue &issue)
{
    return QStringLiteral("· ") + DateTexts::compactRelative(issue.created, QDateTime::currentDateTime());
}

} // namespace

ActivitySection::ActivitySection(AppStore &store, const Issue &issue, DetailContext *context, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_issue(issue)
    , m_context(context)
    , m_count(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12)))
    , m_picker(new SegmentedPicker(QStringLiteral("Afficher"), {}))
    , m_creation(new QWidget)
    , m_reporter(new Avatar(issue.reporter, 18))
    , m_reporterName(
          new ToneLabel(activityReporterName(issue), TextStyle::primary, Theme::font(12, QFont::Medium)))
    , m_created(new ToneLabel(activityCreatedText(issue), TextStyle::tertiary, Theme::font(12)))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12)))
    , m_slicer(new QTimer(this))
{
    m_slicer->setSingleShot(true);
    m_slicer->setInterval(0);
    connect(m_slicer, &QTimer::timeout, this, &ActivitySection::buildMore);
    setObjectName(QStringLiteral("activity"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(activitySpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *title =
        new ToneLabel(QStringLiteral("Activité"), TextStyle::primary, Theme::font(13, QFont::DemiBold));
    title->setObjectName(QStringLiteral("activityTitle"));
    m_count->setObjectName(QStringLiteral("commentCount"));
    m_picker->setObjectName(QStringLiteral("commentFilter"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_count);
    header->addWidget(m_picker);
    stack->addLayout(header);

    m_creation->setObjectName(QStringLiteral("creationLine"));
    auto *creation = new QHBoxLayout(m_creation);
    creation->setContentsMargins(0, 0, 0, 0);
    creation->setSpacing(8);
    creation->addWidget(m_reporter);
    creation->addWidget(m_reporterName);
    creation->addWidget(
        new ToneLabel(QStringLiteral("a créé le ticket"), TextStyle::secondary, Theme::font(12)));
    creation->addWidget(m_created);
    creation->addStretch(1);
    stack->addWidget(m_creation);

    m_list->setObjectName(QStringLiteral("comments"));
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(activitySpacing);
    stack->addWidget(m_list);

    m_empty->setObjectName(QStringLiteral("emptyActivity"));
    m_empty->setContentsMargins(0, 6, 0, 6);
    stack->addWidget(m_empty);

    connect(m_picker, &SegmentedPicker::chosen, this,
            [this](int index) { setFilter(static_cast<CommentFilter>(index)); });
    connect(&m_store, &AppStore::commentsChanged, this, [this] { refresh(m_known); });
    connect(&m_store, &AppStore::projectsChanged, this, [this] { refresh(); });
    refresh();
}

void ActivitySection::update(const Issue &issue)
{
    const bool creatorChanged = issue.reporter != m_issue.reporter || issue.created != m_issue.created;
    const bool projectChanged = issue.projectKey != m_issue.projectKey;
    m_issue = issue;
    if (creatorChanged) {
        m_reporter->setUser(issue.reporter);
        m_reporterName->setText(activityReporterName(issue));
        m_created->setText(activityCreatedText(issue));
    }
    if (projectChanged)
        refresh();
}

void ActivitySection::setFilter(CommentFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_picker->setCurrent(int(filter));
    refresh(true);
}

QList<CommentBubble *> ActivitySection::bubbles() const
{
    return m_order;
}

bool ActivitySection::isComplete() const
{
    return m_order.size() == m_outline.shown.size();
}

QString ActivitySection::creationText() const
{
    return m_reporterName->text() + QStringLiteral(" a créé le ticket ") + m_created->text();
}

bool ActivitySection::isServiceDesk() const
{
    const std::optional<Project> project = m_store.project(m_issue.projectKey);
    return project && project->isServiceDesk;
}

void ActivitySection::place(QWidget *widget, bool shown, bool animated)
{
    if (animated)
        Reveal::setShown(widget, shown, Motion::Spring::activity);
    else
        widget->setVisible(shown);
}

void ActivitySection::refresh(bool animated)
{
    animated = animated && isVisible();
    m_known = m_store.comments().contains(m_issue.key);
    m_comments = m_store.comments().value(m_issue.key);
    m_serviceDesk = isServiceDesk();
    m_outline = ActivityOutline::of(m_comments, m_serviceDesk, m_filter);

    m_count->setVisible(!m_outline.showsFilter);
    m_count->setText(m_outline.countText);
    m_picker->setVisible(m_outline.showsFilter);
    m_picker->setOptions(m_outline.segments);
    place(m_creation, m_outline.showsCreationLine, animated);
    place(m_empty, m_outline.emptyText.has_value(), animated);
    m_empty->setText(m_outline.emptyText.value_or(QString()));

    // Comments the store no longer holds lose their bubbles; filtered-out ones keep theirs, hidden.
    QSet<QString> present;
    for (const Comment &comment : std::as_const(m_comments))
        present.insert(comment.id);
    for (auto it = m_bubbles.begin(); it != m_bubbles.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        m_order.removeOne(it.value());
        m_listLayout->removeWidget(it.value());
        if (animated)
            Reveal::dispose(it.value(), Motion::Spring::activity);
        else
            delete it.value();
        it = m_bubbles.erase(it);
    }

    QList<CommentBubble *> wanted;
    QSet<CommentBubble *> wantedSet;
    const qsizetype built = std::min<qsizetype>(m_outline.shown.size(), m_buildLimit);
    for (qsizetype i = 0; i < built; ++i) {
        const Comment &comment = m_outline.shown.at(i);
        CommentBubble *bubble = m_bubbles.value(comment.id);
        if (!bubble) {
            bubble = new CommentBubble(comment, m_serviceDesk, m_context, m_list);
            m_bubbles.insert(comment.id, bubble);
        } else {
            bubble->update(comment, m_serviceDesk);
        }
        // An id the backend gave twice is drawn once.
        if (wantedSet.contains(bubble))
            continue;
        wanted.append(bubble);
        wantedSet.insert(bubble);
    }
    if (wanted != m_order) {
        // Showing a child of a shown widget lays out every shown ancestor at once: bubbles shown one by one
        // would lay the whole list out once each. The list is hidden while they are added, so it is laid out
        // once, unless it holds the focus (a selection being made), which hiding would take away.
        QWidget *focus = QApplication::focusWidget();
        const bool batch = m_list->isVisible() && !(focus && m_list->isAncestorOf(focus));
        if (batch)
            m_list->hide();
        const bool appended = wanted.size() > m_order.size() && wanted.mid(0, m_order.size()) == m_order;
        if (!appended) {
            for (CommentBubble *bubble : std::as_const(m_order))
                m_listLayout->removeWidget(bubble);
        }
        for (qsizetype i = appended ? m_order.size() : 0; i < wanted.size(); ++i)
            m_listLayout->addWidget(wanted.at(i));
        for (CommentBubble *bubble : std::as_const(m_bubbles)) {
            if (!wantedSet.contains(bubble))
                place(bubble, false, animated);
        }
        for (CommentBubble *bubble : std::as_const(wanted))
            place(bubble, true, animated);
        m_order = wanted;
        if (batch)
            m_list->show();
    }
    m_list->setVisible(!m_order.isEmpty());

    if (built < m_outline.shown.size() && !m_slicer->isActive())
        m_slicer->start();
}

void ActivitySection::buildMore()
{
    // Every slice lays out again the bubbles made before it: slices that double keep the passes few.
    m_buildLimit *= 2;
    refresh();
}
