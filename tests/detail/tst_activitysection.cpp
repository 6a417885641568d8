#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/Reveal.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ActivityOutline.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/VisibilityTag.h"
#include "views/theme/Motion.h"

#include "support/FakeIssueService.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QtTest>

namespace {

enum Kind
{
    reply,
    internal,
    restricted,
    internalAndRestricted,
};

// Comments "c0", "c1"… of the given kinds, in that order.
QList<Comment> threadOf(const QList<int> &kinds)
{
    QList<Comment> comments;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        Comment comment;
        comment.id = u"c"_qs + QString::number(i);
        comment.created = QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris"));
        comment.isInternal = kinds.at(i) == internal || kinds.at(i) == internalAndRestricted;
        if (kinds.at(i) == restricted || kinds.at(i) == internalAndRestricted)
            comment.restrictedTo = u"Developers"_qs;
        comment.body = ADFMarkdown::document(u"Texte "_qs + comment.id);
        comments.append(comment);
    }
    return comments;
}

QStringList idsOf(const QList<Comment> &comments)
{
    QStringList ids;
    for (const Comment &comment : comments)
        ids.append(comment.id);
    return ids;
}

Project projectOf(const QString &key, bool serviceDesk)
{
    Project project;
    project.id = u"p-"_qs + key;
    project.key = key;
    project.name = key;
    project.isServiceDesk = serviceDesk;
    return project;
}

// A long thread of replies, every fifth a long one of several paragraphs, so that bubbles differ in height.
QList<Comment> unevenThread(int length)
{
    QList<Comment> comments = threadOf(QList<int>(length, reply));
    const QString paragraph =
        u"Le rapport de la veille est arrivé vide, la tâche planifiée n'a pas tourné. "_qs
        u"Je relance à la main et je regarde les journaux du serveur de fichiers."_qs;
    for (qsizetype i = 0; i < comments.size(); i += 5)
        comments[i].body = ADFMarkdown::document(QStringList(4, paragraph).join(u"\n\n"_qs));
    return comments;
}

// Where a widget is, in the coordinates of the scroll area's viewport.
QRect inViewport(const QScrollArea &scroll, const QWidget *widget)
{
    return QRect(widget->mapTo(scroll.viewport(), QPoint(0, 0)), widget->size());
}

// Moves the scroll bar, then lets the section make what comes near, until it waits for nothing. Bubbles made
// by the move lay themselves out in posted events, before anything is painted: those run first.
bool scrollTo(QScrollArea &scroll, const ActivitySection &section, int value)
{
    scroll.verticalScrollBar()->setValue(value);
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents();
            return !section.isBuilding();
        },
        10000);
}

Issue issueOf(const QString &key)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Facture introuvable"_qs;
    issue.projectKey = key.section(u'-', 0, 0);
    issue.created = QDateTime::currentDateTime().addDays(-2);
    return issue;
}

} // namespace

class ActivitySectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    // The tests look at end states; the one about motion turns it on.
    void init() { Motion::setEnabled(false); }

    // On screen, what a change brings or takes away moves with the spring, while the section's state (its
    // bubbles, its filter) is the new one at once; the first load of the thread comes without motion.
    void comingAndGoingMoves()
    {
        Motion::setEnabled(true);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectOf(u"SUP"_qs, true)});
        Issue issue = issueOf(u"SUP-1"_qs);
        store.setIssues({issue});
        ActivitySection section(store, issue, nullptr);
        section.resize(600, 800);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));

        store.setComments({{u"SUP-1"_qs, threadOf({reply, internal})}});
        QCOMPARE(section.bubbles().size(), 2);
        for (CommentBubble *bubble : section.bubbles())
            QCOMPARE(Reveal::progress(bubble), 1.0);

        // A comment sent arrives from below.
        QList<Comment> more = threadOf({reply, internal, reply});
        more[2].id = u"new"_qs;
        store.setComments({{u"SUP-1"_qs, more}});
        CommentBubble *arrived = section.bubbles().last();
        QCOMPARE(arrived->comment().id, u"new"_qs);
        QVERIFY(arrived->isVisible());
        QVERIFY(Reveal::progress(arrived) < 1.0);
        QTRY_COMPARE(Reveal::progress(arrived), 1.0);
        QTRY_VERIFY(!arrived->graphicsEffect());

        // A change of filter: the section holds the notes at once, the rest fades away, then hides.
        CommentBubble *first = section.bubbles().first();
        section.setFilter(CommentFilter::notes);
        QCOMPARE(section.bubbles().size(), 1);
        QVERIFY(!Reveal::isShown(section.creationLine()));
        QVERIFY(!Reveal::isShown(first));
        QVERIFY(section.creationLine()->isVisible());
        QTRY_VERIFY(section.creationLine()->isHidden());
        QTRY_VERIFY(first->isHidden());
        // Back before the way out ends: nothing is lost, everything comes back.
        section.setFilter(CommentFilter::all);
        section.setFilter(CommentFilter::replies);
        section.setFilter(CommentFilter::all);
        QCOMPARE(section.bubbles().size(), 3);
        QTRY_VERIFY(!section.creationLine()->isHidden() && Reveal::progress(section.creationLine()) == 1.0);
        QTRY_VERIFY(!first->isHidden() && Reveal::progress(first) == 1.0);

        // A comment deleted leaves, then its bubble goes.
        QPointer<CommentBubble> deleted(section.bubbles().last());
        store.setComments({{u"SUP-1"_qs, threadOf({reply, internal})}});
        QCOMPARE(section.bubbles().size(), 2);
        QVERIFY(!section.bubbles().contains(deleted.data()));
        QVERIFY(deleted);
        QTRY_VERIFY(deleted.isNull());
    }

    void outline_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("serviceDesk");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("showsFilter");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<bool>("creationLine");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("emptyText");
        const int all = int(CommentFilter::all);
        const int replies = int(CommentFilter::replies);
        const int notes = int(CommentFilter::notes);
        const QString none;
        const QString noNote = u"Aucune note interne sur ce ticket."_qs;
        const QString noReply = u"Aucun commentaire public sur ce ticket."_qs;
        QTest::newRow("ordinary, no comment") << QList<int>{} << false << all << false << u"0 commentaires"_qs
                                              << QStringList() << true << QStringList() << none;
        QTest::newRow("ordinary, one reply")
            << QList<int>{reply} << false << all << false << u"1 commentaire"_qs << QStringList() << true
            << QStringList{u"c0"_qs} << none;
        QTest::newRow("ordinary, two replies")
            << QList<int>{reply, reply} << false << all << false << u"2 commentaires"_qs << QStringList()
            << true << QStringList{u"c0"_qs, u"c1"_qs} << none;
        QTest::newRow("ordinary, one note brings the filter")
            << QList<int>{internal} << false << all << true << QString()
            << QStringList{u"Tout 1"_qs, u"Commentaires 0"_qs, u"Notes internes 1"_qs} << true
            << QStringList{u"c0"_qs} << none;
        QTest::newRow("ordinary, a restricted comment is a note")
            << QList<int>{reply, restricted} << false << replies << true << QString()
            << QStringList{u"Tout 2"_qs, u"Commentaires 1"_qs, u"Notes internes 1"_qs} << false
            << QStringList{u"c0"_qs} << none;
        QTest::newRow("restricted listed under notes")
            << QList<int>{reply, restricted, internalAndRestricted} << false << notes << true << QString()
            << QStringList{u"Tout 3"_qs, u"Commentaires 1"_qs, u"Notes internes 2"_qs} << false
            << QStringList{u"c1"_qs, u"c2"_qs} << none;
        QTest::newRow("service desk, no comment, all")
            << QList<int>{} << true << all << true << QString()
            << QStringList{u"Tout 0"_qs, u"Réponses 0"_qs, u"Notes internes 0"_qs} << true << QStringList()
            << none;
        QTest::newRow("service desk, no comment, replies")
            << QList<int>{} << true << replies << true << QString()
            << QStringList{u"Tout 0"_qs, u"Réponses 0"_qs, u"Notes internes 0"_qs} << false << QStringList()
            << noReply;
        QTest::newRow("service desk, no comment, notes")
            << QList<int>{} << true << notes << true << QString()
            << QStringList{u"Tout 0"_qs, u"Réponses 0"_qs, u"Notes internes 0"_qs} << false << QStringList()
            << noNote;
        QTest::newRow("service desk, thread in order, all")
            << QList<int>{reply, internal, reply, internal} << true << all << true << QString()
            << QStringList{u"Tout 4"_qs, u"Réponses 2"_qs, u"Notes internes 2"_qs} << true
            << QStringList{u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c3"_qs} << none;
        QTest::newRow("service desk, replies only, notes empty")
            << QList<int>{reply, reply} << true << notes << true << QString()
            << QStringList{u"Tout 2"_qs, u"Réponses 2"_qs, u"Notes internes 0"_qs} << false << QStringList()
            << noNote;
        QTest::newRow("ordinary without notes: a stale filter shows everything")
            << QList<int>{reply} << false << notes << false << u"1 commentaire"_qs << QStringList() << true
            << QStringList{u"c0"_qs} << none;
    }
    void outline()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(bool, serviceDesk);
        QFETCH(int, filter);
        QFETCH(bool, showsFilter);
        QFETCH(QString, count);
        QFETCH(QStringList, segments);
        QFETCH(bool, creationLine);
        QFETCH(QStringList, shown);
        QFETCH(QString, emptyText);
        const ActivityOutline outline =
            ActivityOutline::of(threadOf(kinds), serviceDesk, static_cast<CommentFilter>(filter));
        QCOMPARE(outline.showsFilter, showsFilter);
        QCOMPARE(outline.countText, count);
        QCOMPARE(outline.segments, segments);
        QCOMPARE(outline.showsCreationLine, creationLine);
        QCOMPARE(idsOf(outline.shown), shown);
        QCOMPARE(outline.emptyText, emptyText.isNull() ? std::nullopt : std::optional(emptyText));
    }

    // The section follows the store: comments arriving after it is made, then a comment added, show at once;
    // the filter hides and shows the same bubbles.
    void sectionFollowsTheStore()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectOf(u"SUP"_qs, true)});
        Issue issue = issueOf(u"SUP-1"_qs);
        store.setIssues({issue});
        ActivitySection section(store, issue, nullptr);
        section.resize(600, 800);
        section.show();

        // Not loaded yet: no bubble, and no filter counting none.
        QVERIFY(section.bubbles().isEmpty());
        QVERIFY(section.filterPicker()->isHidden());
        QCOMPARE(section.countLabel()->text(), u"Chargement des commentaires…"_qs);
        QCOMPARE(section.creationText().section(u' ', 0, 4), u"Quelqu'un a créé le ticket"_qs);

        // Loaded, a service desk shows the filter even without a note.
        store.setComments({{u"SUP-1"_qs, threadOf({reply, internal})}});
        QVERIFY(!section.filterPicker()->isHidden());
        QVERIFY(section.countLabel()->isHidden());
        QCOMPARE(section.bubbles().size(), 2);
        QCOMPARE(section.filterPicker()->options(),
                 (QStringList{u"Tout 2"_qs, u"Réponses 1"_qs, u"Notes internes 1"_qs}));
        CommentBubble *first = section.bubbles().first();

        // Another issue's comments change nothing here; a new one of this issue is appended.
        QMap<QString, QList<Comment>> comments = store.comments();
        comments.insert(u"SUP-2"_qs, threadOf({reply}));
        QList<Comment> more = threadOf({reply, internal, reply});
        more[2].id = u"new"_qs;
        comments.insert(u"SUP-1"_qs, more);
        store.setComments(comments);
        QCOMPARE(section.bubbles().size(), 3);
        QCOMPARE(section.bubbles().first(), first);
        QCOMPARE(section.bubbles().last()->comment().id, u"new"_qs);

        // The picker chooses; the creation line and the other bubbles leave, and come back.
        Q_EMIT section.filterPicker()->chosen(int(CommentFilter::notes));
        QCOMPARE(section.filter(), CommentFilter::notes);
        QCOMPARE(section.bubbles().size(), 1);
        QCOMPARE(section.bubbles().first()->comment().id, u"c1"_qs);
        QVERIFY(section.creationLine()->isHidden());
        QVERIFY(first->isHidden());
        section.setFilter(CommentFilter::all);
        QCOMPARE(section.bubbles().size(), 3);
        QCOMPARE(section.bubbles().first(), first);
        QVERIFY(!first->isHidden());
        QVERIFY(!section.creationLine()->isHidden());
    }

    // Comments the tracker's answer could not give are not "0 commentaires": the section says why, and
    // "Réessayer" reads the issue again.
    void unreadableComments_showTheErrorNotNone()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectOf(u"WEB"_qs, false)});
        Issue issue = issueOf(u"WEB-1"_qs);
        store.setIssues({issue});
        ActivitySection section(store, issue, nullptr);
        section.resize(600, 800);
        section.show();
        QVERIFY(section.failureView()->isHidden());

        const QString error =
            u"Réponse Jira illisible : JSON invalide à l’octet 4096 (document trop imbriqué)"_qs;
        store.setCommentErrors({{u"WEB-1"_qs, error}});

        QVERIFY(!section.failureView()->isHidden());
        QCOMPARE(section.failureView()->title(), u"Commentaires indisponibles"_qs);
        QCOMPARE(section.failureView()->description(), error);
        QCOMPARE(section.failureView()->buttonText(), u"Réessayer"_qs);
        QVERIFY(section.countLabel()->isHidden());
        QVERIFY(section.emptyLabel()->isHidden());

        const qsizetype before = harness.backend->operations().size();
        Q_EMIT section.failureView()->buttonClicked();
        QVERIFY(harness.backend->operations().mid(before).contains(u"issue"_qs));

        // Once the comments come, they are shown and counted.
        store.setCommentErrors({});
        store.setComments({{u"WEB-1"_qs, threadOf({reply, reply})}});
        QVERIFY(section.failureView()->isHidden());
        QVERIFY(!section.countLabel()->isHidden());
        QCOMPARE(section.countLabel()->text(), u"2 commentaires"_qs);
    }

    // The count says how many comments the issue has only once they are read: while they load it says so,
    // and comments never read (the issue itself could not be had) or refused say why, with "Réessayer".
    void commentCount_showsOnlyWhatWasRead_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("failure");
        const QString timedOut = PlatformError::networkTimeout().localizedDescription();
        const QString refused = JiraError::http(500, QString()).localizedDescription();
        QTest::newRow("loading") << 0 << u"Chargement des commentaires…"_qs << QString();
        QTest::newRow("never read, the issue timed out") << 1 << QString() << timedOut;
        QTest::newRow("failed") << 2 << QString() << refused;
        QTest::newRow("read") << 3 << u"2 commentaires"_qs << QString();
    }
    void commentCount_showsOnlyWhatWasRead()
    {
        QFETCH(int, state);
        QFETCH(QString, count);
        QFETCH(QString, failure);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        store.setProjects({projectOf(u"WEB"_qs, false)});
        // The issue as a list gives it, before its detail is read.
        const Issue issue = issueOf(u"WEB-1"_qs);
        store.setIssues({issue});
        ActivitySection section(store, issue, nullptr);
        section.resize(600, 800);
        section.show();

        if (state == 1)
            backend.willFail("issue", PlatformError::networkTimeout());
        if (state >= 2)
            backend.willAnswer("issue", issue);
        if (state == 2)
            backend.willFail("comments", JiraError::http(500, QString()));
        if (state == 3)
            backend.willAnswer("comments", threadOf({reply, reply}));
        store.loadDetails(u"WEB-1"_qs);
        if (state == 0)
            QTRY_VERIFY(!backend.held(u"comments"_qs).isEmpty());
        else if (state == 3)
            QTRY_VERIFY(store.comments().contains(u"WEB-1"_qs));
        else
            QTRY_VERIFY(store.commentErrors().contains(u"WEB-1"_qs));

        QCOMPARE(section.countLabel()->isHidden(), count.isNull());
        if (!count.isNull())
            QCOMPARE(section.countLabel()->text(), count);
        QCOMPARE(section.failureView()->isHidden(), failure.isNull());
        if (!failure.isNull()) {
            QCOMPARE(section.failureView()->description(), failure);
            QCOMPARE(section.failureView()->buttonText(), u"Réessayer"_qs);
        }
        QVERIFY(section.emptyLabel()->isHidden());
        QVERIFY(section.filterPicker()->isHidden());
    }

    void ordinaryProjectShowsTheCount()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectOf(u"WEB"_qs, false)});
        Issue issue = issueOf(u"WEB-1"_qs);
        issue.reporter = JiraUser{u"u-1"_qs, u"Basile Trenet"_qs, std::nullopt, std::nullopt};
        store.setIssues({issue});
        store.setComments({{u"WEB-1"_qs, threadOf({reply})}});
        ActivitySection section(store, issue, nullptr);
        QVERIFY(section.filterPicker()->isHidden());
        QCOMPARE(section.countLabel()->text(), u"1 commentaire"_qs);
        QVERIFY(section.creationText().startsWith(u"Basile Trenet a créé le ticket · "_qs));
        QVERIFY(section.emptyLabel()->isHidden());
        QVERIFY(!section.bubbles().first()->tag()->look());
    }

    // A long thread is built a slice at a time, every bubble in the end, in order.
    void longThreadIsBuiltInSlices()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        Issue issue = issueOf(u"WEB-1"_qs);
        store.setIssues({issue});
        QList<int> kinds(500, reply);
        store.setComments({{u"WEB-1"_qs, threadOf(kinds)}});
        ActivitySection section(store, issue, nullptr);
        QCOMPARE(section.bubbles().size(), ActivitySection::firstSlice);
        QVERIFY(!section.isComplete());
        QTRY_VERIFY(section.isComplete());
        QCOMPARE(section.bubbles().size(), 500);
        QStringList ids;
        for (const CommentBubble *bubble : section.bubbles())
            ids.append(bubble->comment().id);
        QCOMPARE(ids, idsOf(threadOf(kinds)));
    }

    // In a scroll area only the bubbles near what shows are made, in order and without overlapping; the end
    // of the thread gets its bubbles once scrolled to; scrolling back up, the bubbles made above keep what
    // shows in place; a refresh keeps the bubbles made.
    void longThreadInAScrollAreaMakesWhatComesNear()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        Issue issue = issueOf(u"WEB-1"_qs);
        store.setIssues({issue});
        const QList<Comment> thread = unevenThread(300);
        store.setComments({{u"WEB-1"_qs, thread}});
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto *section = new ActivitySection(store, issue, nullptr);
        scroll.setWidget(section);
        scroll.resize(600, 500);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        QVERIFY(QTest::qWaitFor([&] { return !section->isBuilding(); }, 10000));

        const qsizetype opened = section->bubbles().size();
        QVERIFY(opened >= ActivitySection::firstSlice);
        QVERIFY(opened < 60);
        QVERIFY(!section->isComplete());
        QStringList ids;
        for (const CommentBubble *bubble : section->bubbles())
            ids.append(bubble->comment().id);
        QCOMPARE(ids, idsOf(thread.first(opened)));
        CommentBubble *first = section->bubbles().first();

        // To the end: the scroll bar's range grows as estimates give way to bubbles.
        QScrollBar *bar = scroll.verticalScrollBar();
        for (int tries = 0; tries < 20 && bar->value() != bar->maximum(); ++tries)
            QVERIFY(scrollTo(scroll, *section, bar->maximum()));
        QVERIFY(scrollTo(scroll, *section, bar->maximum()));
        CommentBubble *last = section->bubbles().last();
        QCOMPARE(last->comment().id, thread.last().id);
        QVERIFY(inViewport(scroll, last).intersects(scroll.viewport()->rect()));
        QVERIFY(section->bubbles().size() < 150);
        const QList<CommentBubble *> made = section->bubbles();
        for (qsizetype i = 1; i < made.size(); ++i)
            QVERIFY(made.at(i)->geometry().top() > made.at(i - 1)->geometry().bottom());

        // Page by page up, until bubbles are made above what shows: what showed moves down by the page, no
        // more, no less, though the bubbles made above it are not as tall as the room they were given.
        bool madeAbove = false;
        for (int pages = 0; pages < 30 && !madeAbove; ++pages) {
            const QList<CommentBubble *> before = section->bubbles();
            const auto topShown =
                std::find_if(before.cbegin(), before.cend(), [&](const CommentBubble *bubble) {
                    return inViewport(scroll, bubble).top() >= 0;
                });
            QVERIFY(topShown != before.cend());
            const int top = inViewport(scroll, *topShown).top();
            const int page = bar->pageStep();
            QVERIFY(bar->value() >= page);
            QVERIFY(scrollTo(scroll, *section, bar->value() - page));
            madeAbove = section->bubbles().size() > before.size();
            QTRY_COMPARE(inViewport(scroll, *topShown).top(), top + page);
        }
        QVERIFY(madeAbove);

        // The store sends the thread again with one more comment: every bubble made is kept.
        QList<Comment> longer = thread;
        Comment added = thread.first();
        added.id = u"added"_qs;
        longer.append(added);
        const QList<CommentBubble *> kept = section->bubbles();
        store.setComments({{u"WEB-1"_qs, longer}});
        for (CommentBubble *bubble : kept)
            QVERIFY(section->bubbles().contains(bubble));
        QCOMPARE(section->bubbles().first(), first);
    }

    // A service desk's filter is never cut: beside the title where both fit, whole on its own line below
    // the title where they do not.
    void narrowHeaderPutsTheFilterBelowTheTitle()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectOf(u"SUP"_qs, true)});
        Issue issue = issueOf(u"SUP-1"_qs);
        store.setIssues({issue});
        store.setComments({{u"SUP-1"_qs, threadOf({reply, internal, reply})}});
        ActivitySection section(store, issue, nullptr);
        const QWidget *title = section.findChild<QWidget *>(u"activityTitle"_qs);
        QVERIFY(title);
        const SegmentedPicker *picker = section.filterPicker();
        const int wide = title->sizeHint().width() + picker->sizeHint().width() + 40;
        const int narrow = picker->sizeHint().width() + 10;
        QVERIFY(section.minimumSizeHint().width() <= narrow);
        for (const int width : {wide, narrow}) {
            section.resize(width, section.heightForWidth(width));
            section.show();
            QVERIFY(QTest::qWaitForWindowExposed(&section));
            QTRY_COMPARE(section.width(), width);
            const QRect place(picker->mapTo(&section, QPoint(0, 0)), picker->size());
            QCOMPARE(place.size(), picker->sizeHint());
            QVERIFY(section.rect().contains(place));
            const QRect titlePlace(title->mapTo(&section, QPoint(0, 0)), title->size());
            if (width == wide)
                QVERIFY(place.top() < titlePlace.bottom() && place.bottom() > titlePlace.top());
            else
                QVERIFY(place.top() > titlePlace.bottom());
        }
    }
};

QTEST_MAIN(ActivitySectionTest)
#include "tst_activitysection.moc"
