/*
 * Sorts a period's issues into finished, advanced and created lists in one pass over their events,
 * gathering the authors' names on the way, and hashes the result over the same four fields that
 * equality compares.
 */
#include "store/ActivitySummary.h"

#include <algorithm>
#include <variant>

ActivitySummary ActivitySummary::of(const IssueSlice &issues, const StatusResolver &resolve)
{
    ActivitySummary summary;
    for (const Issue &issue : issues) {
        bool reachedDone = false;
        bool moved = false;
        for (const ActivityEvent &event : issue.activity) {
            if (event.author)
                summary.people.insert(event.author->name);
            if (const auto *change = std::get_if<ActivityEvent::Status>(&event.kind)) {
                if (resolve(change->to, issue.projectKey).category() == StatusCategory::done)
                    reachedDone = true;
                // Set for a done status too: reachedDone is tested first below, so an issue that
                // went to done and back is finished, not advanced.
                moved = true;
            } else if (std::holds_alternative<ActivityEvent::Created>(event.kind)) {
                // Compares keys alone, so a second Created event of the issue adds nothing.
                const bool listed = std::any_of(summary.created.cbegin(), summary.created.cend(),
                                                [&](const Issue &other) { return other.key == issue.key; });
                if (!listed)
                    summary.created.append(issue);
            }
        }
        if (reachedDone)
            summary.done.append(issue);
        else if (moved)
            summary.advanced.append(issue);
    }
    return summary;
}

size_t qHash(const ActivitySummary &summary, size_t seed)
{
    return qHashMulti(seed, summary.done, summary.advanced, summary.created, summary.people);
}
