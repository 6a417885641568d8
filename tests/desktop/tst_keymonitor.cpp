/*
 * Checks a key hook tied to a widget: it is handed key presses ahead of the focused field, may
 * swallow them, and is installed only while its widget is shown. The tests send keys to the native
 * window, the way real input arrives, then compare what the Recorder logged with what the text
 * field received. The last test covers the reader that tells which window a widget is in.
 */
#include "views/components/KeyMonitor.h"
#include "views/components/WindowReader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A window with a text field that has the focus, and a view inside it that carries the monitor.
struct Window
{
    // Has to stay the first member: the field and the view are created with it as parent, and it
    // deletes them.
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    QLineEdit *field = new QLineEdit(top.get());
    QWidget *view = new QWidget(top.get());

    Window()
    {
        auto *column = new QVBoxLayout(top.get());
        column->addWidget(field);
        column->addWidget(view);
        top->resize(300, 120);
    }

    // The order matters: a widget gets the keyboard focus only in an active window, so the field
    // is focused after the wait. Returns false when the window never becomes active.
    bool showActive()
    {
        top->show();
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top.get()))
            return false;
        field->setFocus();
        return field->hasFocus();
    }
};

// Counts the keys it is handed and swallows those it is told to.
struct Recorder
{
    QList<int> keys;
    QList<int> swallowed;

    // Returning true swallows the key; it is logged either way. The lambda keeps a pointer to this
    // Recorder, which must therefore stay in place while keys can arrive.
    KeyMonitor::Handler handler()
    {
        return [this](const QKeyEvent &event) {
            keys.append(event.key());
            return swallowed.contains(event.key());
        };
    }
};

} // namespace

class KeyMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Down is logged like A but types nothing, so two logged keys go with the text "a". The
    // releases that keyClick() also sends must not be logged.
    void eachKeyPressReachesTheHandlerOnce()
    {
        Window window;
        Recorder recorder;
        new KeyMonitor(window.view, recorder.handler());
        QVERIFY(window.showActive());

        QTest::keyClick(window.top->windowHandle(), Qt::Key_A, Qt::NoModifier);
        QTest::keyClick(window.top->windowHandle(), Qt::Key_Down, Qt::NoModifier);

        QCOMPARE(recorder.keys, (QList<int>{Qt::Key_A, Qt::Key_Down}));
        QCOMPARE(window.field->text(), QString("a"));
    }

    // The handler sees Return in both cases; its answer alone decides whether the field emits
    // returnPressed, 0 times or once.
    void aSwallowedKeyNeverReachesTheFocusedField_data()
    {
        QTest::addColumn<bool>("swallow");
        QTest::addColumn<int>("returnsPressed");
        QTest::newRow("the handler takes Return") << true << 0;
        QTest::newRow("the handler leaves Return") << false << 1;
    }
    void aSwallowedKeyNeverReachesTheFocusedField()
    {
        QFETCH(bool, swallow);
        QFETCH(int, returnsPressed);
        Window window;
        Recorder recorder;
        if (swallow)
            recorder.swallowed = {Qt::Key_Return};
        new KeyMonitor(window.view, recorder.handler());
        QVERIFY(window.showActive());
        QSignalSpy pressed(window.field, &QLineEdit::returnPressed);

        QTest::keyClick(window.top->windowHandle(), Qt::Key_Return, Qt::NoModifier);

        QCOMPARE(recorder.keys, QList<int>{Qt::Key_Return});
        QCOMPARE(pressed.size(), returnsPressed);
    }

    // B is swallowed while the hook is in, so it reaches the field only when the hook is out. The
    // key sent while the view is hidden gives the one "b"; the later one is logged and leaves the
    // text as it was.
    void showHideShowLeavesOneHook()
    {
        Window window;
        Recorder recorder;
        recorder.swallowed = {Qt::Key_B};
        auto *monitor = new KeyMonitor(window.view, recorder.handler());
        QVERIFY(!monitor->isInstalled());
        QVERIFY(window.showActive());
        QVERIFY(monitor->isInstalled());

        window.view->hide();
        QVERIFY(!monitor->isInstalled());
        QTest::keyClick(window.top->windowHandle(), Qt::Key_B, Qt::NoModifier);
        QCOMPARE(recorder.keys, QList<int>{});
        QCOMPARE(window.field->text(), QString("b"));

        window.view->show();
        window.view->show();
        QTest::keyClick(window.top->windowHandle(), Qt::Key_B, Qt::NoModifier);
        QCOMPARE(recorder.keys, QList<int>{Qt::Key_B});
        QCOMPARE(window.field->text(), QString("b"));

        // Hiding the window hides the view inside it too, without a hide() call on the view
        // itself.
        window.top->hide();
        QVERIFY(!monitor->isInstalled());
        window.top->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.top.get()));
        QVERIFY(monitor->isInstalled());
    }

    // The second window is activated last and gets the key. A hook that reached beyond its own
    // window would log C and keep it out of that field.
    void keysOfAnotherWindowAreLeftAlone()
    {
        Window mine;
        Window other;
        Recorder recorder;
        recorder.swallowed = {Qt::Key_C};
        new KeyMonitor(mine.view, recorder.handler());
        QVERIFY(mine.showActive());
        QVERIFY(other.showActive());

        QTest::keyClick(other.top->windowHandle(), Qt::Key_C, Qt::NoModifier);

        QCOMPARE(recorder.keys, QList<int>{});
        QCOMPARE(other.field->text(), QString("c"));
    }

    void keysGoToTheOpenPopupWhicheverWindowReportsThem()
    {
        Window main;
        Recorder mainRecorder;
        new KeyMonitor(main.view, mainRecorder.handler());
        QVERIFY(main.showActive());

        QWidget popup(nullptr, Qt::Popup);
        auto *popupField = new QLineEdit(&popup);
        popup.resize(200, 40);
        Recorder popupRecorder;
        popupRecorder.swallowed = {Qt::Key_Up};
        new KeyMonitor(&popup, popupRecorder.handler());
        // Qt remembers a focus set before show() and gives it to the field once the popup is up.
        popupField->setFocus();
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(QApplication::activePopupWidget(), &popup);

        // Both keys are sent to the main window's handle on purpose. While the popup is open they
        // belong to it: D is typed in its field, Up is swallowed by its own monitor.
        QTest::keyClick(main.top->windowHandle(), Qt::Key_D, Qt::NoModifier);
        QTest::keyClick(main.top->windowHandle(), Qt::Key_Up, Qt::NoModifier);

        QCOMPARE(mainRecorder.keys, QList<int>{});
        QCOMPARE(popupRecorder.keys, (QList<int>{Qt::Key_D, Qt::Key_Up}));
        QCOMPARE(popupField->text(), QString("d"));
        QCOMPARE(main.field->text(), QString());
    }

    void theReaderFollowsTheViewAndLosesAClosedWindow()
    {
        Window first;
        auto second = std::make_unique<QWidget>();
        second->setAttribute(Qt::WA_DeleteOnClose);
        auto *view = new QWidget(first.top.get());
        const WindowReader reader(view);
        QVERIFY(first.showActive());
        QCOMPARE(reader.window(), first.top.get());
        QCOMPARE(reader.windowHandle(), first.top->windowHandle());

        // The new parent also becomes the view's owner, so the view dies with the second window
        // below and the reader has to notice.
        view->setParent(second.get());
        QCOMPARE(reader.window(), second.get());

        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        // The window deletes itself on close, so the unique_ptr must let go of it first or it
        // would be deleted twice. That deletion is posted to the event loop, hence the polling.
        QPointer<QWidget> closing(second.release());
        closing->close();
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(reader.window(), nullptr);
        QCOMPARE(reader.windowHandle(), nullptr);
    }
};

QTEST_MAIN(KeyMonitorTest)
#include "tst_keymonitor.moc"
