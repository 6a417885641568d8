#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/demo/DemoSeed.h"
#include "services/demo/DemoService.h"
#include "support/DemoWorkspace.h"
#include "support/Settled.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(IssueScope)
Q_DECLARE_METATYPE(ActivityPeriod)

namespace {

constexpr qint64 day = 86'400'000;

// A Thursday; every fixture date lies before it, the earliest a few weeks before.
const QDateTime start(QDate(2026, 1, 8), QTime(12, 0), Qt::UTC);

const QStringList projectKeys{u"MOB"_qs, u"WEB"_qs, u"DS"_qs, u"SUP"_qs};

template<typename T>
T await(QCoro::Task<T> task)
{
    return settle(std::move(task)).result();
}

QStringList keys(const QList<Issue> &issues)
{
    QStringList result;
    for (const Issue &issue : issues)
        result.append(issue.key);
    return result;
}

// Every issue of the workspace, without viewing any: right after the set-up every issue was updated within
// the last 30 days, so the projects' complete lists hold them all.
QList<Issue> everyIssue(DemoService &service)
{
    QList<Issue> result;
    for (const QString &project : projectKeys)
        result.append(await(service.issues(IssueScope::project(project, ProjectView::all))));
    return result;
}

Issue stored(DemoService &service, const QString &key)
{
    const QList<Issue> all = everyIssue(service);
    const auto found = std::find_if(all.begin(), all.end(), [&key](const Issue &i) { return i.key == key; });
    return found == all.end() ? Issue() : *found;
}

template<typename Operation>
std::optional<JiraError> jiraFailure(Operation operation)
{
    try {
        operation();
    } catch (const JiraError &error) {
        return error;
    }
    return std::nullopt;
}

ActivityPeriod period(ActivityRange range, int offset, bool teamWide)
{
    ActivityPeriod result;
    result.range = range;
    result.offset = offset;
    result.teamWide = teamWide;
    return result;
}

std::optional<Issue> listed(const QList<Issue> &issues, const QString &key)
{
    const auto found =
        std::find_if(issues.begin(), issues.end(), [&key](const Issue &i) { return i.key == key; });
    if (found == issues.end())
        return std::nullopt;
    return *found;
}

WorkflowTransition transitionTo(int index)
{
    const IssueStatus &status = DemoSeed::statuses().at(index);
    return WorkflowTransition{u"t"_qs + status.id(), status.name(), status};
}

// Waits for the task and notes whether it failed with a cancellation.
QCoro::Task<> noteCancellation(QCoro::Task<Issue> task, bool *cancelled)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        *cancelled = isCancellation(error);
    }
}

} // namespace

class DemoServiceQueriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void setUp_holdsTheFortyOneIssuesOfTheFourProjects()
    {
        DemoWorkspace workspace(start);
        const QList<Issue> all = everyIssue(workspace.service());
        QCOMPARE(all.size(), 41);
        const QStringList allKeys = keys(all);
        QCOMPARE(QSet<QString>(allKeys.begin(), allKeys.end()).size(), 41);
        for (const Issue &issue : all) {
            QVERIFY(!issue.hasDetails);
            QVERIFY(issue.activity.isEmpty());
            QVERIFY(issue.attachments.isEmpty());
            QVERIFY(issue.subtasks.isEmpty());
        }
    }

    void scopes_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QString>("key");
        // The clock when the scope is read, counted from the issue's last update.
        QTest::addColumn<qint64>("sinceUpdate");
        QTest::addColumn<bool>("listed");

        const IssueScope mine = IssueScope::myIssues();
        QTest::newRow("mine: done, updated 13 days ago") << mine << u"MOB-113"_qs << 13 * day << true;
        QTest::newRow("mine: done, updated 15 days ago") << mine << u"MOB-113"_qs << 15 * day << false;
        QTest::newRow("mine: done, updated exactly at the cut-off")
            << mine << u"MOB-113"_qs << 14 * day << false;
        QTest::newRow("mine: done, a millisecond inside") << mine << u"MOB-113"_qs << 14 * day - 1 << true;
        QTest::newRow("mine: cancelled, recent") << mine << u"MOB-114"_qs << qint64(0) << true;
        QTest::newRow("mine: open, however old") << mine << u"MOB-101"_qs << 400 * day << true;
        QTest::newRow("mine: a teammate's issue") << mine << u"MOB-104"_qs << qint64(0) << false;
        QTest::newRow("mine: unassigned") << mine << u"MOB-105"_qs << qint64(0) << false;

        const IssueScope all = IssueScope::project(u"MOB"_qs, ProjectView::all);
        QTest::newRow("all: cancelled, updated 29 days ago") << all << u"MOB-111"_qs << 29 * day << true;
        QTest::newRow("all: cancelled, updated 31 days ago") << all << u"MOB-111"_qs << 31 * day << false;
        QTest::newRow("all: cancelled, exactly at the cut-off") << all << u"MOB-111"_qs << 30 * day << false;
        QTest::newRow("all: cancelled, a millisecond inside") << all << u"MOB-111"_qs << 30 * day - 1 << true;
        QTest::newRow("all: done, updated 31 days ago") << all << u"MOB-107"_qs << 31 * day << false;
        QTest::newRow("all: open, however old") << all << u"MOB-105"_qs << 400 * day << true;
        QTest::newRow("all: another project's issue") << all << u"WEB-201"_qs << qint64(0) << false;
        QTest::newRow("all: key compared exactly")
            << IssueScope::project(u"mob"_qs, ProjectView::all) << u"MOB-105"_qs << qint64(0) << false;

        const IssueScope active = IssueScope::project(u"MOB"_qs, ProjectView::active);
        QTest::newRow("active: done and in the sprint") << active << u"MOB-107"_qs << 400 * day << true;
        QTest::newRow("active: open, outside the sprint") << active << u"MOB-105"_qs << qint64(0) << false;

        const IssueScope backlog = IssueScope::project(u"MOB"_qs, ProjectView::backlog);
        QTest::newRow("backlog: open, outside the sprint") << backlog << u"MOB-105"_qs << 400 * day << true;
        QTest::newRow("backlog: open, in the sprint") << backlog << u"MOB-101"_qs << qint64(0) << false;
        QTest::newRow("backlog: closed, outside the sprint")
            << backlog << u"MOB-111"_qs << qint64(0) << false;

        QTest::newRow("reported: by the own user")
            << IssueScope::reported() << u"MOB-101"_qs << 400 * day << true;
        QTest::newRow("reported: by a teammate")
            << IssueScope::reported() << u"MOB-102"_qs << qint64(0) << false;
        QTest::newRow("recent: viewed") << IssueScope::recent() << u"DS-32"_qs << 400 * day << true;
        QTest::newRow("recent: never viewed") << IssueScope::recent() << u"MOB-105"_qs << qint64(0) << false;
    }

    void scopes()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QString, key);
        QFETCH(qint64, sinceUpdate);
        QFETCH(bool, listed);

        DemoWorkspace workspace(start);
        const Issue issue = stored(workspace.service(), key);
        QCOMPARE(issue.key, key);
        workspace.setNow(issue.updated.addMSecs(sinceUpdate));
        const QList<Issue> answer = await(workspace.service().issues(scope));
        QCOMPARE(keys(answer).contains(key), listed);
    }

    void scopeOrders_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("backlog: by number") << IssueScope::project(u"MOB"_qs, ProjectView::backlog)
                                            << QStringList{u"MOB-105"_qs, u"MOB-108"_qs, u"MOB-109"_qs};
        QTest::newRow("active: by number, whatever the status")
            << IssueScope::project(u"DS"_qs, ProjectView::active)
            << QStringList{u"DS-31"_qs, u"DS-32"_qs, u"DS-33"_qs, u"DS-34"_qs, u"DS-36"_qs, u"DS-38"_qs};
        QTest::newRow("all: newest update first")
            << IssueScope::project(u"SUP"_qs, ProjectView::all)
            << QStringList{u"SUP-41"_qs, u"SUP-44"_qs, u"SUP-42"_qs, u"SUP-43"_qs};
        QTest::newRow("mine: newest update first, closed ones of the last two weeks included")
            << IssueScope::myIssues()
            << QStringList{u"MOB-101"_qs, u"WEB-202"_qs, u"SUP-41"_qs,  u"MOB-112"_qs, u"WEB-203"_qs,
                           u"MOB-103"_qs, u"SUP-43"_qs,  u"MOB-113"_qs, u"DS-33"_qs,   u"WEB-214"_qs,
                           u"MOB-114"_qs, u"WEB-215"_qs, u"DS-38"_qs};
        QTest::newRow("recent: the viewing history")
            << IssueScope::recent() << QStringList{u"MOB-101"_qs, u"SUP-41"_qs, u"WEB-202"_qs,
                                                   u"WEB-205"_qs, u"DS-32"_qs,  u"MOB-104"_qs};
    }

    void scopeOrders()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QStringList, expected);
        DemoWorkspace workspace(start);
        QCOMPARE(keys(await(workspace.service().issues(scope))), expected);
    }

    void reported_newestCreationFirst()
    {
        DemoWorkspace workspace(start);
        const QList<Issue> answer = await(workspace.service().issues(IssueScope::reported()));
        QCOMPARE(answer.size(), 20);
        for (qsizetype i = 1; i < answer.size(); ++i)
            QVERIFY2(answer.at(i - 1).created >= answer.at(i).created, qPrintable(answer.at(i).key));
        for (const Issue &issue : answer)
            QCOMPARE(issue.reporter->id, DemoSeed::me().id);
    }

    void recent_viewingAgainMovesToTheFrontOnce()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        await(service.issue(u"MOB-105"_qs));
        await(service.issue(u"DS-35"_qs));
        await(service.issue(u"MOB-105"_qs));
        const QStringList recent = keys(await(service.issues(IssueScope::recent())));
        QCOMPARE(recent.mid(0, 2), (QStringList{u"MOB-105"_qs, u"DS-35"_qs}));
        QCOMPARE(recent.count(u"MOB-105"_qs), 1);
        QCOMPARE(recent.size(), 8);
    }

    void activity_data()
    {
        QTest::addColumn<ActivityPeriod>("period");
        QTest::addColumn<QString>("key");
        // The kinds of the events answered for the issue: created, status or assignee; absent when the
        // issue is not listed.
        QTest::addColumn<QStringList>("events");

        const ActivityPeriod thisWeek = period(ActivityRange::week, 0, false);
        const ActivityPeriod lastWeek = period(ActivityRange::week, -1, false);
        const ActivityPeriod thisWeekTeam = period(ActivityRange::week, 0, true);
        const ActivityPeriod lastWeekTeam = period(ActivityRange::week, -1, true);
        const QStringList none;
        QTest::newRow("own creation and status change")
            << thisWeek << u"MOB-101"_qs << QStringList{u"created"_qs, u"status"_qs};
        QTest::newRow("own month") << period(ActivityRange::month, 0, false) << u"MOB-101"_qs
                                   << QStringList{u"created"_qs, u"status"_qs};
        QTest::newRow("teammate's status change on a teammate's issue") << thisWeek << u"WEB-205"_qs << none;
        QTest::newRow("the same, team-wide: only the week's events")
            << thisWeekTeam << u"WEB-205"_qs << QStringList{u"status"_qs};
        QTest::newRow("the week before, team-wide: the creation")
            << lastWeekTeam << u"WEB-205"_qs << QStringList{u"created"_qs};
        QTest::newRow("teammate's creation of an own issue") << lastWeek << u"MOB-103"_qs << none;
        QTest::newRow("the same, team-wide") << lastWeekTeam << u"MOB-103"_qs << QStringList{u"created"_qs};
        QTest::newRow("no event in the period, team-wide") << thisWeekTeam << u"MOB-103"_qs << none;
    }

    void activity()
    {
        QFETCH(ActivityPeriod, period);
        QFETCH(QString, key);
        QFETCH(QStringList, events);

        DemoWorkspace workspace(start);
        const QList<Issue> answer = await(workspace.service().issues(IssueScope::activity(period)));
        const std::optional<Issue> issue = listed(answer, key);
        QCOMPARE(issue.has_value(), !events.isEmpty());
        if (!issue)
            return;
        QStringList kinds;
        const DateInterval interval = period.interval(workspace.calendar());
        for (const ActivityEvent &event : issue->activity) {
            QVERIFY(interval.contains(event.date));
            kinds.append(std::visit(
                [](const auto &kind) -> QString {
                    using Kind = std::decay_t<decltype(kind)>;
                    if constexpr (std::is_same_v<Kind, ActivityEvent::Created>)
                        return u"created"_qs;
                    else if constexpr (std::is_same_v<Kind, ActivityEvent::Status>)
                        return u"status"_qs;
                    else
                        return u"assignee"_qs;
                },
                event.kind));
        }
        QCOMPARE(kinds, events);
        QVERIFY(!issue->hasDetails);
    }

    void activity_periodStartIncludedEndExcluded()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QDateTime wednesday(QDate(2026, 3, 18), QTime(12, 0), QTimeZone("Europe/Paris"));
        workspace.setNow(wednesday);
        const DateInterval week = period(ActivityRange::week, 0, false).interval(workspace.calendar());
        QCOMPARE(week.start, QDateTime(QDate(2026, 3, 16), QTime(0, 0), QTimeZone("Europe/Paris")));

        workspace.setNow(week.start);
        await(service.perform(transitionTo(2), u"MOB-105"_qs));
        workspace.setNow(week.end);
        await(service.perform(transitionTo(2), u"MOB-108"_qs));

        workspace.setNow(wednesday);
        const QList<Issue> thisWeek =
            await(service.issues(IssueScope::activity(period(ActivityRange::week, 0, false))));
        const std::optional<Issue> atStart = listed(thisWeek, u"MOB-105"_qs);
        QVERIFY(atStart);
        QCOMPARE(atStart->activity.size(), 1);
        QCOMPARE(atStart->activity.first().date, week.start);
        QVERIFY(!listed(thisWeek, u"MOB-108"_qs));

        workspace.setNow(week.end);
        const QList<Issue> nextWeek =
            await(service.issues(IssueScope::activity(period(ActivityRange::week, 0, false))));
        QVERIFY(listed(nextWeek, u"MOB-108"_qs));
        QVERIFY(!listed(nextWeek, u"MOB-105"_qs));
    }

    void activity_teammatesStatusChangeCountsOnceTheIssueIsOwn()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        // Taken over two weeks later: the assignment itself falls outside the week of the status change.
        workspace.setNow(start.addMSecs(14 * day));
        await(service.assign(u"WEB-205"_qs, DemoSeed::me()));

        const QList<Issue> answer =
            await(service.issues(IssueScope::activity(period(ActivityRange::week, -2, false))));
        const std::optional<Issue> issue = listed(answer, u"WEB-205"_qs);
        QVERIFY(issue);
        QCOMPARE(issue->activity.size(), 1);
        QCOMPARE(issue->activity.first().author->id, DemoSeed::gaspard().id);
        QVERIFY(std::holds_alternative<ActivityEvent::Status>(issue->activity.first().kind));
    }

    void search_answersTheTwentyMostRecentlyUpdatedMatches()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QList<Issue> all = everyIssue(service);
        const QString text = u"e"_qs;
        QList<Issue> matching;
        std::copy_if(all.begin(), all.end(), std::back_inserter(matching), [&text](const Issue &issue) {
            return issue.key.contains(text, Qt::CaseInsensitive) ||
                   issue.summary.contains(text, Qt::CaseInsensitive);
        });
        QVERIFY(matching.size() > 20);

        const QList<Issue> answer = await(service.search(text));
        QCOMPARE(answer.size(), 20);
        for (qsizetype i = 1; i < answer.size(); ++i)
            QVERIFY(answer.at(i - 1).updated >= answer.at(i).updated);
        const QStringList answered = keys(answer);
        for (const Issue &issue : matching) {
            if (!answered.contains(issue.key))
                QVERIFY2(issue.updated <= answer.last().updated, qPrintable(issue.key));
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QStringList web;
        for (int number = 201; number <= 215; ++number)
            web.append(u"WEB-"_qs + QString::number(number));
        QTest::newRow("lower-case project key") << u"web"_qs << web;
        QTest::newRow("accents and case ignored")
            << u"EVENEMENTS"_qs << QStringList{u"MOB-114"_qs, u"WEB-209"_qs};
        QTest::newRow("summary and label both match: once")
            << u"factur"_qs << QStringList{u"SUP-41"_qs, u"WEB-201"_qs, u"WEB-202"_qs, u"WEB-212"_qs};
        QTest::newRow("label") << u"tokens"_qs << QStringList{u"DS-32"_qs, u"DS-38"_qs};
        QTest::newRow("assignee's name")
            << u"gaspard"_qs << QStringList{u"DS-36"_qs, u"MOB-106"_qs, u"WEB-205"_qs, u"WEB-211"_qs};
        QTest::newRow("empty text finds nothing") << QString() << QStringList();
        QTest::newRow("no match") << u"introuvable"_qs << QStringList();
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        DemoWorkspace workspace(start);
        QStringList answered = keys(await(workspace.service().search(text)));
        std::sort(answered.begin(), answered.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(answered, expected);
    }

    void issue_fullIssueWithSubIssuesAndAttachments()
    {
        DemoWorkspace workspace(start);
        const Issue issue = await(workspace.service().issue(u"WEB-201"_qs));
        QVERIFY(issue.hasDetails);
        QVERIFY(issue.activity.isEmpty());
        QCOMPARE(issue.attachments.size(), 1);
        QCOMPARE(issue.attachments.first().filename, u"maquette-facture-v3.png"_qs);
        QStringList children;
        for (const IssueRef &child : issue.subtasks)
            children.append(child.key);
        QCOMPARE(children, (QStringList{u"WEB-202"_qs, u"WEB-212"_qs, u"WEB-213"_qs}));
        const IssueRef &first = issue.subtasks.first();
        QCOMPARE(first.id, u"id-WEB-202"_qs);
        QCOMPARE(first.summary, u"Export CSV des factures avec filtres"_qs);
        QCOMPARE(first.status->name(), u"En revue"_qs);
        QCOMPARE(first.type->name, u"Story"_qs);
        QCOMPARE(await(workspace.service().issue(u"MOB-105"_qs)).subtasks.size(), 0);
    }

    void issue_unknownKeyFailsWith404AndLeavesTheHistory()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QStringList before = keys(await(service.issues(IssueScope::recent())));
        const std::optional<JiraError> failure =
            jiraFailure([&service] { await(service.issue(u"XYZ-1"_qs)); });
        QVERIFY(failure);
        QCOMPARE(failure->kind(), JiraError::Kind::Http);
        QCOMPARE(failure->status(), 404);
        QCOMPARE(failure->localizedDescription(), u"Le ticket XYZ-1 n'existe pas."_qs);
        QCOMPARE(keys(await(service.issues(IssueScope::recent()))), before);
    }

    void transitions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("in progress") << u"MOB-101"_qs
                                     << QStringList{u"t1"_qs, u"t2"_qs, u"t4"_qs, u"t5"_qs, u"t6"_qs};
        QTest::newRow("backlog") << u"MOB-105"_qs
                                 << QStringList{u"t2"_qs, u"t3"_qs, u"t4"_qs, u"t5"_qs, u"t6"_qs};
        QTest::newRow("cancelled") << u"MOB-111"_qs
                                   << QStringList{u"t1"_qs, u"t2"_qs, u"t3"_qs, u"t4"_qs, u"t5"_qs};
        QTest::newRow("unknown key") << u"XYZ-1"_qs << QStringList();
    }

    void transitions()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, ids);
        DemoWorkspace workspace(start);
        const QList<WorkflowTransition> answer = await(workspace.service().transitions(key));
        QStringList answered;
        for (const WorkflowTransition &transition : answer) {
            answered.append(transition.id);
            QCOMPARE(transition.id, u"t"_qs + transition.to.id());
            QCOMPARE(transition.name, transition.to.name());
            QVERIFY(DemoSeed::statuses().contains(transition.to));
        }
        QCOMPARE(answered, ids);
    }

    void transitions_followTheCurrentStatus()
    {
        DemoWorkspace workspace(start);
        await(workspace.service().perform(transitionTo(4), u"MOB-101"_qs));
        QList<WorkflowTransition> answer = await(workspace.service().transitions(u"MOB-101"_qs));
        QCOMPARE(answer.size(), 5);
        QVERIFY(std::none_of(answer.begin(), answer.end(),
                             [](const WorkflowTransition &t) { return t.id == u"t5"_qs; }));
    }

    void vocabulary_oneStatusPerGroupAndTheFixtureLists()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QList<IssueStatus> statuses = await(service.statuses(u"XYZ"_qs));
        QSet<QString> groups;
        for (const IssueStatus &status : statuses)
            groups.insert(status.groupKey());
        QCOMPARE(groups.size(), statuses.size());
        QCOMPARE(statuses, DemoSeed::statuses());
        QCOMPARE(await(service.priorities()), DemoSeed::priorities());
        QCOMPARE(await(service.assignableUsers(u"XYZ"_qs)), DemoSeed::users());
        QCOMPARE(await(service.projects()), DemoSeed::projects());
        QCOMPARE(await(service.currentUser()), DemoSeed::me());
        QCOMPARE(await(service.project(u"SUP"_qs)).name, u"Support client"_qs);
    }

    void project_unknownKeyFailsWithTheGeneric404()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const std::optional<JiraError> failure =
            jiraFailure([&service] { await(service.project(u"mob"_qs)); });
        QVERIFY(failure);
        QCOMPARE(failure->status(), 404);
        QCOMPARE(failure->payload(), QString());
        QCOMPARE(failure->localizedDescription(), u"Ressource introuvable dans Jira (404)."_qs);
    }

    void comments_threadOrEmpty()
    {
        DemoWorkspace workspace(start);
        QCOMPARE(await(workspace.service().comments(u"SUP-42"_qs)).size(), 3);
        QCOMPARE(await(workspace.service().comments(u"MOB-105"_qs)).size(), 0);
        QCOMPARE(await(workspace.service().comments(u"XYZ-1"_qs)).size(), 0);
    }

    void searchUsers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("letter o, any case, customer last")
            << u"o"_qs
            << QStringList{u"u-me"_qs, u"u-maelys"_qs, u"u-oriane"_qs, u"u-naima"_qs, u"u-client"_qs};
        QTest::newRow("accent in the query") << u"ODÎLE"_qs << QStringList{u"u-client"_qs};
        QTest::newRow("inside a name") << u"trenet"_qs << QStringList{u"u-basile"_qs};
        QTest::newRow("empty query") << QString() << QStringList();
    }

    void searchUsers()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        DemoWorkspace workspace(start);
        QStringList answered;
        for (const JiraUser &user : await(workspace.service().searchUsers(query)))
            answered.append(user.id);
        QCOMPARE(answered, ids);
    }

    void download_fileAnswersItselfWebAddressFails()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const Attachment file = await(service.issue(u"SUP-41"_qs)).attachments.first();
        QVERIFY(QFile::exists(file.contentURL->toLocalFile()));
        QCOMPARE(await(service.download(file)), *file.contentURL);

        Attachment remote = file;
        remote.contentURL = QUrl(u"https://example.org/fichier.png"_qs);
        std::optional<JiraError> failure = jiraFailure([&] { await(service.download(remote)); });
        QVERIFY(failure);
        QCOMPARE(failure->kind(), JiraError::Kind::InvalidResponse);
        remote.contentURL.reset();
        failure = jiraFailure([&] { await(service.download(remote)); });
        QVERIFY(failure);
        QCOMPARE(failure->kind(), JiraError::Kind::InvalidResponse);
    }

    void site_hostAndBrowseAddress()
    {
        DemoWorkspace workspace(start);
        const DemoService &service = workspace.service();
        QVERIFY(!service.siteName().isEmpty());
        QCOMPARE(service.browseURL(u"WEB-202"_qs),
                 std::optional(QUrl(u"https://"_qs + service.siteName() + u"/browse/WEB-202"_qs)));
        QVERIFY(!service.browseURL(u"WEB 202"_qs));
    }

    void setUp_supportTicketShowsItsAttachments()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const Issue issue = await(service.issue(u"SUP-41"_qs));
        QCOMPARE(issue.attachments.size(), 2);
        const Attachment &screenshot = issue.attachments.at(0);
        const Attachment &log = issue.attachments.at(1);
        QCOMPARE(screenshot.filename, u"facture-septembre-erreur.png"_qs);
        QCOMPARE(log.filename, u"worker-facturation.log"_qs);

        const QList<Comment> thread = await(service.comments(u"SUP-41"_qs));
        QCOMPARE(thread.size(), 4);
        QVERIFY(thread.at(0).body->plainText().startsWith(u"Bonjour, depuis ce matin le bouton"_qs));
        const ADFNode group = thread.at(0).body->content().last();
        QCOMPARE(group.type(), u"mediaGroup"_qs);
        const ADFNode shown = group.content().first();
        QCOMPARE(shown.type(), u"media"_qs);
        QCOMPARE(shown.attributeText(u"kestreluxAttachmentID"_qs), std::optional(screenshot.id));
        QCOMPARE(shown.attributeText(u"type"_qs), std::optional(u"file"_qs));
        QCOMPARE(shown.attributeText(u"collection"_qs), std::optional(QString()));
        QCOMPARE(thread.at(1).attachmentIDs, QStringList{log.id});
        QVERIFY(thread.at(2).attachmentIDs.isEmpty());
        QVERIFY(thread.at(3).attachmentIDs.isEmpty());

        const QList<ADFNode> blocks = issue.description->content();
        QCOMPARE(blocks.at(0).type(), u"paragraph"_qs);
        QCOMPARE(blocks.at(0).plainText(), u"Capture envoyée par la cliente :"_qs);
        QCOMPARE(blocks.at(1).type(), u"mediaSingle"_qs);
        QCOMPARE(blocks.at(1).attributeText(u"layout"_qs), std::optional(u"center"_qs));
        const ADFNode pictured = blocks.at(1).content().first();
        QCOMPARE(pictured.attributeText(u"alt"_qs), std::optional(screenshot.filename));
        QVERIFY(!pictured.attributeText(u"kestreluxAttachmentID"_qs));
        QCOMPARE(blocks.at(2).type(), u"heading"_qs);
        QCOMPARE(blocks.at(2).plainText(), u"Contexte"_qs);

        // Fresh media ids for each node and each service.
        QVERIFY(shown.attributeText(u"id"_qs) != pictured.attributeText(u"id"_qs));
        DemoWorkspace other(start);
        const Issue again = await(other.service().issue(u"SUP-41"_qs));
        QVERIFY(again.description->content().at(1).content().first().attributeText(u"id"_qs) !=
                pictured.attributeText(u"id"_qs));
    }

    // The query is started second with the shorter delay: it answers first, from the workspace as it was,
    // and the change lands afterwards, whole.
    void interleaving_laterQueryFinishesFirstOnConsistentState()
    {
        DemoWorkspace workspace(start, {150ms, 20ms});
        DemoService &service = workspace.service();
        QStringList finished;
        QList<Issue> seenByQuery;
        QObject context;
        QCoro::connect(service.perform(transitionTo(4), u"MOB-101"_qs), &context,
                       [&finished] { finished.append(u"change"_qs); });
        QCoro::connect(service.issues(IssueScope::project(u"MOB"_qs, ProjectView::active)), &context,
                       [&](const QList<Issue> &answer) {
                           seenByQuery = answer;
                           finished.append(u"query"_qs);
                       });
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished, (QStringList{u"query"_qs, u"change"_qs}));
        const std::optional<Issue> seen = listed(seenByQuery, u"MOB-101"_qs);
        QVERIFY(seen);
        QCOMPARE(seen->status.name(), u"En cours"_qs);

        const QList<Issue> after = await(service.issues(IssueScope::project(u"MOB"_qs, ProjectView::active)));
        const std::optional<Issue> changed = listed(after, u"MOB-101"_qs);
        QVERIFY(changed);
        QCOMPARE(changed->status.name(), u"Terminé"_qs);
    }

    void cancellation_duringTheDelayFailsAtOnceAndRecordsNoView()
    {
        DemoWorkspace workspace(start, {5000ms});
        DemoService &service = workspace.service();
        std::stop_source stop;
        bool failedWithCancellation = false;
        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::Task<> watcher =
            noteCancellation(service.issue(u"MOB-105"_qs, stop.get_token()), &failedWithCancellation);
        stop.request_stop();
        QTRY_VERIFY(failedWithCancellation);
        QVERIFY(elapsed.elapsed() < 2000);
        QVERIFY(!keys(await(service.issues(IssueScope::recent()))).contains(u"MOB-105"_qs));
    }

    void cancellation_stoppedBeforehandFailsAtOnce()
    {
        DemoWorkspace workspace(start, {5000ms});
        std::stop_source stop;
        stop.request_stop();
        bool cancelled = false;
        try {
            await(workspace.service().search(u"web"_qs, stop.get_token()));
        } catch (const std::exception &error) {
            cancelled = isCancellation(error);
        }
        QVERIFY(cancelled);
        cancelled = false;
        try {
            await(workspace.service().comments(u"SUP-41"_qs, stop.get_token()));
        } catch (const std::exception &error) {
            cancelled = isCancellation(error);
        }
        QVERIFY(cancelled);
    }

    // 141 equally likely values: in 5000 draws each bound turns up all but surely.
    void randomDelay_from80To220Milliseconds()
    {
        std::chrono::milliseconds shortest = 1h;
        std::chrono::milliseconds longest = 0ms;
        for (int draw = 0; draw < 5000; ++draw) {
            const std::chrono::milliseconds delay = DemoService::randomDelay();
            shortest = std::min(shortest, delay);
            longest = std::max(longest, delay);
        }
        QCOMPARE(shortest.count(), 80);
        QCOMPARE(longest.count(), 220);
    }

    void lifetime_operationInFlightOutlivesItsOwner()
    {
        DemoWorkspace workspace(start, {50ms});
        std::weak_ptr<DemoService> watched = workspace.shared();
        QList<Issue> answer;
        bool done = false;
        QObject context;
        QCoro::connect(workspace.service().search(u"web"_qs), &context, [&](const QList<Issue> &found) {
            answer = found;
            done = true;
        });
        workspace.drop();
        QVERIFY(!watched.expired());
        QTRY_VERIFY(done);
        QCOMPARE(answer.size(), 15);
        QTRY_VERIFY(watched.expired());
    }
};

QTEST_GUILESS_MAIN(DemoServiceQueriesTest)
#include "tst_demoservicequeries.moc"
