/*
 * Carries out the actions that journeys share and waits for their effects, and fills a tracker
 * with the site they run against. Input reaches the window asynchronously, so a step polls with
 * qWaitFor, which keeps the event loop running, before the next one relies on its result. Views
 * are looked up afresh among the children of the window, and the pointers returned stay owned by
 * it. The TrackerSite functions write straight into the tracker's state.
 */
#include "support/JourneySteps.h"

#include "support/AppUnderTest.h"

#include "app/MainWindow.h"
#include "app/WindowManager.h"
#include "store/AppStore.h"
#include "support/FakeTracker.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "views/detail/IssueDetailView.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"
#include "views/onboarding/GlassField.h"
#include "views/palette/CommandPalette.h"
#include "views/shell/RootView.h"
#include "views/shell/ToastView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace JourneySteps {

std::unique_ptr<AppUnderTest> startInRememberedDemo(RealInput &input)
{
    // Set before the application is built, so that whatever it formats or reads from the default
    // locale while starting is French already.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (!input.isAvailable())
        return nullptr;
    auto app = std::make_unique<AppUnderTest>();
    if (!app->startInRememberedDemo())
        return nullptr;
    return app;
}

bool prepareTrackerJourney(RealInput &input, FakeTracker &tracker)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The tracker is not started when there is no test input, and its state is filled only once it
    // listens.
    if (!input.isAvailable() || !tracker.start())
        return false;
    TrackerSite::fill(tracker);
    return true;
}

QLineEdit *signInField(RootView *root, const char *name)
{
    auto *field = root->findChild<GlassField *>(QString::fromLatin1(name));
    return field ? field->lineEdit() : nullptr;
}

bool typeSignIn(RealInput &input, RootView *root, const QString &site, const QString &email,
                const QString &token)
{
    // The token comes last, so the focus is in its field when Return is pressed after the loop.
    const std::pair<const char *, QString> fields[] = {{"site", site}, {"email", email}, {"token", token}};
    for (const auto &[name, text] : fields) {
        QLineEdit *field = signInField(root, name);
        if (!field)
            return false;
        input.click(field);
        // Keys go to whatever holds the focus, so typing before the field has it would put the
        // text elsewhere.
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }))
            return false;
        // Selects what the field already holds, so the typed text replaces it instead of adding to
        // it.
        input.press(Qt::CTRL | Qt::Key_A);
        input.type(text);
        // A plain copy for the lambda below, since a structured binding cannot be captured before
        // C++20.
        const QString typed = text;
        if (!QTest::qWaitFor([field, typed] { return field->text() == typed; }))
            return false;
    }
    input.press(Qt::Key_Return);
    return true;
}

IssueListView *issueList(RootView *root)
{
    return root->findChild<IssueListView *>();
}

IssueListModel *issueRows(RootView *root)
{
    IssueListView *list = issueList(root);
    return list ? qobject_cast<IssueListModel *>(list->model()) : nullptr;
}

QPoint rowCentre(RootView *root, const QString &key)
{
    IssueListView *list = issueList(root);
    IssueListModel *rows = issueRows(root);
    // issueRows gives null without a list too, so this check covers both pointers.
    if (!rows || rows->rowOf(key) < 0)
        return {};
    list->scrollTo(rows->index(rows->rowOf(key)));
    // A row of a group still opening is not drawn yet where it will rest, and a click there meets nothing;
    // the rows below a group folding or opening move. The point is the row's once the row is under it and
    // has stopped moving, however slowly the machine plays the motion.
    QPoint centre;
    QElapsedTimer unmoved;
    unmoved.start();
    // Each poll measures the row again and restarts the clock when its centre has moved. If the
    // last move comes 120 ms in, the point is accepted at 270 ms at the earliest. A row that does
    // not settle within 10 seconds gives a null point.
    const bool resting = QTest::qWaitFor(
        [&] {
            // Looked up on each poll, as rows added or removed above it change its number while
            // the wait runs.
            const int row = rows->rowOf(key);
            if (row < 0)
                return false;
            const QModelIndex index = rows->index(row);
            const QPoint now = list->visualRect(index).center();
            if (now != centre) {
                centre = now;
                unmoved.restart();
            }
            return list->indexAt(centre) == index && unmoved.elapsed() >= 150;
        },
        10000);
    return resting ? centre : QPoint();
}

bool clickRow(RealInput &input, RootView *root, const QString &key)
{
    const QPoint at = rowCentre(root, key);
    if (at.isNull())
        return false;
    // rowCentre measures in the viewport's coordinates, so the click must go to the viewport and
    // not to the list itself.
    input.click(issueList(root)->viewport(), at);
    return true;
}

CommandPalette *openPalette(RealInput &input, RootView *root, QKeyCombination key)
{
    input.press(key);
    CommandPalette *palette = nullptr;
    const bool ready = QTest::qWaitFor([&] {
        // Asked for again on each poll, because the key press may not have been handled yet when
        // the wait begins.
        palette = qobject_cast<CommandPalette *>(root->commandPalette());
        return palette && palette->field()->hasFocus();
    });
    return ready ? palette : nullptr;
}

IssueDetailView *shownDetail(RootView *root, const QString &key)
{
    for (IssueDetailView *view : root->findChildren<IssueDetailView *>())
        if (view->key() == key && view->isVisible())
            return view;
    return nullptr;
}

bool activate(QWidget *window)
{
    window->activateWindow();
    // Activation is a request to the window system, so the wait is for the focus to arrive rather
    // than for the call to return.
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

IssueDetailView *showDetail(AppUnderTest &app, const QString &key, bool inItsWindow)
{
    QWidget *window = nullptr;
    // The inspector is reached by setting the keys in the store, the separate window by asking the
    // window manager to open it and then looking it up.
    if (!inItsWindow) {
        app.store().setFocusedKey(key);
        app.store().setInspectorKey(key);
        window = app.mainWindow();
    } else {
        app.windows().openIssueWindow(key);
        window = app.windows().issueWindow(key);
    }
    if (!window || !activate(window))
        return nullptr;
    IssueDetailView *detail = nullptr;
    // Searches again on each poll, so a view created after the wait began is found. A view of the
    // right issue that does not show its content yet does not count. If several match, the last
    // one found is taken.
    const auto loaded = [&] {
        for (IssueDetailView *candidate : window->findChildren<IssueDetailView *>())
            if (candidate->key() == key && candidate->isVisible() &&
                candidate->body() == IssueDetailView::Body::content)
                detail = candidate;
        return detail != nullptr;
    };
    // Content on screen does not mean that the store has finished its work, so both are awaited
    // before a journey acts on the detail.
    if (!QTest::qWaitFor(loaded) || !StoreHarness::waitUntilIdle(app.store()))
        return nullptr;
    return detail;
}

QList<RecordedRequest> received(const FakeTracker &tracker, const QByteArray &method, const QString &path)
{
    QList<RecordedRequest> found;
    // The path is compared exactly, percent-encoded and without a leading "/", and the query plays
    // no part. The matches are copies, so they outlast clearRequests.
    for (const RecordedRequest &request : tracker.requests())
        if (request.method == method && request.path == path)
            found.append(request);
    return found;
}

ToastView *lastToast(RootView *root)
{
    ToastView *shown = nullptr;
    // Goes through them all without stopping, so the last visible one in the order of findChildren
    // wins.
    for (ToastView *toast : root->findChildren<ToastView *>())
        if (toast->isVisible())
            shown = toast;
    return shown;
}

} // namespace JourneySteps

namespace TrackerSite {

QJsonObject statusRecord(const char *id, const char *name, const char *category)
{
    return QJsonObject{{u"id"_qs, QString::fromLatin1(id)},
                       {u"name"_qs, QString::fromUtf8(name)},
                       {u"statusCategory"_qs, QJsonObject{{u"key"_qs, QString::fromLatin1(category)}}}};
}

QJsonObject todo()
{
    return statusRecord("1", "À faire", "new");
}

QJsonObject doing()
{
    return statusRecord("3", "En cours", "indeterminate");
}

QJsonObject done()
{
    return statusRecord("5", "Terminé", "done");
}

void fill(FakeTracker &tracker)
{
    const QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
    const QJsonObject bruno = FakeTracker::userRecord(u"acc-2"_qs, u"Bruno Petit"_qs);
    tracker.state().myself = anne;
    tracker.state().users = QJsonArray{anne, bruno};
    tracker.state().priorities = QJsonArray{QJsonObject{{u"id"_qs, u"1"_qs}, {u"name"_qs, u"Highest"_qs}},
                                            QJsonObject{{u"id"_qs, u"3"_qs}, {u"name"_qs, u"Medium"_qs}},
                                            QJsonObject{{u"id"_qs, u"5"_qs}, {u"name"_qs, u"Lowest"_qs}}};
    // Gives the single project with key "P0" and id 20000. The statuses, issues and transitions
    // below are tied to it by that key.
    tracker.state().projects = FakeTracker::projectRecords(0, 1);
    tracker.state().projectStatuses.insert(
        u"P0"_qs, QJsonArray{QJsonObject{{u"statuses"_qs, QJsonArray{todo(), doing(), done()}}}});
    // Makes P0-1 to P0-3. Their status has id "3", the same as doing(), so it matches one of the
    // project's statuses.
    tracker.state().issues = FakeTracker::issueRecords(u"P0"_qs, 1, 3);
    for (int n = 1; n <= 3; ++n)
        tracker.state().transitions.insert(
            u"P0-"_qs + QString::number(n),
            QJsonArray{QJsonObject{{u"id"_qs, u"11"_qs}, {u"name"_qs, u"Terminer"_qs}, {u"to"_qs, done()}},
                       QJsonObject{{u"id"_qs, u"21"_qs}, {u"name"_qs, u"Rouvrir"_qs}, {u"to"_qs, todo()}}});
}

} // namespace TrackerSite
