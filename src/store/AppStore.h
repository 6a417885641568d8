#pragma once

#include "models/AccentChoice.h"
#include "models/AppearanceMode.h"
#include "models/Attachment.h"
#include "models/Comment.h"
#include "models/Issue.h"
#include "models/IssueDraft.h"
#include "models/IssuePriority.h"
#include "models/IssueScope.h"
#include "models/IssueStatus.h"
#include "models/JiraUser.h"
#include "models/Project.h"
#include "models/RowDensity.h"
#include "models/UserCalendar.h"
#include "models/WorkflowTransition.h"
#include "services/jira/JiraCredentials.h"
#include "store/ActivitySummary.h"
#include "store/Command.h"
#include "store/CreationForm.h"
#include "store/DetailDrafts.h"
#include "store/DisplayProperties.h"
#include "store/Grouping.h"
#include "store/IssueFilters.h"
#include "store/IssueGroup.h"
#include "store/IssueLists.h"
#include "store/IssueSlice.h"
#include "store/KeyPress.h"
#include "store/LayoutMode.h"
#include "store/OptionItem.h"
#include "store/Ordering.h"
#include "store/PaletteMode.h"
#include "store/PickerKind.h"
#include "store/StoreEnvironment.h"
#include "store/Toast.h"
#include "store/UnsentJournal.h"
#include "store/UnsentReport.h"
#include "store/UnsentWork.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class Failure;
class IssueService;
class QTimer;

// The one store of the application: the session, the loaded issues and their caches, the interface state and
// the display preferences. Views read its properties and call its operations; no view reaches a backend.
// Main thread only.
//
// Every observed field has a getter and a change signal. Assigning a field notifies only when the new value
// differs; changing a field in place (an element, an entry, a set member) always notifies. Both go through
// assign() and modify() so every operation added later, in its own AppStore*.cpp file, keeps that rule.
class AppStore : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY isDemoChanged)
    Q_PROPERTY(std::optional<JiraUser> me READ me NOTIFY meChanged)
    Q_PROPERTY(QList<Project> projects READ projects WRITE setProjects NOTIFY projectsChanged)
    Q_PROPERTY(QList<IssuePriority> priorities READ priorities WRITE setPriorities NOTIFY prioritiesChanged)
    Q_PROPERTY(std::optional<QString> credentialsIssue READ credentialsIssue WRITE setCredentialsIssue NOTIFY
                   credentialsIssueChanged)
    Q_PROPERTY(IssueScope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QList<Issue> issues READ issues WRITE setIssues NOTIFY issuesChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError WRITE setLoadError NOTIFY loadErrorChanged)
    Q_PROPERTY(QMap<QString, Issue> details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QMap<QString, QString> detailErrors READ detailErrors WRITE setDetailErrors NOTIFY
                   detailErrorsChanged)
    Q_PROPERTY(QMap<QString, QList<Comment>> comments READ comments WRITE setComments NOTIFY commentsChanged)
    Q_PROPERTY(QMap<QString, QString> commentErrors READ commentErrors WRITE setCommentErrors NOTIFY
                   commentErrorsChanged)
    Q_PROPERTY(QMap<QString, QList<WorkflowTransition>> transitions READ transitions WRITE setTransitions
                   NOTIFY transitionsChanged)
    Q_PROPERTY(QMap<QString, QList<IssueStatus>> projectStatuses READ projectStatuses WRITE setProjectStatuses
                   NOTIFY projectStatusesChanged)
    Q_PROPERTY(QMap<QString, QList<JiraUser>> assignables READ assignables WRITE setAssignables NOTIFY
                   assignablesChanged)
    Q_PROPERTY(QMap<QString, Project> projectDetails READ projectDetails WRITE setProjectDetails NOTIFY
                   projectDetailsChanged)
    Q_PROPERTY(QList<Issue> myOpenIssues READ myOpenIssues WRITE setMyOpenIssues NOTIFY myOpenIssuesChanged)
    Q_PROPERTY(QMap<QString, int> uploading READ uploading WRITE setUploading NOTIFY uploadingChanged)
    Q_PROPERTY(std::optional<QString> focusedKey READ focusedKey WRITE setFocusedKey NOTIFY focusedKeyChanged)
    Q_PROPERTY(std::set<QString> checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(std::optional<QString> inspectorKey READ inspectorKey WRITE setInspectorKey NOTIFY
                   inspectorKeyChanged)
    Q_PROPERTY(QSet<QString> collapsedGroups READ collapsedGroups WRITE setCollapsedGroups NOTIFY
                   collapsedGroupsChanged)
    Q_PROPERTY(LayoutMode layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(Grouping grouping READ grouping WRITE setGrouping NOTIFY groupingChanged)
    Q_PROPERTY(Ordering ordering READ ordering WRITE setOrdering NOTIFY orderingChanged)
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY showCompletedChanged)
    Q_PROPERTY(DisplayProperties display READ display WRITE setDisplay NOTIFY displayChanged)
    Q_PROPERTY(QStringList favoriteProjects READ favoriteProjects WRITE setFavoriteProjects NOTIFY
                   favoriteProjectsChanged)
    Q_PROPERTY(AppearanceMode appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(AccentChoice accentChoice READ accentChoice WRITE setAccentChoice NOTIFY accentChoiceChanged)
    Q_PROPERTY(RowDensity density READ density WRITE setDensity NOTIFY densityChanged)
    Q_PROPERTY(
        bool activityTeamWide READ activityTeamWide WRITE setActivityTeamWide NOTIFY activityTeamWideChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(IssueFilters filters READ filters WRITE setFilters NOTIFY filtersChanged)
    Q_PROPERTY(std::optional<PaletteMode> palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(bool isCreating READ isCreating WRITE setIsCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(std::optional<QString> createProjectKey READ createProjectKey WRITE setCreateProjectKey NOTIFY
                   createProjectKeyChanged)
    Q_PROPERTY(QList<Toast> toasts READ toasts NOTIFY toastsChanged)
    Q_PROPERTY(QStringList actionTargets READ actionTargets NOTIFY actionTargetsChanged)
    Q_PROPERTY(bool showInspector READ showInspector WRITE setShowInspector NOTIFY showInspectorChanged)
    Q_PROPERTY(IssueSlice visibleIssues READ visibleIssues NOTIFY visibleIssuesChanged)
    Q_PROPERTY(QList<IssueGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(QList<IssueGroup> boardColumns READ boardColumns NOTIFY boardColumnsChanged)
    Q_PROPERTY(QStringList flatVisibleKeys READ flatVisibleKeys NOTIFY flatVisibleKeysChanged)
    Q_PROPERTY(QList<IssueStatus> availableStatuses READ availableStatuses NOTIFY availableStatusesChanged)
    Q_PROPERTY(QList<JiraUser> availableAssignees READ availableAssignees NOTIFY availableAssigneesChanged)
    Q_PROPERTY(QStringList availableLabels READ availableLabels NOTIFY availableLabelsChanged)
    Q_PROPERTY(QList<IssueType> availableTypes READ availableTypes NOTIFY availableTypesChanged)

public:
    enum class Phase
    {
        launching,
        signedOut,
        ready,
    };
    Q_ENUM(Phase)

    // Reads every display preference (falling back silently where a stored value is missing or unreadable)
    // and publishes the accent; writes nothing and leaves the appearance to applyAppearance().
    explicit AppStore(StoreEnvironment environment, QObject *parent = nullptr);
    ~AppStore() override;

    // Session: set only by the session operations and the activation of a backend.
    Phase phase() const { return m_phase; }
    const std::shared_ptr<IssueService> &service() const { return m_service; }
    bool isDemo() const { return m_isDemo; }
    const std::optional<JiraUser> &me() const { return m_me; }

    const QList<Project> &projects() const { return m_projects; }
    void setProjects(QList<Project> projects);
    const QList<IssuePriority> &priorities() const { return m_priorities; }
    void setPriorities(QList<IssuePriority> priorities);
    // The French text shown on the sign-in screen when the saved token cannot be read.
    const std::optional<QString> &credentialsIssue() const { return m_credentialsIssue; }
    void setCredentialsIssue(std::optional<QString> text);

    // Loaded data and caches, keyed by issue key or project key.
    const IssueScope &scope() const { return m_scope; }
    void setScope(IssueScope scope);
    const QList<Issue> &issues() const { return m_issues; }
    // Whether issues()[index] has the folded query in its key, summary, a label or its assignee's name, from
    // texts folded once per loaded issue.
    bool loadedIssueMatches(qsizetype index, QStringView foldedQuery) const
    {
        return m_lists.loadedIssueMatches(int(index), foldedQuery);
    }
    void setIssues(QList<Issue> issues);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);
    const std::optional<QString> &loadError() const { return m_loadError; }
    void setLoadError(std::optional<QString> text);
    const QMap<QString, Issue> &details() const { return m_details; }
    void setDetails(QMap<QString, Issue> details);
    const QMap<QString, QString> &detailErrors() const { return m_detailErrors; }
    void setDetailErrors(QMap<QString, QString> errors);
    const QMap<QString, QList<Comment>> &comments() const { return m_comments; }
    void setComments(QMap<QString, QList<Comment>> comments);
    // Why an issue's comments could not be had, by key, while none are held for it: shown instead of an
    // empty list, which would read as "no comments".
    const QMap<QString, QString> &commentErrors() const { return m_commentErrors; }
    void setCommentErrors(QMap<QString, QString> errors);
    const QMap<QString, QList<WorkflowTransition>> &transitions() const { return m_transitions; }
    void setTransitions(QMap<QString, QList<WorkflowTransition>> transitions);
    const QMap<QString, QList<IssueStatus>> &projectStatuses() const { return m_projectStatuses; }
    void setProjectStatuses(QMap<QString, QList<IssueStatus>> statuses);
    const QMap<QString, QList<JiraUser>> &assignables() const { return m_assignables; }
    void setAssignables(QMap<QString, QList<JiraUser>> users);
    const QMap<QString, Project> &projectDetails() const { return m_projectDetails; }
    void setProjectDetails(QMap<QString, Project> projects);
    // The signed-in user's issues that are neither done nor cancelled.
    const QList<Issue> &myOpenIssues() const { return m_myOpenIssues; }
    void setMyOpenIssues(QList<Issue> issues);
    // Files being uploaded, by issue key.
    const QMap<QString, int> &uploading() const { return m_uploading; }
    void setUploading(QMap<QString, int> uploading);

    // Selection. The checked keys are kept sorted, so "the first action target" is the same in every run.
    const std::optional<QString> &focusedKey() const { return m_focusedKey; }
    void setFocusedKey(std::optional<QString> key);
    const std::set<QString> &checked() const { return m_checked; }
    void setChecked(std::set<QString> keys);
    // The issue in the inspector; none while the inspector is closed.
    const std::optional<QString> &inspectorKey() const { return m_inspectorKey; }
    void setInspectorKey(std::optional<QString> key);
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void setCollapsedGroups(QSet<QString> ids);

    // Display preferences: every assignment writes the user defaults at once, changed or not.
    LayoutMode layout() const { return m_layout; }
    void setLayout(LayoutMode layout);
    Grouping grouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);
    Ordering ordering() const { return m_ordering; }
    void setOrdering(Ordering ordering);
    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool show);
    const DisplayProperties &display() const { return m_display; }
    void setDisplay(DisplayProperties display);
    // Project keys, in the order they were added.
    const QStringList &favoriteProjects() const { return m_favoriteProjects; }
    void setFavoriteProjects(QStringList keys);
    AppearanceMode appearance() const { return m_appearance; }
    // Also restyles the application.
    void setAppearance(AppearanceMode appearance);
    AccentChoice accentChoice() const { return m_accentChoice; }
    // Also hands the accent to the theme.
    void setAccentChoice(AccentChoice accent);
    RowDensity density() const { return m_density; }
    void setDensity(RowDensity density);
    bool activityTeamWide() const { return m_activityTeamWide; }
    void setActivityTeamWide(bool teamWide);

    // Interface state.
    const QString &filterText() const { return m_filterText; }
    void setFilterText(QString text);
    const IssueFilters &filters() const { return m_filters; }
    void setFilters(IssueFilters filters);
    // None while the command palette is closed; it says which window shows it.
    const std::optional<PaletteMode> &palette() const { return m_palette; }
    void setPalette(std::optional<PaletteMode> palette);
    bool isCreating() const { return m_isCreating; }
    void setIsCreating(bool creating);
    const std::optional<QString> &createProjectKey() const { return m_createProjectKey; }
    void setCreateProjectKey(std::optional<QString> key);
    // Oldest first.
    const QList<Toast> &toasts() const { return m_toasts; }

    // The keys that keyboard, menu and copy actions act on: the checked issues, else the focused issue while
    // it is shown, else the inspected one.
    QStringList actionTargets() const;
    // The issue a command on one issue acts on: the focused one while the user can see it (its row or card is
    // drawn, or it is in the inspector), else the inspected one. A focus the filter or a collapsed group
    // hides stays for j and k to go on from, but names nothing on screen, so no command may act on it.
    std::optional<QString> shownIssue() const;
    // The focused issue while it is shown (above), else none.
    std::optional<QString> shownFocusedKey() const;
    bool showInspector() const { return m_inspectorKey.has_value(); }
    // Opening inspects the focused issue when nothing is inspected yet; closing clears the inspector.
    void setShowInspector(bool show);

    // The lists the issues screen draws, kept until one of the fields they derive from changes; each notifies
    // when it may have changed.
    // The loaded issues without the hidden completed ones and those refused by the filters or the search
    // text, in list order.
    const IssueSlice &visibleIssues() const { return m_lists.visibleIssues(); }
    // The list's groups for the grouping, in display order.
    const QList<IssueGroup> &groups() const { return m_lists.groups(); }
    // The board's status columns, left to right.
    const QList<IssueGroup> &boardColumns() const { return m_lists.boardColumns(); }
    // The keys of the issues on screen in drawing order: every board column, or the list's groups that are
    // not collapsed.
    const QStringList &flatVisibleKeys() const;
    // The value lists of the filter menu, from the loaded issues before any filtering.
    const QList<IssueStatus> &availableStatuses() const { return m_lists.availableStatuses(); }
    const QList<JiraUser> &availableAssignees() const { return m_lists.availableAssignees(); }
    // Also the labels of the detailed issues and of the user's open issues.
    const QStringList &availableLabels() const { return m_lists.availableLabels(); }
    const QList<IssueType> &availableTypes() const { return m_lists.availableTypes(); }

    // Status changes, picker rows, comments and mentions, and the edits of an issue's own texts and due date.
    // Puts each issue in the status, or in another of its group, through one of the workflow transitions the
    // issue offers: shown at once, one task per issue, taken back with an error toast when no transition
    // leads there or the backend refuses. Returns at once.
    void setStatus(const IssueStatus &status, const QStringList &keys);
    // The rows of a picker for the issues; choosing a row edits all of them, keys the store does not hold
    // included.
    QList<OptionItem> options(PickerKind kind, const QStringList &keys);
    // One status per group, in board order: where the issue can go when it is alone and its transitions are
    // known, else the statuses of the issues' projects, else those of the loaded issues.
    QList<IssueStatus> statusOptions(const QStringList &keys) const;
    // The site's priorities, else those of the loaded issues from urgent to none.
    QList<IssuePriority> priorityOptions() const;
    // The signed-in user first, then everyone else by name.
    QList<JiraUser> assigneeOptions(const QStringList &keys) const;

    // Posts a comment, or an internal note, written in Markdown, linking the picked mentions and the issue's
    // candidates; the comment is added to the issue's comments once the backend has accepted it. True when
    // it was accepted; a refusal shows an error toast. Never fails.
    QCoro::Task<bool> addComment(QString markdown, QString key, bool isInternal, QList<JiraUser> mentions);
    // The users who may be mentioned about the issue or in the project, most relevant first, each once.
    QList<JiraUser> mentionCandidates(const std::optional<QString> &key,
                                      const std::optional<QString> &projectKey) const;
    // The backend's users matching the query, remembered as mention candidates; empty when the search fails.
    QCoro::Task<QList<JiraUser>> searchUsers(QString query);

    // Edits shown at once and sent in a task; a refusal puts the old value back with an error toast. A key
    // the store does not hold changes nothing. The title editor passes the title it showed when editing
    // began: a summary equal to it, or to the current one, is not sent.
    void rename(const QString &key, const QString &summary,
                const std::optional<QString> &titleWhenEditingBegan = std::nullopt);
    // A blank text clears the description. Sent even when unchanged.
    void setDescription(const QString &markdown, const QString &key);
    // The document a text that is not blank is saved as for the issue's description, "@name" linked to the
    // people its description mentions and to the issue's candidates.
    ADFNode descriptionDocument(const QString &markdown, const Issue &issue) const;
    // None removes the due date. Sent even when unchanged.
    void setDueDate(std::optional<QDate> dueDate, const QString &key);

private:
    // The issues of the keys that the store holds, in the keys' order.
    QList<Issue> targetsOf(const QStringList &keys) const;
    // Finds and performs the transition of one issue already shown in the new status, reading the transitions
    // the issue offers once the writes made before it are done; throws when the workflow or the backend
    // refuses. Confirms the status the site took and reads the transitions offered next.
    static QCoro::Task<> transition(QPointer<AppStore> store, quint64 session,
                                    std::shared_ptr<IssueService> service, QString key, IssueStatus status);
    // The document of a Markdown text, with "@name" linked to the first of the users who bears that name.
    static ADFNode documentFrom(const QString &markdown, const QList<JiraUser> &mentionable);

public:
    // Opens the creation sheet while a session is ready, for the given project or else the project on screen.
    void newIssue(std::optional<QString> projectKey = std::nullopt);
    // Restyles the application for the appearance preference.
    void applyAppearance();
    // Adds a project to the favourites, or removes it when it is one.
    void toggleFavorite(const QString &projectKey);

    // The most complete local copy of an issue: the loaded detail, else the list on screen, else the user's
    // open issues.
    std::optional<Issue> issue(const QString &key) const;
    // The fullest local record of a project: the one loaded with its metadata, else the site's project list.
    std::optional<Project> project(const QString &key) const;

    // Shows a toast; it leaves by itself after 2.4 seconds, or 5 seconds for an error.
    void toast(const QString &message, const QString &symbol, bool isError);
    // Removes a toast at once; an id no longer shown changes nothing.
    void dismissToast(const QUuid &id);

    // Puts text on the clipboard and confirms with the label followed by " copié".
    void copy(const QString &text, const QString &label);
    // The copy and link operations act on the action targets when given no key, and do nothing without one.
    void copyKeys(std::optional<QStringList> keys = std::nullopt);
    void copyBranch(std::optional<QString> key = std::nullopt);
    void copyLink(std::optional<QString> key = std::nullopt);
    void openInBrowser(std::optional<QString> key = std::nullopt);
    // System, then light, then dark, then system again, confirmed by a toast.
    void cycleAppearance();

    // Store tasks still running (not counting toast lifetimes); tests wait for none.
    int runningTasks() const { return m_runningTasks; }

    // Scope loading and refresh, issue details, project metadata and lookups.
    Q_PROPERTY(QString scopeTitle READ scopeTitle NOTIFY scopeTitleChanged)
    Q_PROPERTY(std::optional<IssueScope> sidebarSelection READ sidebarSelection WRITE setSidebarSelection
                   NOTIFY sidebarSelectionChanged)

    // Loads the list of the scope on screen. Only the latest reload applies its answer: one overtaken by a
    // newer reload or a data reset drops its result or error entirely. Never fails.
    QCoro::Task<> reload();
    // Shows the scope with its last loaded list at once, then reloads it; the scope already shown is left be.
    void select(IssueScope scope);
    // Reloads the signed-in user's issues into their cached list and into myOpenIssues. Never fails.
    QCoro::Task<> refreshMyIssues();
    // (Re)starts the two-minute refresh of the scope and of the user's issues; a tick does nothing unless a
    // session is ready and the application has the focus.
    void startAutoRefresh();
    // The tracker's issues matching the text, or an empty list when the search fails. None when a newer
    // search started meanwhile, or the session ended: only the latest search's answer is to be shown.
    QCoro::Task<std::optional<QList<Issue>>> searchRemote(QString text);

    // Loads the full issue, its comments and transitions, and its project's metadata. Of two loads of one
    // issue in flight, only the latest applies its answers. Never fails: a failure shows in detailErrors only
    // when nothing is cached for the issue, and the comments' in commentErrors only when none are held.
    QCoro::Task<> loadDetails(QString key);
    // Requests the project's statuses, assignable users and full record, once per project until the loaded
    // data is next reset, whether or not the requests succeed. Never fails.
    QCoro::Task<> loadProjectMeta(QString projectKey);
    // Users met in assignable-user lists, by id; the latest record of a user wins.
    const QMap<QString, JiraUser> &knownUsers() const { return m_knownUsers; }

    // The title of the scope on screen.
    QString scopeTitle() const;
    // The status a bare name from an issue's history stands for: a known status of the project, of any
    // project or of a loaded issue, else one guessed from the name. Case and accents do not matter.
    IssueStatus status(const QString &name, const QString &projectKey) const;
    // The scope as the sidebar marks it: activity scopes read as personal, whatever the team-wide preference,
    // since the sidebar's rows are the personal periods.
    std::optional<IssueScope> sidebarSelection() const;
    // Selects the scope; an activity scope is widened to the team when the preference says so.
    void setSidebarSelection(std::optional<IssueScope> scope);

Q_SIGNALS:
    void scopeTitleChanged();
    void sidebarSelectionChanged();

protected:
    // Forgets everything loaded from the backend (not the preferences) and ends the session's pending
    // answers: whatever a request of before the reset brings back lands nowhere.
    void resetData();

private:
    void connectLookupSignals();
    IssueStatus lookUpStatus(const QString &name, const QString &projectKey) const;
    void mergeIntoDetails(const QList<Issue> &issues);
    QCoro::Task<> refreshOnTick();
    bool isLatestDetailLoad(const QString &key, quint64 session, quint64 ticket) const;

    // Bumped by every data reset: an answer requested in an earlier session is dropped.
    quint64 m_session = 0;
    // The latest detail load of each issue, and the latest search; older ones drop their answers.
    QHash<QString, quint64> m_detailLoads;
    quint64 m_searches = 0;

    // A change given back after a refusal: in a copy, each field the write set goes back to what the issue
    // held before it (`before`), only where the copy still holds what the write set.
    using IssueRollback = std::function<void(Issue &copy, const Issue &before)>;
    // The text of the user's that a write sets, if any: of two writes of one text, the later is the user's
    // last word.
    enum class WrittenText
    {
        none,
        title,
        description,
    };
    // One write of an issue: shown at once, sent once every write of the issue made before it is answered.
    struct IssueWrite
    {
        // The issue as it was just before the write was shown.
        Issue before;
        IssueRollback rollback;
        // The backend calls, on the backend of the session the write was made in; throws when the site
        // refuses.
        std::function<QCoro::Task<>()> send;
        // The session the write was made in: only that session's copies hear its answer.
        quint64 session = 0;
        // What it is, and the user's text, should it not reach the site before the program or its session
        // ends.
        UnsentWork unsent;
        WrittenText text = WrittenText::none;
    };
    struct IssueWrites
    {
        // In the order made, the first being sent.
        QList<IssueWrite> queue;
        // Set when the end's bound came first: every one of them is kept for the next start, and none goes
        // out any more.
        bool abandoned = false;
    };
    // An issue as the writes are ordered: its site ("demo" for the demo) and its key. A write made after a
    // sign-out and a sign-in to the same site still goes after those of the ended session.
    using WrittenIssue = std::pair<QString, QString>;
    // Queues a write already shown locally; starts sending the issue's writes unless they are under way.
    void enqueueWrite(const QString &key, IssueWrite write);
    // Sends the issue's writes one at a time in the order made, each on its own session's backend, also once
    // that session has ended: what the user saw made reaches the site. A refusal gives back what its write
    // changed, in the copies and in the issue as the writes queued after it found it, and shows an error
    // toast (none for a cancellation); the answer of an ended session's write lands nowhere on screen, and a
    // failure of it, or of any write once the program is ending, is kept for the next start.
    static QCoro::Task<> sendWrites(QPointer<AppStore> store, WrittenIssue issue,
                                    std::shared_ptr<IssueWrites> writes);
    // The writes of each issue waiting or on their way, the first being sent, whatever their session.
    QHash<WrittenIssue, std::shared_ptr<IssueWrites>> m_writes;
    // A comment, upload or creation on its way to a site, counted while it lives in the task that sends it:
    // like a write, it reaches the site before the application lets go of it, and is kept for the next start
    // when it does not.
    class SendUnderWay
    {
    public:
        // `unsent`: what it is, with the user's text.
        SendUnderWay(AppStore &store, quint64 session, UnsentWork unsent);
        ~SendUnderWay();
        SendUnderWay(const SendUnderWay &) = delete;
        SendUnderWay &operator=(const SendUnderWay &) = delete;

        // The send failed this way. Once nothing on screen can tell it (the program is ending, or its session
        // is over), it is kept for the next start on its site and account; true then, and true when the
        // end's bound kept it already: there is nothing to show.
        bool keepIfUntold(const std::exception &error);

    private:
        QPointer<AppStore> m_store;
        quint64 m_id;
    };
    struct Sending
    {
        quint64 session = 0;
        UnsentWork unsent;
        // What the user wrote after it in the same field, kept by the update's restart: kept after it
        // whatever its answer, so that the texts come back in the order they were written.
        QList<UnsentWork> after;
    };
    // By the id each SendUnderWay took.
    QHash<quint64, Sending> m_sendsUnderWay;
    // The running session's comment on its way to the issue; none when no comment of it is.
    Sending *commentSending(const QString &key);
    quint64 m_lastSendId = 0;
    // Announces writesSettled() once nothing is waiting or on its way any more.
    void settleWhenIdle();

    // An edit of an issue begins when it is shown and ends once the backend has answered it. A detail read
    // that crosses either moment, or that is answered while an edit is on its way, may hold the issue as it
    // was before the edit, which would undo it on screen: such an answer is dropped and the issue read again
    // once no edit of it is on its way.
    void beginEdit(const QString &key);
    void endEdit(const QString &key);
    QHash<QString, int> m_editsInFlight;
    // Bumped when an edit of the issue begins and when it ends.
    QHash<QString, quint64> m_editMoments;
    // The same holds for the issues of a list read: an issue an edit began or ended for while the list was
    // read, or whose edit is still on its way, keeps the copy the store holds rather than the one read, in
    // `held` (the list the read replaces) or else in the other copies. `momentsWhenAsked`: m_editMoments
    // when the list was asked for.
    QList<Issue> keepingEdits(QList<Issue> read, const QList<Issue> &held,
                              const QHash<QString, quint64> &momentsWhenAsked) const;
    // Issues whose detail answer was dropped while an edit was on its way.
    QSet<QString> m_detailsToReread;

public:
    // Session lifecycle, activation of a backend and issue creation.

    // The store's connect() below hides QObject's; both stay callable.
    using QObject::connect;

    // Starts the first session: the demo when it was running at the last quit, else the saved sign-in. Only
    // the first call does anything; a second window's call made meanwhile returns at once.
    QCoro::Task<> bootstrap();
    // Signs in again with the saved credentials, or records why it cannot. With a session running it does
    // what a new sign-in does; a sign-in that cannot be made leaves that session as it is.
    QCoro::Task<> restoreSavedSession();
    // Signs in with the texts typed in the sign-in form. Throws the failure to show (a JiraError, a
    // PlatformError or a Keychain::Failure); nothing has changed then, neither the running session nor the
    // saved sign-in.
    QCoro::Task<> connect(QString site, QString email, QString token);
    // Switches to a fresh demo workspace.
    QCoro::Task<> startDemo();
    // Ends the session at once. Outside the demo the saved token is deleted from the keychain (site and
    // e-mail stay); a deletion that fails is shown as an error toast, the sign-out happens all the same. The
    // session's writes still waiting or on their way are sent all the same, with its own backend; what of
    // them does not reach the site is told at the next session of that site and account.
    void signOut();
    // Ends once every write made so far, of the running session or of one that has ended, has been answered
    // or has given up at its own deadline, and so has every comment, upload and creation already on its way;
    // at once when none is waiting or on its way, or once abandonUnsent() has let go of them. Never fails.
    QCoro::Task<> writesSent();

    // The program is ending and its windows are gone: from now on, what fails to reach a site is kept for the
    // next session on its site and account instead of being shown, and so is a message of that kind that no
    // window has taken yet.
    void beginEnding();
    // The end may last no longer: every write still waiting is kept as never sent, and every write, comment,
    // upload and creation on its way as sent without an answer (the site may have applied it). None of them
    // goes on: nothing more is sent, and an answer that comes later changes nothing.
    void abandonUnsent();
    // What did not reach this session's site and account when the program or an earlier session ended, to be
    // told once; its texts are back where they were written. Taking it leaves none. unsentReportChanged()
    // tells when there is one.
    std::optional<UnsentReport> takeUnsentReport();
    bool hasUnsentReport() const { return m_unsentReport.has_value(); }

    // The project the creation form starts with: the one it was opened for, else the project of the last
    // issue created while it is still loaded, else the first loaded project.
    std::optional<QString> defaultProjectKey() const;
    // Creates the issue, then confirms it, reloads the lists and focuses and inspects it. The new key, or
    // none when nothing was created: a failure is shown as an error toast, a cancellation not at all.
    // `sheet`: the creation sheet that sends it. Should the creation fail once that sheet has closed, what
    // the user wrote there is kept for the next sheet, and the toast says so; failing while it is open, it
    // waits in the sheet as a text that came back, kept at every end as the sheet reads then.
    struct CreationSheet
    {
        CreationForm written;
        std::function<bool()> isOpen;
    };
    QCoro::Task<std::optional<QString>> create(IssueDraft draft,
                                               std::optional<CreationSheet> sheet = std::nullopt);
    // What a creation that failed once its sheet had closed left, for the next creation sheet to start from,
    // oldest first: each sheet takes one. A data reset forgets them, after keeping them for the next session
    // on the account.
    std::optional<CreationForm> takeUnsentCreation();

    // The program restarts to install an update: what is being written now, sent or not (the issues' drafts,
    // the creation waiting for the next sheet, and the open creation sheet, which hands its form over
    // through keepCreationBeingWritten() when asked by whatIsWrittenWanted()), is kept for the next start on
    // the session's site and account, and told there with its text back.
    void keepWhatIsWritten();
    // An open creation sheet's form as an end finds it.
    void keepCreationBeingWritten(const CreationForm &form);

private:
    // Installs a backend and loads the session's first data; never fails, each failure lands in loadError.
    // account: the REST client's credentials, whose site's pictures may carry its header; none for the demo.
    QCoro::Task<> activate(std::shared_ptr<IssueService> service, bool demo,
                           std::optional<JiraUser> knownUser, std::optional<JiraCredentials> account);
    static QCoro::Task<> removeSavedToken(QPointer<AppStore> store,
                                          std::shared_ptr<CredentialsStore> credentials);

    // Creations that failed once their sheet had closed, with the user's form and why: oldest first.
    QList<UnsentWork> m_unsentCreations;
    // The open creation sheet's form, handed over while an end keeps what is being written.
    std::optional<CreationForm> m_creationBeingWritten;
    // The creation that came back and that the open sheet shows, still waiting there: the sheet started from
    // it, or the site refused it while the sheet was open.
    std::optional<UnsentWork> m_creationInSheet;
    // The open creation sheet's form, asked for now; none when no sheet is open or it is sending.
    std::optional<CreationForm> creationBeingWritten();

    // Who each session of a site signed in as, by session; none for the demo, whose workspace is new each
    // run and keeps nothing.
    struct SessionAccount
    {
        QString site;
        std::optional<QString> userId;
        QString email;
    };
    QHash<quint64, SessionAccount> m_sessionAccounts;
    // The session whose account is known as it will stay: its user has been asked for.
    quint64 m_settledSession = 0;
    // The file the session's unsent works go to: the user's id on the site when known (a personal token
    // has no e-mail), else the e-mail address; none for the demo, or when neither is known.
    std::optional<UnsentJournal::Account> journalAccount(quint64 session) const;
    // Every file the session's account may have left works in: its id's, and its e-mail's.
    QList<UnsentJournal::Account> journalAccounts(quint64 session) const;
    // Whether a failure of the session's work can no longer be shown: the program is ending, or the session
    // is over.
    bool isUntold(quint64 session) const { return m_ending || session != m_session; }
    // Keeps the works for the next session on the session's site and account; one running now hears of
    // them at once.
    void keepUnsent(quint64 session, const QList<UnsentWork> &works);
    // Takes what the running session's account has kept, gives its texts back and tells it.
    void deliverUnsent();
    void giveBack(const UnsentWork &work);
    // A message of kept works that no window took goes back to be told at the next start.
    void keepUntoldReport();
    // A text that went to the site and came back waits for the user in the issue's drafts (a title or a
    // description after the rollback, a comment in its field): the last one made wins. Marked as returned,
    // it is kept at every end as what fails then is, until the user sends it again or clears it.
    void returnText(const UnsentWork &failed);
    // Marks the work's texts that the drafts hold as returned.
    void markReturned(const UnsentWork &work);
    // The texts that came back and still wait, as they read now, and the creations waiting for a sheet.
    QList<UnsentWork> returnedWorks() const;
    // Keeps the texts that came back for the session's next start; none is left waiting here.
    void keepReturned(quint64 session);
    // Why a text of the issue came back, by site and key: its field's work, until the draft's field goes.
    struct ReturnedTexts
    {
        std::optional<UnsentWork> title;
        std::optional<UnsentWork> description;
        std::optional<UnsentWork> comment;
        bool isEmpty() const { return !title && !description && !comment; }
    };
    QHash<std::pair<QString, QString>, ReturnedTexts> m_returned;
    UnsentJournal m_journal;
    std::optional<UnsentReport> m_unsentReport;
    bool m_ending = false;

public:
    // Drafts written in issues' details, kept per site and issue key while the session runs so that a new
    // detail of the issue shows them again. A sign-out or another session drops them all, and an issue the
    // tracker no longer has drops its own. Only a text the site did not take, or any at an update's restart,
    // is kept for the next start (keepWhatIsWritten(), returnText()). A view keeps its draft up to date as the
    // user writes, and drops it (none) once it is sent, saved or cancelled; every view of the issue follows
    // draftsChanged(), so that two views of one issue show one draft.
    DetailDrafts drafts(const QString &key) const;
    void keepTitleDraft(const QString &key, std::optional<DetailDrafts::Title> draft);
    void keepDescriptionDraft(const QString &key, std::optional<QString> markdown);
    void keepCommentDraft(const QString &key, std::optional<DetailDrafts::Comment> draft);
    // Sends the issue's comment draft, as every view of the issue shows it, as a comment or an internal note.
    // The send is the draft's, not the view's that asked: one at a time per draft (a second is refused while
    // the first is on its way), and what was sent leaves the draft once the backend has accepted it, whether
    // or not a view of the issue is still open; what was typed meanwhile stays. A refusal keeps the draft
    // whole and shows an error toast. True when the comment was posted. Never fails.
    QCoro::Task<bool> sendComment(QString key, bool isInternal);
    // A comment of the issue's draft is on its way.
    bool isSendingComment(const QString &key) const;
    // The draft's text as it was when its comment on the way was sent: the beginning of the draft that leaves
    // it once posted. None when no comment of the issue is on its way.
    std::optional<QString> commentBeingSent(const QString &key) const;

private:
    void editDrafts(const QString &key, const std::function<void(DetailDrafts &)> &change);
    void dropDrafts(const QString &key);
    // The site of the running session ("demo" for the demo): drafts of one site never show on another, and
    // writes to one site never wait for another's.
    QString m_site;
    QHash<std::pair<QString, QString>, DetailDrafts> m_drafts;
    // The drafts whose comment is being sent, by site and key, with their text when it was sent.
    QHash<std::pair<QString, QString>, QString> m_commentsInFlight;

public:
    // Attachments: uploads, pasting and local copies of files; the activity period's summary and recap.
    Q_PROPERTY(ActivitySummary activitySummary READ activitySummary NOTIFY activitySummaryChanged)

    // Sends local files to the issue and adds the new attachments to every local copy once the backend has
    // them; the issue's entry of uploading counts the files in flight meanwhile. Confirms or reports with a
    // toast (never a cancellation). The new attachments, or an empty list without a backend, without files or
    // on failure. Never fails.
    QCoro::Task<QList<Attachment>> uploadAttachments(QList<QUrl> files, QString key);
    // The local regular files among the addresses, in their order: a folder is no attachment, and a device
    // or a pipe could be read without end. Links count for the file they lead to.
    static QList<QUrl> regularFiles(const QList<QUrl> &urls);
    // Attaches what the clipboard holds: its regular files when it holds any, else its picture as a PNG
    // file written in a private folder that is removed once the upload has ended. Never fails.
    QCoro::Task<> uploadFromPasteboard(QString key);
    // The address of a local file with the attachment's content, downloaded first when needed; none without
    // a backend or when the download fails, which shows an error toast unless it was cancelled.
    QCoro::Task<std::optional<QUrl>> localFile(Attachment attachment);
    // Copies the local file of an attachment to the chosen destination and confirms with a toast. An
    // existing destination is replaced only once the copy is complete: a failed save leaves it as it was
    // and shows an error toast. True when the copy is in place.
    bool saveCopy(const Attachment &attachment, const QUrl &localFile, const QString &destination);
    // Shows the local file selected in the file manager.
    void reveal(const QUrl &localFile);
    // Hands the local file to its default application, unless opening it could run it as a program; false
    // then, and the caller offers to save or reveal it instead. A file no application of the desktop opens
    // is told by an error toast naming the attachment.
    bool open(const Attachment &attachment, const QUrl &localFile);

    // Finished, advanced and created issues of the visible list, and the people active in it; meaningful in
    // an activity scope.
    ActivitySummary activitySummary() const;
    // Copies a Markdown recap of the activity scope on screen; does nothing in any other scope.
    void copyActivityRecap();
    // The store's clock in the user's locale and time zone: the days an activity period covers, for the
    // recap and for every view that names them.
    UserCalendar calendar() const;

Q_SIGNALS:
    void activitySummaryChanged();

private:
    void connectRecapSignals();
    // A status change made here, by the signed-in user at the given moment, becomes an event of every
    // activity list shown or kept that holds the issue and whose period holds the moment: the counts and the
    // recap follow it as the row does, before the site is read again.
    void addStatusActivity(const QHash<QString, ActivityEvent> &events);
    // Takes such an event out of the issue again, its next status change then starting where it started.
    static void removeStatusActivity(Issue &issue, const ActivityEvent &event);
    QCoro::Task<> uploadPicture(QString key, QImage picture);
    void reportNothingToPaste();
    // Writes a pasted picture's PNG data into a new private folder; none after reporting a failure.
    std::optional<QString> writePicture(const QByteArray &png);
    void reportFailure(const Failure &error);

public:
    // Field edits and attachment deletion show at once in every local copy of the issue; the backend is told
    // in a task of its own per issue, and a refusal puts the old value back with an error toast. They return
    // at once. Keys the store does not hold are skipped.
    void setPriority(const IssuePriority &priority, const QStringList &keys);
    // None unassigns. The user's open issues are refreshed afterwards, whatever the keys.
    void assign(const std::optional<JiraUser> &user, const QStringList &keys);
    // The complete new list as the user sees it; the site is sent the labels it adds and removes from the
    // list shown (no operation at all when it equals it), so that others' labels stay.
    void setLabels(const QStringList &labels, const QString &key);
    // Removes the label from every issue when all of them carry it, else adds it to those that lack it.
    void toggleLabel(const QString &label, const QStringList &keys);
    // Adds a new label at the end of the labels of each issue that lacks it (same case), one edit per issue;
    // how the pickers create a label from the typed text.
    void addLabel(const QString &label, const QStringList &keys);
    void deleteAttachment(const Attachment &attachment, const QString &key);

    // Selection. The issues a row's context menu acts on: the whole multi-selection when the row is checked.
    QStringList contextKeys(const QString &key) const;
    // A click on a row or card, with the modifiers held at that moment: Ctrl toggles the check, Shift checks
    // the range from the focused issue, anything else selects and inspects the issue alone.
    void handleClick(const QString &key, Qt::KeyboardModifiers modifiers);
    void toggleCheck(const QString &key);
    // Moves the focus one step through the keys on screen, without wrapping; extending checks the issues
    // passed over. The inspector, when open, follows.
    void moveFocus(int step, bool extend);
    void toggleGroup(const QString &id);
    // Closes the inspector, or opens it on the focused issue (else the first one on screen).
    void togglePeek();
    // Closes the palette of the window whatever it shows, a picker included; opens it on its root list in
    // that window (the main window, or the issue window of that key), closing one open in another window.
    void togglePalette(const std::optional<QString> &issueWindow = std::nullopt);
    // Runs a command of CommandTable from a place, on the issues that place settled (see CommandTable). A
    // command that needs issues and has none says to select an issue first where its table entry asks for
    // it, and does nothing elsewhere. True when the command was used: a key that finds nothing to act on
    // goes on to the window. The palette, and a picker, opens in the window the command was chosen in.
    bool run(CommandId id, CommandSurface surface, const QStringList &targets,
             const CommandWindows &windows = {});
    // The same on the issues the menu and the keys of that window act on now (CommandTable::targets()).
    bool run(CommandId id, CommandSurface surface, const CommandWindows &windows = {});
    // The list and board keys; true when the key was used and must go no further. Ctrl+Return opens the
    // issue in its own window through openWindow.
    bool handleKey(const KeyPress &press, const std::function<void(const QString &)> &openWindow);

protected:
    // A change made to one copy of an issue, in place.
    using IssueChange = std::function<void(Issue &)>;
    // The backend call of an edit.
    using EditOperation = std::function<QCoro::Task<>(IssueService &)>;

    // Applies the change to every local copy of the issue: the list on screen, the loaded detail, the user's
    // open issues and every cached scope list. Only the fields holding the issue notify.
    void mutate(const QString &key, const IssueChange &change);
    // The same for several issues at once, each key with its own change, in one pass over each list: every
    // field that holds one of them notifies once, so the lists on screen are rebuilt once for the lot.
    void mutate(const QHash<QString, IssueChange> &changes);
    // Sends an edit already shown locally, after the issue's earlier writes; `before` is the issue as it was
    // before the edit was shown. When the backend refuses it, the rollback goes through mutate() and an error
    // toast follows (none for a cancellation). Without a backend the local change simply stays. `unsent`
    // says what it is, and holds the user's text, should it not reach the site while the program or its
    // session ends; `text`, the user's text it sets.
    void commit(const QString &key, Issue before, IssueRollback rollback, EditOperation operation,
                UnsentWork unsent, WrittenText text = WrittenText::none);
    // The last loaded list of each scope; plain storage that no view watches.
    const QHash<IssueScope, QList<Issue>> &scopeCache() const { return m_scopeCache; }
    void setScopeCache(QHash<IssueScope, QList<Issue>> cache) { m_scopeCache = std::move(cache); }

private:
    void checkRange(const QString &from, const QString &to);
    // Replaces the labels of several issues, each key with its new list: shown at once in one change, then
    // sent as the labels added and removed, and rolled back, issue by issue.
    void editLabels(const QList<std::pair<QString, QStringList>> &edits);
    // The loaded copy issue() returns, without copying it; none when the store does not hold the issue.
    const Issue *issueRecord(const QString &key) const;
    // Where the key first stands in issues() and in myOpenIssues(); none where it does not.
    std::optional<qsizetype> issueRow(const QString &key) const;
    std::optional<qsizetype> openIssueRow(const QString &key) const;

Q_SIGNALS:
    void phaseChanged();
    void serviceChanged();
    // The last write, comment, upload or creation waiting or on its way, of any session, has been answered
    // or has given up.
    void writesSettled();
    // hasUnsentReport() may have changed.
    void unsentReportChanged();
    // An end keeps what is being written: an open creation sheet hands its form over now
    // (keepCreationBeingWritten()).
    void whatIsWrittenWanted();
    void isDemoChanged();
    void meChanged();
    void projectsChanged();
    void prioritiesChanged();
    void credentialsIssueChanged();
    void scopeChanged();
    void issuesChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void detailsChanged();
    void detailErrorsChanged();
    // What drafts() holds for the issue changed.
    void draftsChanged(const QString &key);
    // isSendingComment() changed for the issue.
    void commentSendingChanged(const QString &key);
    void commentsChanged();
    void commentErrorsChanged();
    void transitionsChanged();
    void projectStatusesChanged();
    void assignablesChanged();
    void projectDetailsChanged();
    void myOpenIssuesChanged();
    void uploadingChanged();
    void focusedKeyChanged();
    void checkedChanged();
    void inspectorKeyChanged();
    void collapsedGroupsChanged();
    void layoutChanged();
    void groupingChanged();
    void orderingChanged();
    void showCompletedChanged();
    void displayChanged();
    void favoriteProjectsChanged();
    void appearanceChanged();
    void accentChoiceChanged();
    void densityChanged();
    void activityTeamWideChanged();
    void filterTextChanged();
    void filtersChanged();
    void paletteChanged();
    void isCreatingChanged();
    void createProjectKeyChanged();
    void toastsChanged();
    void actionTargetsChanged();
    void showInspectorChanged();
    void visibleIssuesChanged();
    void groupsChanged();
    void boardColumnsChanged();
    void flatVisibleKeysChanged();
    void availableStatusesChanged();
    void availableAssigneesChanged();
    void availableLabelsChanged();
    void availableTypesChanged();
    // What a picker offers may have changed: the rows of options() and the lists behind them (the issues and
    // their caches, transitions, workflows, assignable users, priorities, the signed-in user). A view that
    // shows picker rows reads them again on this signal alone.
    void pickerOptionsChanged();

protected:
    // Starts a fire-and-forget store task: counted in runningTasks() until it ends. Store operations never
    // fail towards their callers, so a task must catch its own errors; one that escapes is a fault.
    void spawn(QCoro::Task<> task);

    // Stores the value; notifies only when it differs from the old one.
    template<typename T, typename U>
    bool assign(T &field, U &&value, void (AppStore::*changed)())
    {
        const bool differs = !(field == value);
        field = std::forward<U>(value);
        if (differs)
            Q_EMIT(this->*changed)();
        return differs;
    }

    // Changes the field in place; always notifies, whether or not the value ends up different.
    template<typename T, typename Change>
    void modify(T &field, Change &&change, void (AppStore::*changed)())
    {
        std::forward<Change>(change)(field);
        Q_EMIT(this->*changed)();
    }

    void setPhase(Phase phase);
    void setService(std::shared_ptr<IssueService> service);
    void setIsDemo(bool demo);
    void setMe(std::optional<JiraUser> me);

    // The orders of status groups shared by the list, the board and the pickers.
    bool listOrder(const IssueStatus &a, const IssueStatus &b) const { return m_lists.listOrder(a, b); }
    bool boardOrder(const IssueStatus &a, const IssueStatus &b) const { return m_lists.boardOrder(a, b); }
    int statusRank(const IssueStatus &status) const { return m_lists.statusRank(status); }

private:
    void readPreferences();
    void connectPickerSignals();
    // Feeds the derived lists from the fields and relays their changes; connected before any view can be.
    void connectLists();
    void publishLists(IssueLists::Outputs changed);
    static QCoro::Task<> expireToast(QPointer<AppStore> store, QUuid id, QCoro::Task<> lifetime);
    static QCoro::Task<> watchTask(QPointer<AppStore> store, QCoro::Task<> task);
    std::optional<QString> firstActionTarget(const std::optional<QString> &key) const;
    std::optional<QUrl> browseURL(const std::optional<QString> &key) const;

    StoreEnvironment m_environment;
    int m_runningTasks = 0;

    Phase m_phase = Phase::launching;
    std::shared_ptr<IssueService> m_service;
    bool m_isDemo = false;
    std::optional<JiraUser> m_me;
    QList<Project> m_projects;
    QList<IssuePriority> m_priorities;
    std::optional<QString> m_credentialsIssue;
    IssueScope m_scope;
    QList<Issue> m_issues;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    QMap<QString, Issue> m_details;
    QMap<QString, QString> m_detailErrors;
    QMap<QString, QList<Comment>> m_comments;
    QMap<QString, QString> m_commentErrors;
    QMap<QString, QList<WorkflowTransition>> m_transitions;
    QMap<QString, QList<IssueStatus>> m_projectStatuses;
    QMap<QString, QList<JiraUser>> m_assignables;
    QMap<QString, Project> m_projectDetails;
    QList<Issue> m_myOpenIssues;
    QMap<QString, int> m_uploading;
    // Where each key first stands in m_issues and m_myOpenIssues, made when first needed after the list was
    // replaced, so that looking many issues up costs one pass. Changes in place never move a key.
    mutable std::optional<QHash<QString, qsizetype>> m_issueRows;
    mutable std::optional<QHash<QString, qsizetype>> m_openIssueRows;
    // The statuses status() found, by name and project, until the statuses and issues it reads change.
    mutable QHash<std::pair<QString, QString>, IssueStatus> m_statusesByName;
    // Set while a change of several issues is made, which announces new picker options once at its end.
    bool m_mutating = false;
    // The rows of m_issues an edit in place is changing, while issuesChanged announces it: the lists then
    // derive again only those rows.
    std::optional<QList<qsizetype>> m_editedRows;

    // Untracked: plain storage that no view watches.
    // Users met in assignable-user lists and user searches.
    QMap<QString, JiraUser> m_knownUsers;
    // Bumped by every reload and data reset; an answer of an older generation is dropped.
    quint64 m_generation = 0;
    bool m_didBootstrap = false;
    // The last loaded list of each scope, shown at once when the scope is chosen again.
    QHash<IssueScope, QList<Issue>> m_scopeCache;
    // Projects whose metadata was requested since the last data reset.
    QSet<QString> m_loadedMeta;
    QTimer *m_refreshTimer = nullptr;

    std::optional<QString> m_focusedKey;
    std::set<QString> m_checked;
    std::optional<QString> m_inspectorKey;
    QSet<QString> m_collapsedGroups;

    LayoutMode m_layout = LayoutMode::list;
    Grouping m_grouping = Grouping::status;
    Ordering m_ordering = Ordering::priority;
    bool m_showCompleted = true;
    DisplayProperties m_display;
    QStringList m_favoriteProjects;
    AppearanceMode m_appearance = AppearanceMode::system;
    AccentChoice m_accentChoice = AccentChoice::indigo;
    RowDensity m_density = RowDensity::comfortable;
    bool m_activityTeamWide = false;

    QString m_filterText;
    IssueFilters m_filters;
    std::optional<PaletteMode> m_palette;
    bool m_isCreating = false;
    std::optional<QString> m_createProjectKey;
    QList<Toast> m_toasts;

    IssueLists m_lists;
};
