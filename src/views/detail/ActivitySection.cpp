#include "views/detail/ActivitySection.h"

#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/Reveal.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/ToneLabel.h"
#include "views/detail/CommentBubble.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int activitySpacing = 14;
// How long one turn of the event loop may spend making bubbles: a frame's worth, less painting.
constexpr qint64 activityBuildBudgetNs = 8'000'000;

QString activityReporterName(const Issue &issue)
{
    return issue.reporter ? issue.reporter->name : QStringLiteral("Quelqu'un");
}

QString activityCreatedText(const Issue &issue)
{
    return QStringLiteral("· ") + DateTexts::compactRelative(issue.created, QDateTime::currentDateTime());
}

// A bubble's height at a width; a bubble whose content does not wrap has the height it asks for.
int bubbleHeightAt(const QWidget *bubble, int width)
{
    const int height = bubble->heightForWidth(width);
    return height >= 0 ? height : bubble->sizeHint().height();
}

} // namespace

// The column of bubbles: placed by the section, which knows which comments have bubbles, and as tall as the
// bubbles and the room kept for those not made yet.
class ActivityBubbleColumn : public QWidget
{
public:
    explicit ActivityBubbleColumn(ActivitySection &section)
        : QWidget(&section)
        , m_section(section)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_section.columnHeight(width); }
    QSize sizeHint() const override { return QSize(0, m_section.columnHeight(width())); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    bool event(QEvent *event) override
    {
        // A bubble whose content changed its height asks its parent to lay it out again.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            m_section.place(false);
            return true;
        }
        return QWidget::event(event);
    }
    // The bubbles that come near are made on the next turns: the frame being drawn is not held up.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_section.place(false);
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        m_section.watchScrollArea();
        m_section.place(false);
    }

private:
    ActivitySection &m_section;
};

// The header's row: the title at the left, the count or the filter at the right; where both do not fit (a
// service desk's filter in a narrow inspector), the filter goes whole on a line of its own below the title.
class ActivitySectionHeader : public QWidget
{
public:
    ActivitySectionHeader(QWidget *title, QWidget *count, QWidget *picker, QWidget *parent)
        : QWidget(parent)
        , m_title(title)
        , m_count(count)
        , m_picker(picker)
    {
        for (QWidget *part : {title, count, picker})
            part->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize title = m_title->sizeHint();
        const QSize trailing = trailingSize();
        if (fitsOnOneLine(width))
            return std::max(title.height(), trailing.height());
        return title.height() + lineGap + trailing.height();
    }
    QSize sizeHint() const override
    {
        const QSize title = m_title->sizeHint();
        const QSize trailing = trailingSize();
        return QSize(title.width() + spacing + trailing.width(), std::max(title.height(), trailing.height()));
    }
    QSize minimumSizeHint() const override
    {
        const int width = std::max(m_title->minimumSizeHint().width(), trailingSize().width());
        return QSize(width, heightForWidth(width));
    }

protected:
    bool event(QEvent *event) override
    {
        // A count or a filter that changed its texts, or that was shown or hidden.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
            return true;
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int spacing = 10;
    static constexpr int lineGap = 8;

    QWidget *trailing() const { return m_picker->isHidden() ? m_count : m_picker; }
    QSize trailingSize() const { return trailing()->isHidden() ? QSize(0, 0) : trailing()->sizeHint(); }
    bool fitsOnOneLine(int width) const { return sizeHint().width() <= width; }

    void place()
    {
        const QSize title = m_title->sizeHint();
        const QSize trailing = trailingSize();
        if (fitsOnOneLine(width())) {
            const int line = std::max(title.height(), trailing.height());
            m_title->setGeometry(0, (line - title.height()) / 2, std::min(title.width(), width()),
                                 title.height());
            this->trailing()->setGeometry(width() - trailing.width(), (line - trailing.height()) / 2,
                                          trailing.width(), trailing.height());
        } else {
            m_title->setGeometry(0, 0, std::min(title.width(), width()), title.height());
            this->trailing()->setGeometry(0, title.height() + lineGap, trailing.width(), trailing.height());
        }
    }

    QWidget *m_title;
    QWidget *m_count;
    QWidget *m_picker;
};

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
    , m_list(new ActivityBubbleColumn(*this))
    , m_empty(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12)))
    , m_failure(new ContentUnavailableWidget)
    , m_slicer(new QTimer(this))
{
    m_slicer->setSingleShot(true);
    m_slicer->setInterval(0);
    connect(m_slicer, &QTimer::timeout, this, [this] { place(true); });
    setObjectName(QStringLiteral("activity"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(activitySpacing);

    auto *title =
        new ToneLabel(QStringLiteral("Activité"), TextStyle::primary, Theme::font(13, QFont::DemiBold));
    title->setObjectName(QStringLiteral("activityTitle"));
    m_count->setObjectName(QStringLiteral("commentCount"));
    m_picker->setObjectName(QStringLiteral("commentFilter"));
    auto *header = new ActivitySectionHeader(title, m_count, m_picker, this);
    header->setObjectName(QStringLiteral("activityHeader"));
    stack->addWidget(header);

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
    stack->addWidget(m_list);

    m_empty->setObjectName(QStringLiteral("emptyActivity"));
    m_empty->setContentsMargins(0, 6, 0, 6);
    stack->addWidget(m_empty);

    m_failure->setObjectName(QStringLiteral("commentsUnavailable"));
    m_failure->hide();
    stack->addWidget(m_failure);
    // The retry is the store's: it runs to its end even when the view goes.
    connect(m_failure, &ContentUnavailableWidget::buttonClicked, this,
            [this] { m_store.loadDetails(m_issue.key); });
    connect(&m_store, &AppStore::commentErrorsChanged, this, [this] { refresh(m_known); });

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
    for (const Comment &comment : std::as_const(m_outline.shown)) {
        if (!m_bubbles.contains(comment.id))
            return false;
    }
    return true;
}

bool ActivitySection::isBuilding() const
{
    return m_slicer->isActive();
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

void ActivitySection::showOrHide(QWidget *widget, bool shown, bool animated)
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

    const auto failure = m_store.commentErrors().constFind(m_issue.key);
    const bool failed = !m_known && failure != m_store.commentErrors().cend();
    if (failed)
        m_failure->setContent(QStringLiteral("exclamationmark.triangle"),
                              QStringLiteral("Commentaires indisponibles"), *failure,
                              QStringLiteral("Réessayer"), false);
    m_failure->setVisible(failed);
    // Comments neither held nor refused are on their way: the count waits for them, since "0 commentaires"
    // would say there are none, and so does the filter, whose segments would count none.
    const bool loading = !m_known && !failed;
    m_count->setVisible((!m_outline.showsFilter || loading) && !failed);
    m_count->setText(loading ? QStringLiteral("Chargement des commentaires…") : m_outline.countText);
    m_picker->setVisible(m_outline.showsFilter && m_known);
    m_picker->setOptions(m_outline.segments);
    showOrHide(m_creation, m_outline.showsCreationLine, animated);
    showOrHide(m_empty, m_outline.emptyText.has_value() && m_known, animated);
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
        m_heights.remove(it.value());
        // A deleted comment's bubble sinks away where it stood; the others take its place at once.
        if (animated)
            Reveal::dispose(it.value(), Motion::Spring::activity);
        else
            delete it.value();
        it = m_bubbles.erase(it);
    }
    QSet<QString> shown;
    for (const Comment &comment : std::as_const(m_outline.shown))
        shown.insert(comment.id);
    // What the column showed before, so that what comes in now (a comment sent, a filter widened) rises in.
    QSet<QString> showing;
    for (const Comment &comment : std::as_const(m_comments)) {
        if (CommentBubble *bubble = m_bubbles.value(comment.id)) {
            if (bubble->isVisible() && Reveal::isShown(bubble))
                showing.insert(comment.id);
            bubble->update(comment, m_serviceDesk);
            if (!shown.contains(comment.id))
                showOrHide(bubble, false, animated);
        }
    }
    // The first bubbles at once, so that what opens shows its conversation in its first frame.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_outline.shown.size(), firstSlice); ++i) {
        const Comment &comment = m_outline.shown.at(i);
        if (!m_bubbles.contains(comment.id))
            makeBubble(comment);
    }
    place(false);
    if (animated) {
        for (const Comment &comment : std::as_const(m_outline.shown)) {
            CommentBubble *bubble = m_bubbles.value(comment.id);
            if (bubble && bubble->isVisible() && !showing.contains(comment.id)) {
                // Placed and shown at once above: hidden again so that it fades in where it stands.
                bubble->hide();
                Reveal::setShown(bubble, true, Motion::Spring::activity);
            }
        }
    }
    if (!isComplete() && !m_slicer->isActive())
        m_slicer->start();
}

CommentBubble *ActivitySection::makeBubble(const Comment &comment)
{
    auto *bubble = new CommentBubble(comment, m_serviceDesk, m_context, m_list);
    bubble->installEventFilter(this);
    m_bubbles.insert(comment.id, bubble);
    return bubble;
}

int ActivitySection::slotHeight(const Comment &comment, int width) const
{
    const CommentBubble *bubble = m_bubbles.value(comment.id);
    return bubble ? bubbleHeight(bubble, width) : m_estimate;
}

int ActivitySection::bubbleHeight(const CommentBubble *bubble, int width) const
{
    // The layouts above ask for two widths in turn (with and without a scroll bar): both are kept, so that
    // no text is laid out again for it.
    MeasuredHeights &known = m_heights[bubble];
    for (int i = 0; i < 2; ++i) {
        if (known.width[i] == width)
            return known.height[i];
    }
    const int height = bubbleHeightAt(bubble, width);
    known.width[known.next] = width;
    known.height[known.next] = height;
    known.next = 1 - known.next;
    return height;
}

bool ActivitySection::eventFilter(QObject *watched, QEvent *event)
{
    // A bubble whose content changed lays itself out again: its heights are measured anew.
    if (event->type() == QEvent::LayoutRequest)
        m_heights.remove(static_cast<const CommentBubble *>(watched));
    return QWidget::eventFilter(watched, event);
}

int ActivitySection::columnHeight(int width) const
{
    int height = 0;
    QSet<QString> seen;
    for (const Comment &comment : std::as_const(m_outline.shown)) {
        // An id the backend gave twice is drawn once.
        if (seen.contains(comment.id))
            continue;
        seen.insert(comment.id);
        height += (height > 0 ? activitySpacing : 0) + slotHeight(comment, width);
    }
    return height;
}

QRect ActivitySection::nearArea() const
{
    if (!m_scrollArea)
        return QRect(0, 0, m_list->width(), std::numeric_limits<int>::max() / 2);
    const QWidget *viewport = m_scrollArea->viewport();
    const QRect visible(m_list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return visible.adjusted(0, -visible.height(), 0, visible.height());
}

void ActivitySection::watchScrollArea()
{
    if (m_scrollArea)
        return;
    for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(above)) {
            m_scrollArea = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(true); });
            return;
        }
    }
}

void ActivitySection::place(bool build)
{
    // Moving the scroll bar or laying the detail out again from here comes back here: once is enough.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    for (int pass = 0; pass < 3; ++pass) {
        m_placeAgain = false;
        placeOnce(build && pass == 0);
        if (!m_placeAgain)
            break;
    }
    m_placing = false;
}

void ActivitySection::placeOnce(bool build)
{
    watchScrollArea();
    // Before the section shows, its width is not known: outside a scroll area, bubbles are made in order,
    // not measured; inside one, only once it is known what shows.
    const bool laidOut = m_list->isVisible();
    const int width = m_list->width();
    const QRect near = nearArea();
    const int visibleTop = near.top() + near.height() / 3;
    QElapsedTimer spent;
    spent.start();
    bool waiting = false;
    // How much taller the bubbles made above what shows are than the room they were given.
    int shiftAbove = 0;
    int madeHeights = 0;
    int made = 0;
    QList<CommentBubble *> order;
    QSet<QString> placed;
    int y = 0;
    for (const Comment &comment : std::as_const(m_outline.shown)) {
        // An id the backend gave twice is drawn once.
        if (placed.contains(comment.id))
            continue;
        placed.insert(comment.id);
        CommentBubble *bubble = m_bubbles.value(comment.id);
        if (!laidOut) {
            if (!bubble && build && !m_scrollArea && spent.nsecsElapsed() < activityBuildBudgetNs)
                bubble = makeBubble(comment);
            waiting = waiting || (!bubble && !m_scrollArea);
            if (bubble)
                order.append(bubble);
            continue;
        }
        int height = bubble ? bubbleHeight(bubble, width) : m_estimate;
        // A bubble above what shows that was laid out again since it was placed (its text or pictures
        // changed, or it was measured before its layout settled) pushes what shows as well.
        if (bubble && bubble->isVisible() && y < visibleTop)
            shiftAbove += height - bubble->height();
        if (!bubble && y < near.bottom() && y + height > near.top()) {
            if (build && spent.nsecsElapsed() < activityBuildBudgetNs) {
                bubble = makeBubble(comment);
                const int real = bubbleHeight(bubble, width);
                // What grows above the top of what shows pushes what shows down: the scroll follows.
                if (y < visibleTop)
                    shiftAbove += real - height;
                height = real;
            } else {
                waiting = true;
            }
        }
        if (bubble) {
            order.append(bubble);
            bubble->setGeometry(0, y, width, height);
            bubble->show();
            madeHeights += height;
            ++made;
        }
        y += height + activitySpacing;
    }
    m_order = order;
    m_list->setVisible(!m_order.isEmpty());
    if (!laidOut) {
        if (waiting && build && !m_slicer->isActive())
            m_slicer->start();
        return;
    }
    // The room kept for the bubbles not made is set once per width: changing it would move what shows.
    if (made > 0 && m_estimateWidth != width) {
        m_estimate = std::max(1, madeHeights / made);
        m_estimateWidth = width;
        m_list->updateGeometry();
    }
    if (m_list->height() != std::max(0, y - activitySpacing))
        m_list->updateGeometry();

    if (shiftAbove != 0 && m_scrollArea) {
        // The content above what shows grew or shrank: the scroll area takes the new height now, and what
        // shows stays where it was.
        for (int step = 0; step < 4; ++step)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar *bar = m_scrollArea->verticalScrollBar();
        bar->setValue(bar->value() + shiftAbove);
    }
    if (waiting && !m_slicer->isActive())
        m_slicer->start();
}
