/*
 * Builds the store, sets its observed fields and derives the few values that depend on several of
 * them. Construction loads the preferences straight into the fields, then wires the signals so
 * that a change of an input also announces what is computed from it. Setters pass their value to
 * assign(), or to modify() where no comparison is possible; both store before they emit, so slots
 * read the new state. Background work enters through spawn(), whose count falls again in
 * watchTask() once the task has ended.
 */
#include "store/AppStore.h"

#include "platform/UserDefaults.h"
#include "services/IssueService.h"

namespace {

// User-default keys of the display preferences.
const QString layoutKey = QStringLiteral("layout");
const QString groupingKey = QStringLiteral("grouping");
const QString orderingKey = QStringLiteral("ordering");
const QString showCompletedKey = QStringLiteral("showCompleted");
const QString displayKey = QStringLiteral("display");
const QString favoriteProjectsKey = QStringLiteral("favoriteProjects");
const QString activityTeamWideKey = QStringLiteral("activityTeamWide");
const QString appearanceKey = QStringLiteral("appearance");
const QString accentKey = QStringLiteral("accent");
const QString densityKey = QStringLiteral("density");

} // namespace

AppStore::AppStore(StoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_scope(IssueScope::myIssues())
{
    // Fills the fields directly rather than through the setters, which would write each default
    // back. It must precede the publishing of the accent below, which would otherwise hand over
    // the member's initial value.
    readPreferences();
    m_journal = UnsentJournal(m_environment.unsentFolder);
    if (m_environment.publishAccent)
        m_environment.publishAccent(m_accentChoice);

    // Derived values notify whenever one of the fields they are computed from does.
    connectLookupSignals();
    // These are the four inputs actionTargets() reads: the checks, the focus, the inspector, and
    // the keys on screen that decide whether the focus counts. A new input of that method needs
    // its signal here.
    for (auto input : {&AppStore::checkedChanged, &AppStore::focusedKeyChanged,
                       &AppStore::inspectorKeyChanged, &AppStore::flatVisibleKeysChanged})
        connect(this, input, this, &AppStore::actionTargetsChanged);
    // showInspector() only asks whether a key is set, so this also fires when the inspector moves
    // from one issue to another and the answer stays true.
    connect(this, &AppStore::inspectorKeyChanged, this, &AppStore::showInspectorChanged);
    connectLists();
    connectRecapSignals();
    connectPickerSignals();
}

AppStore::~AppStore() = default;

void AppStore::readPreferences()
{
    const UserDefaults &defaults = m_environment.defaults;
    // Only the exact raw text of board selects the board; a missing key or another text gives the
    // list. The density below is read the same way.
    m_layout = defaults.string(layoutKey) == toRaw(LayoutMode::board) ? LayoutMode::board : LayoutMode::list;
    // Two fallbacks in a row: the inner value_or stands in for a missing key, the outer one for a
    // text that groupingFromRaw() does not recognise. The ordering, appearance and accent follow
    // the same pattern.
    m_grouping = groupingFromRaw(defaults.string(groupingKey).value_or(QString())).value_or(Grouping::status);
    m_ordering =
        orderingFromRaw(defaults.string(orderingKey).value_or(QString())).value_or(Ordering::priority);
    m_showCompleted = defaults.boolean(showCompletedKey).value_or(true);
    // Without a stored value m_display keeps its initial state; one that cannot be parsed gives
    // the default properties.
    if (const auto json = defaults.json(displayKey))
        m_display = DisplayProperties::fromJson(*json).value_or(DisplayProperties());
    m_favoriteProjects = defaults.stringList(favoriteProjectsKey).value_or(QStringList());
    m_activityTeamWide = defaults.boolean(activityTeamWideKey).value_or(false);
    m_appearance = appearanceModeFromRaw(defaults.string(appearanceKey).value_or(QString()))
                       .value_or(AppearanceMode::system);
    m_accentChoice =
        accentChoiceFromRaw(defaults.string(accentKey).value_or(QString())).value_or(AccentChoice::indigo);
    m_density = defaults.string(densityKey) == toRaw(RowDensity::compact) ? RowDensity::compact
                                                                          : RowDensity::comfortable;
}

void AppStore::setPhase(Phase phase)
{
    assign(m_phase, phase, &AppStore::phaseChanged);
}

void AppStore::setService(std::shared_ptr<IssueService> service)
{
    // A backend has no equality: every assignment notifies.
    modify(
        m_service, [&](auto &field) { field = std::move(service); }, &AppStore::serviceChanged);
}

void AppStore::setIsDemo(bool demo)
{
    assign(m_isDemo, demo, &AppStore::isDemoChanged);
}

void AppStore::setMe(std::optional<JiraUser> me)
{
    assign(m_me, std::move(me), &AppStore::meChanged);
}

void AppStore::setProjects(QList<Project> projects)
{
    assign(m_projects, std::move(projects), &AppStore::projectsChanged);
}

void AppStore::setPriorities(QList<IssuePriority> priorities)
{
    assign(m_priorities, std::move(priorities), &AppStore::prioritiesChanged);
}

void AppStore::setCredentialsIssue(std::optional<QString> text)
{
    assign(m_credentialsIssue, std::move(text), &AppStore::credentialsIssueChanged);
}

void AppStore::setScope(IssueScope scope)
{
    assign(m_scope, std::move(scope), &AppStore::scopeChanged);
}

void AppStore::setIssues(QList<Issue> issues)
{
    // Dropped before assign(), whose signal may lead a slot to look a key up: with the old index
    // it would get a row of the replaced list.
    m_issueRows.reset();
    assign(m_issues, std::move(issues), &AppStore::issuesChanged);
}

void AppStore::setIsLoading(bool loading)
{
    assign(m_isLoading, loading, &AppStore::isLoadingChanged);
}

void AppStore::setLoadError(std::optional<QString> text)
{
    assign(m_loadError, std::move(text), &AppStore::loadErrorChanged);
}

void AppStore::setDetails(QMap<QString, Issue> details)
{
    assign(m_details, std::move(details), &AppStore::detailsChanged);
}

void AppStore::setDetailErrors(QMap<QString, QString> errors)
{
    assign(m_detailErrors, std::move(errors), &AppStore::detailErrorsChanged);
}

void AppStore::setComments(QMap<QString, QList<Comment>> comments)
{
    assign(m_comments, std::move(comments), &AppStore::commentsChanged);
}

void AppStore::setCommentErrors(QMap<QString, QString> errors)
{
    assign(m_commentErrors, std::move(errors), &AppStore::commentErrorsChanged);
}

void AppStore::setTransitions(QMap<QString, QList<WorkflowTransition>> transitions)
{
    assign(m_transitions, std::move(transitions), &AppStore::transitionsChanged);
}

void AppStore::setProjectStatuses(QMap<QString, QList<IssueStatus>> statuses)
{
    assign(m_projectStatuses, std::move(statuses), &AppStore::projectStatusesChanged);
}

void AppStore::setAssignables(QMap<QString, QList<JiraUser>> users)
{
    assign(m_assignables, std::move(users), &AppStore::assignablesChanged);
}

void AppStore::setProjectDetails(QMap<QString, Project> projects)
{
    assign(m_projectDetails, std::move(projects), &AppStore::projectDetailsChanged);
}

void AppStore::setMyOpenIssues(QList<Issue> issues)
{
    // Dropped before the signal for the same reason as in setIssues().
    m_openIssueRows.reset();
    assign(m_myOpenIssues, std::move(issues), &AppStore::myOpenIssuesChanged);
}

void AppStore::setUploading(QMap<QString, int> uploading)
{
    assign(m_uploading, std::move(uploading), &AppStore::uploadingChanged);
}

void AppStore::setFocusedKey(std::optional<QString> key)
{
    assign(m_focusedKey, std::move(key), &AppStore::focusedKeyChanged);
}

void AppStore::setChecked(std::set<QString> keys)
{
    assign(m_checked, std::move(keys), &AppStore::checkedChanged);
}

void AppStore::setInspectorKey(std::optional<QString> key)
{
    assign(m_inspectorKey, std::move(key), &AppStore::inspectorKeyChanged);
}

void AppStore::setCollapsedGroups(QSet<QString> ids)
{
    assign(m_collapsedGroups, std::move(ids), &AppStore::collapsedGroupsChanged);
}

void AppStore::setLayout(LayoutMode layout)
{
    // Stored before the signal, so a slot that reads the user defaults already finds the new
    // layout. The other preference setters keep this order.
    m_environment.defaults.setString(layoutKey, toRaw(layout));
    assign(m_layout, layout, &AppStore::layoutChanged);
}

void AppStore::setGrouping(Grouping grouping)
{
    m_environment.defaults.setString(groupingKey, toRaw(grouping));
    assign(m_grouping, grouping, &AppStore::groupingChanged);
}

void AppStore::setOrdering(Ordering ordering)
{
    m_environment.defaults.setString(orderingKey, toRaw(ordering));
    assign(m_ordering, ordering, &AppStore::orderingChanged);
}

void AppStore::setShowCompleted(bool show)
{
    m_environment.defaults.setBoolean(showCompletedKey, show);
    assign(m_showCompleted, show, &AppStore::showCompletedChanged);
}

void AppStore::setDisplay(DisplayProperties display)
{
    m_environment.defaults.setJson(displayKey, display.toJson());
    assign(m_display, display, &AppStore::displayChanged);
}

void AppStore::setFavoriteProjects(QStringList keys)
{
    // Must come before assign(), which moves the list away: afterwards keys no longer reliably
    // holds what is to be stored.
    m_environment.defaults.setStringList(favoriteProjectsKey, keys);
    assign(m_favoriteProjects, std::move(keys), &AppStore::favoriteProjectsChanged);
}

void AppStore::setAppearance(AppearanceMode appearance)
{
    m_environment.defaults.setString(appearanceKey, toRaw(appearance));
    assign(m_appearance, appearance, &AppStore::appearanceChanged);
    // Comes after assign() because it reads m_appearance, and runs even when the appearance is
    // unchanged.
    applyAppearance();
}

void AppStore::setAccentChoice(AccentChoice accent)
{
    m_environment.defaults.setString(accentKey, toRaw(accent));
    assign(m_accentChoice, accent, &AppStore::accentChoiceChanged);
    if (m_environment.publishAccent)
        m_environment.publishAccent(accent);
}

void AppStore::setDensity(RowDensity density)
{
    m_environment.defaults.setString(densityKey, toRaw(density));
    assign(m_density, density, &AppStore::densityChanged);
}

void AppStore::setActivityTeamWide(bool teamWide)
{
    m_environment.defaults.setBoolean(activityTeamWideKey, teamWide);
    assign(m_activityTeamWide, teamWide, &AppStore::activityTeamWideChanged);
}

void AppStore::setFilterText(QString text)
{
    assign(m_filterText, std::move(text), &AppStore::filterTextChanged);
}

void AppStore::setFilters(IssueFilters filters)
{
    assign(m_filters, std::move(filters), &AppStore::filtersChanged);
}

void AppStore::setPalette(std::optional<PaletteMode> palette)
{
    assign(m_palette, std::move(palette), &AppStore::paletteChanged);
}

void AppStore::setIsCreating(bool creating)
{
    // The sheet is gone, and the text it came back with went with it: created, or cleared by the user.
    if (!creating)
        m_creationInSheet = std::nullopt;
    // Comes last, so that slots reacting to the closed sheet no longer find a creation waiting in
    // it.
    assign(m_isCreating, creating, &AppStore::isCreatingChanged);
}

void AppStore::setCreateProjectKey(std::optional<QString> key)
{
    assign(m_createProjectKey, std::move(key), &AppStore::createProjectKeyChanged);
}

// Checked keys win over the focus and the inspector. They come in text order, not numeric order:
// with AB-9 and AB-10 checked, AB-10 is first, since "1" sorts before "9".
QStringList AppStore::actionTargets() const
{
    if (!m_checked.empty())
        return QStringList(m_checked.begin(), m_checked.end());
    if (const std::optional<QString> key = shownIssue())
        return {*key};
    return {};
}

std::optional<QString> AppStore::shownIssue() const
{
    if (std::optional<QString> key = shownFocusedKey())
        return key;
    return m_inspectorKey;
}

std::optional<QString> AppStore::shownFocusedKey() const
{
    // The first test guards the dereference. A closed inspector holds none, which never equals a
    // set focus, so the focus must then be among the keys on screen; when the inspector shows it,
    // that list is not searched.
    if (m_focusedKey && (m_focusedKey == m_inspectorKey || flatVisibleKeys().contains(*m_focusedKey)))
        return m_focusedKey;
    return std::nullopt;
}

// An issue already inspected is kept when opening. With neither an inspected nor a focused issue,
// opening changes nothing and showInspector() stays false.
void AppStore::setShowInspector(bool show)
{
    if (!show)
        setInspectorKey(std::nullopt);
    else if (!m_inspectorKey && m_focusedKey)
        setInspectorKey(m_focusedKey);
}

void AppStore::newIssue(std::optional<QString> projectKey)
{
    if (m_phase != Phase::ready)
        return;
    // Outside a project scope the key stays none, and passing that on clears the project a
    // previous opening left behind.
    if (!projectKey) {
        if (const auto *project = std::get_if<IssueScope::Project>(&m_scope.value))
            projectKey = project->key;
    }
    // Set before isCreating, so that whoever opens the sheet on isCreatingChanged() already finds
    // its project.
    setCreateProjectKey(std::move(projectKey));
    setIsCreating(true);
}

void AppStore::applyAppearance()
{
    if (m_environment.applyAppearance)
        m_environment.applyAppearance(m_appearance);
}

// A project added again goes to the end: from A, B, toggling A gives B, and toggling it once more
// gives B, A. The defaults are written after the signal here, since the new list exists only once
// the change is made.
void AppStore::toggleFavorite(const QString &projectKey)
{
    modify(
        m_favoriteProjects,
        [&](QStringList &keys) {
            if (const qsizetype at = keys.indexOf(projectKey); at >= 0)
                keys.removeAt(at);
            else
                keys.append(projectKey);
        },
        &AppStore::favoriteProjectsChanged);
    m_environment.defaults.setStringList(favoriteProjectsKey, m_favoriteProjects);
}

// Counts before starting the watcher: a QCoro task runs at once up to its first suspension, so a
// short one may end, and lower the count, before watchTask() returns. The returned task can be
// dropped without stopping the coroutine.
void AppStore::spawn(QCoro::Task<> task)
{
    ++m_runningTasks;
    watchTask(this, std::move(task));
}

// Static, with a guarded pointer, because the store may be destroyed while the task is suspended;
// a member coroutine would resume on a dangling this. Taking the task by value keeps it alive in
// the coroutine's frame until it ends.
QCoro::Task<> AppStore::watchTask(QPointer<AppStore> store, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // Stops a build with assertions enabled. Elsewhere the error is swallowed, and the count
        // still falls below, so runningTasks() can return to zero.
        Q_ASSERT_X(false, "AppStore", "a store task let an error escape");
    }
    // Null once the store is gone: there is no count left to lower.
    if (store)
        --store->m_runningTasks;
}
