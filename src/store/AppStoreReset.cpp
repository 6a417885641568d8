#include "store/AppStore.h"

void AppStore::resetData()
{
    // A message of the ended session's account that no window took is told at its next session.
    keepUntoldReport();
    // So do the texts that came back to the ended session and still wait in its drafts.
    keepReturned(m_session);
    ++m_generation;
    ++m_session;
    setProjects({});
    setPriorities({});
    setIssues({});
    setDetails({});
    setDetailErrors({});
    setComments({});
    setCommentErrors({});
    setTransitions({});
    setProjectStatuses({});
    setAssignables({});
    setProjectDetails({});
    setMyOpenIssues({});
    m_scopeCache.clear();
    m_loadedMeta.clear();
    // Edits of the ended session are still sent, on its own backend, and end without telling this one.
    m_editsInFlight.clear();
    m_editMoments.clear();
    m_detailsToReread.clear();
    // Users of one site must never be offered as mentions on another, nor its projects to a new issue.
    m_knownUsers.clear();

    setFocusedKey(std::nullopt);
    setChecked({});
    setInspectorKey(std::nullopt);
    setFilters(IssueFilters());
    setFilterText(QString());

    setScope(IssueScope::myIssues());
    setLoadError(std::nullopt);
    setIsLoading(false);
    // Last, after the views have followed the emptied store: what they wrote belongs to the ended session.
    m_drafts.clear();
    m_site.clear();
}
