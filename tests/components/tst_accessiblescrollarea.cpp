#include "app/DesktopApplication.h"
#include "models/Issue.h"
#include "services/update/ReleaseInfo.h"
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/SettingsPage.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/PicturePreview.h"
#include "views/issues/ActiveFiltersBar.h"
#include "views/issues/BoardView.h"
#include "views/onboarding/OnboardingView.h"
#include "views/update/WhatsNewView.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus doing(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus review(u"4"_qs, u"En revue"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

Issue listed(int number, const IssueStatus &status)
{
    Issue issue;
    issue.key = u"WEB-"_qs + QString::number(number);
    issue.id = u"id-"_qs + issue.key;
    issue.summary = u"Réparer la connexion "_qs + QString::number(number);
    issue.projectKey = u"WEB"_qs;
    issue.status = status;
    return issue;
}

// One of the program's scroll areas in a window of its own, with the two changes a reader may read across:
// one that shows its scroll bars, one that hides them again (the window made larger, the content replaced).
// An area whose bars never come and go (the release notes' fixed sheet, the filter bar that shows none) has
// neither.
struct Place
{
    std::unique_ptr<QWidget> window;
    QPointer<QAbstractScrollArea> area;
    std::function<void()> crowd;
    std::function<void()> clear;
};

// Makes the place, given the stores it may show.
using Maker = std::function<Place(StoreHarness &, AppStore &, AppStore &, RecordingOpener &)>;

std::function<void()> resizing(QWidget *window, QSize size)
{
    return [window, size] { window->resize(size); };
}

Place windowWith(QWidget *content, QSize crowded, QSize roomy)
{
    Place place;
    place.window.reset(content);
    place.area = qobject_cast<QAbstractScrollArea *>(content);
    if (!place.area)
        place.area = content->findChild<QAbstractScrollArea *>();
    place.crowd = resizing(content, crowded);
    place.clear = resizing(content, roomy);
    return place;
}

Place detail(AppStore &store, RecordingOpener &opener, bool inWindow)
{
    auto *view = new IssueDetailView(store, opener, u"WEB-1"_qs, inWindow);
    Place place = windowWith(view, QSize(520, 140), QSize(520, 3000));
    place.area = view->findChild<QScrollArea *>(u"detailScroll"_qs);
    return place;
}

} // namespace

class AccessibleScrollAreaTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    std::unique_ptr<StoreInSession> m_session;
    std::unique_ptr<AppStore> m_store;
    RecordingOpener m_opener;

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_session = std::make_unique<StoreInSession>(*m_harness);
        m_session->setIssues({listed(1, todo)});
        m_store = m_harness->makeStore();
        m_store->setIssues({listed(1, todo), listed(2, doing), listed(3, review), listed(4, done)});
    }

    void cleanup()
    {
        m_store.reset();
        m_session.reset();
        m_harness.reset();
    }

    // A reader reads how many children a scroll area has, the area then loses a scroll bar, and the reader
    // asks for every child up to the count it read: each child still there is answered, in its place, and
    // each past the end is "no child" rather than whatever lay past the area's list.
    void aChildAskedPastTheEndIsNoChild_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::newRow("issue detail, inspector")
            << Maker([](StoreHarness &, AppStore &session, AppStore &, RecordingOpener &opener) {
                   return detail(session, opener, false);
               });
        QTest::newRow("issue detail, its window")
            << Maker([](StoreHarness &, AppStore &session, AppStore &, RecordingOpener &opener) {
                   return detail(session, opener, true);
               });
        QTest::newRow("board") << Maker([](StoreHarness &, AppStore &, AppStore &store, RecordingOpener &) {
            return windowWith(new BoardView(store), QSize(260, 400), QSize(4000, 400));
        });
        QTest::newRow("settings page")
            << Maker([](StoreHarness &, AppStore &, AppStore &, RecordingOpener &) {
                   auto *tab = new QWidget;
                   QVBoxLayout *column = SettingsPage::scrollingColumn(tab);
                   for (int row = 0; row < 30; ++row)
                       column->addWidget(new QLabel(u"Réglage "_qs + QString::number(row)));
                   return windowWith(tab, QSize(420, 120), QSize(420, 4000));
               });
        QTest::newRow("onboarding") << Maker(
            [](StoreHarness &, AppStore &, AppStore &store, RecordingOpener &) {
                return windowWith(new OnboardingView(store), QSize(700, 120), QSize(700, 4000));
            });
        QTest::newRow("picture preview, another picture")
            << Maker([](StoreHarness &, AppStore &, AppStore &, RecordingOpener &) {
                   auto *preview = new PicturePreview;
                   preview->resize(300, 200);
                   Place place = windowWith(preview, QSize(300, 200), QSize(300, 200));
                   // Shown at its own size, a large picture scrolls both ways; the next one fits again.
                   place.crowd = [preview] {
                       QImage large(1600, 1200, QImage::Format_RGB32);
                       large.fill(Qt::darkCyan);
                       preview->setImage(large);
                       QTest::mouseDClick(preview->viewport(), Qt::LeftButton);
                   };
                   place.clear = [preview] {
                       QImage small(40, 30, QImage::Format_RGB32);
                       small.fill(Qt::darkRed);
                       preview->setImage(small);
                   };
                   return place;
               });
        QTest::newRow("release notes, long")
            << Maker([](StoreHarness &, AppStore &, AppStore &, RecordingOpener &) {
                   ReleaseInfo release;
                   release.version = u"2.0"_qs;
                   release.build = u"20"_qs;
                   QString notes;
                   for (int line = 0; line < 40; ++line)
                       notes += u"- Une **nouvelle** palette, ligne "_qs + QString::number(line) + u'\n';
                   release.notes = notes;
                   auto *view = new WhatsNewView(release);
                   Place place;
                   place.window.reset(view);
                   place.area = view->notesArea();
                   return place;
               });
        QTest::newRow("filter bar") << Maker(
            [](StoreHarness &, AppStore &, AppStore &store, RecordingOpener &) {
                store.setFilters(IssueFilters{{todo.groupKey(), doing.groupKey(), review.groupKey()},
                                              {PriorityLevel::high, PriorityLevel::low},
                                              {},
                                              {u"réseau"_qs, u"imprimante"_qs},
                                              {u"Bug"_qs}});
                Place place;
                place.area = new ActiveFiltersBar(store);
                place.window.reset(place.area);
                place.window->resize(160, 60);
                return place;
            });
    }
    void aChildAskedPastTheEndIsNoChild()
    {
        QFETCH(Maker, make);
        Place place = make(*m_harness, *m_session, *m_store, m_opener);
        QVERIFY(place.area);
        place.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(place.window.get()));
        QAccessibleInterface *area = QAccessible::queryAccessibleInterface(place.area);
        QVERIFY(area && area->isValid());
        if (place.crowd) {
            place.crowd();
            QTRY_VERIFY2(area->childCount() > 1, "no scroll bar showed");
        }
        const int before = area->childCount();

        if (place.clear) {
            place.clear();
            QTRY_VERIFY2(area->childCount() < before, "no scroll bar hid");
        }
        const int after = area->childCount();
        QVERIFY(after >= 1);
        for (int index = -1; index <= before + 1; ++index) {
            QAccessibleInterface *child = area->child(index);
            if (index < 0 || index >= after) {
                QVERIFY2(!child, qPrintable(QString::number(index)));
                continue;
            }
            QVERIFY(child && child->isValid());
            QCOMPARE(area->indexOfChild(child), index);
            QCOMPARE(child->parent(), area);
        }
        // The first child is the viewport, as before.
        QCOMPARE(area->child(0)->object(), place.area->viewport());
    }

    // The area is read as Qt reads it: a client region, named as the area is, its viewport first, then each
    // shown scroll bar's container, horizontal first, then its corner widget; a point on screen finds the
    // part it lies in, and a bar or a corner hidden is no child.
    void theAreaReadsAsQtReadsIt()
    {
        QScrollArea scroll;
        scroll.setAccessibleName(u"Détail du ticket"_qs);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *corner = new QLabel(u"·"_qs);
        scroll.setCornerWidget(corner);
        scroll.setWidget(new QLabel(u"contenu"_qs));
        scroll.resize(300, 200);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));

        QAccessibleInterface *area = QAccessible::queryAccessibleInterface(&scroll);
        QVERIFY(area);
        QCOMPARE(area->role(), QAccessible::Client);
        QCOMPARE(area->text(QAccessible::Name), u"Détail du ticket"_qs);
        QVERIFY(!area->state().invisible);
        const QList<QObject *> parts{scroll.viewport(), scroll.horizontalScrollBar()->parentWidget(),
                                     scroll.verticalScrollBar()->parentWidget(), corner};
        QCOMPARE(area->childCount(), parts.size());
        for (int index = 0; index < parts.size(); ++index) {
            QCOMPARE(area->child(index)->object(), parts[index]);
            QCOMPARE(area->indexOfChild(area->child(index)), index);
            const QWidget *part = static_cast<QWidget *>(parts[index]);
            const QPoint centre = part->mapToGlobal(part->rect().center());
            QCOMPARE(area->childAt(centre.x(), centre.y()), area->child(index));
        }
        // The scroll bar inside its container is not one of the area's children.
        QCOMPARE(area->indexOfChild(QAccessible::queryAccessibleInterface(scroll.verticalScrollBar())), -1);
        QCOMPARE(area->indexOfChild(nullptr), -1);

        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        corner->hide();
        QCOMPARE(area->childCount(), 2);
        QCOMPARE(area->child(1)->object(), scroll.verticalScrollBar()->parentWidget());
        QCOMPARE(area->child(2), nullptr);
        QCOMPARE(area->indexOfChild(QAccessible::queryAccessibleInterface(corner)), -1);
    }

    // Text views and item views are not read as plain scroll areas: their roles, and their children (the
    // text's lines, the list's rows), are theirs.
    void textAndItemViewsKeepTheirOwnInterfaces()
    {
        QTextEdit text;
        QListView list;
        QCOMPARE(QAccessible::queryAccessibleInterface(&text)->role(), QAccessible::EditableText);
        QCOMPARE(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::List);
    }
};

int main(int argc, char *argv[])
{
    // The program's own application, which gives the scroll areas their interface.
    DesktopApplication app(argc, argv);
    AccessibleScrollAreaTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessiblescrollarea.moc"
