#include "store/AppStore.h"
#include "views/detail/TitleEditor.h"

#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// The title's height comes from its text laid out at the field's width, which the field does itself: asking
// the field for its size lays nothing out again. Layouts ask for it many times a turn, and a long title laid
// out at each ask held the window for seconds.
class TitleEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeHint_laysTheTitleOutOncePerWidth_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::newRow("words") << u"journal d’erreurs "_qs.repeated(55);
        QTest::newRow("one run without a space") << QString(1000, u'a');
    }
    void sizeHint_laysTheTitleOutOncePerWidth()
    {
        QFETCH(QString, summary);
        StoreHarness harness;
        StoreInSession store(harness);
        Issue issue;
        issue.id = u"id-WEB-1"_qs;
        issue.key = u"WEB-1"_qs;
        issue.projectKey = u"WEB"_qs;
        issue.summary = summary;
        store.setIssues({issue});
        QWidget window;
        auto *title = new TitleEditor(store, issue, &window);
        title->resize(400, title->sizeHint().height());
        window.resize(400, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy layouts(title->document()->documentLayout(), &QAbstractTextDocumentLayout::update);

        const QSize hint = title->sizeHint();
        for (int ask = 0; ask < 10; ++ask) {
            QCOMPARE(title->sizeHint(), hint);
            QCOMPARE(title->minimumSizeHint().height(), hint.height());
        }

        QCOMPARE(layouts.count(), 0);
        // The text wraps at the field's width: a narrower field is taller.
        title->resize(200, title->height());
        QVERIFY(title->sizeHint().height() > hint.height());
    }
};

QTEST_MAIN(TitleEditorTest)
#include "tst_titleeditor.moc"
