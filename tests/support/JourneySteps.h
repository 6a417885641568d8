#pragma once

#include "support/FakeTracker.h"

#include <QJsonObject>
#include <QKeyCombination>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class AppUnderTest;
class CommandPalette;
class IssueDetailView;
class IssueListModel;
class IssueListView;
class QLineEdit;
class QWidget;
class RealInput;
class RootView;
class ToastView;

// Steps that several journeys take in the real window, each with the X server's own input. They wait for
// what they start and answer null or false when it does not come, for the journey to fail on.
namespace JourneySteps {

// The application, in French, started in the demo it remembers; null when the X server takes no test input
// or the demo did not open.
std::unique_ptr<AppUnderTest> startInRememberedDemo(RealInput &input);
// Readies a journey against the tracker: French, the X server's test input, the tracker listening and
// holding the journeys' site (TrackerSite::fill); false when one of them fails.
bool prepareTrackerJourney(RealInput &input, FakeTracker &tracker);

// The sign-in form's field of that object name ("site", "email", "token").
QLineEdit *signInField(RootView *root, const char *name);
// Clicks into each field of the sign-in form, types the text into it and presses Return in the token
// field; false when a field did not take the focus or the text.
bool typeSignIn(RealInput &input, RootView *root, const QString &site, const QString &email,
                const QString &token);

IssueListView *issueList(RootView *root);
IssueListModel *issueRows(RootView *root);
// The middle of the issue's row, scrolled into view; a null point when the list shows no such row.
QPoint rowCentre(RootView *root, const QString &key);
// Clicks the issue's row; false when it has none.
bool clickRow(RealInput &input, RootView *root, const QString &key);

// Presses the key and answers the command palette it opens once its field has the focus.
CommandPalette *openPalette(RealInput &input, RootView *root, QKeyCombination key);

// The detail of the issue shown now (in the inspector), if any.
IssueDetailView *shownDetail(RootView *root, const QString &key);
// Activates the window and waits until it holds the keyboard; false when it does not come.
bool activate(QWidget *window);
// The issue's detail in the main window's inspector or in the issue's own window, loaded, with its window
// active and the store idle; null when it does not come.
IssueDetailView *showDetail(AppUnderTest &app, const QString &key, bool inItsWindow);

// The requests of that method and path the tracker received, in order.
QList<RecordedRequest> received(const FakeTracker &tracker, const QByteArray &method, const QString &path);

// The toast shown last, if any is shown.
ToastView *lastToast(RootView *root);

} // namespace JourneySteps

// A Jira site for journeys against the fake tracker.
namespace TrackerSite {

QJsonObject statusRecord(const char *id, const char *name, const char *category);
// "À faire", "En cours" and "Terminé", in that order.
QJsonObject todo();
QJsonObject doing();
QJsonObject done();

// One project "P0" of three issues in progress, each of which may be finished or sent back; its user is
// Anne Martin, who may assign to Bruno Petit as well; the site knows three priorities.
void fill(FakeTracker &tracker);

} // namespace TrackerSite
