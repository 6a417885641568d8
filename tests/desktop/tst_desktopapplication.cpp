#include "app/DesktopApplication.h"
#include "support/AccessibilityReader.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Holds every key the system delivers, as the desktop's accessibility bridge does while a screen reader
// listens to the keyboard, and hands them back to where they came when told, or keeps them as a reader keeps
// its own.
class KeyHolder : public QObject
{
public:
    KeyHolder() { qApp->installEventFilter(this); }

    void handBack()
    {
        for (auto &[target, key] : std::exchange(m_held, {})) {
            if (target)
                QCoreApplication::postEvent(target, key.release());
        }
    }
    void keep() { m_held.clear(); }
    void stop() { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !event->spontaneous())
            return false;
        m_held.emplace_back(target, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event)->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> m_held;
};

} // namespace

class DesktopApplicationTest : public QObject
{
    Q_OBJECT

    AccessibilityReader m_bus;
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_field = nullptr;
    QStringList m_saved;

    QWindow *window() const { return m_window->windowHandle(); }

    void typeThenSave(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window(), *c);
        QTest::keyClick(window(), Qt::Key_S, Qt::ControlModifier);
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_field = new QLineEdit(m_window.get());
        (new QVBoxLayout(m_window.get()))->addWidget(m_field);
        auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_window.get());
        connect(save, &QShortcut::activated, this, [this] { m_saved.append(m_field->text()); });
        m_saved.clear();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_field->setFocus();
        QTRY_VERIFY(m_field->hasFocus());
    }

    void cleanup() { m_window.reset(); }

    void aShortcut_withNoKeysHeld_actsAtOnce()
    {
        typeThenSave("abc");
        QCOMPARE(m_saved, QStringList{u"abc"_qs});
    }

    // From here on an accessibility bus runs and the application follows it, as it does for a screen reader;
    // the keys are held by the reader of each test.
    void aReaderComes()
    {
        AccessibilityReader::setAlwaysOn();
        QVERIFY2(m_bus.startBus(), qPrintable(m_bus.error()));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10'000);
    }

    void aShortcut_waitsBehindTheKeysHeldBeforeIt()
    {
        KeyHolder reader;
        typeThenSave("abc");
        QTest::qWait(50);
        QVERIFY(m_saved.isEmpty());
        reader.handBack();
        QTRY_COMPARE(m_saved, QStringList{u"abc"_qs});
        // The keys after it still reach the field, and the field alone.
        QTest::keyClick(window(), 'd');
        reader.handBack();
        QTRY_COMPARE(m_field->text(), u"abcd"_qs);
        QCOMPARE(m_saved, QStringList{u"abc"_qs});
    }

    // A reader that keeps a key for itself never hands it back, and one that stops listening holds nothing
    // more: the shortcut still acts, once.
    void aShortcut_actsWhenTheReaderKeptAKeyThenStopped()
    {
        KeyHolder reader;
        QTest::keyClick(window(), Qt::Key_Insert);
        reader.keep();
        reader.stop();
        typeThenSave("abc");
        QTRY_COMPARE(m_saved, QStringList{u"abc"_qs});
        QTest::qWait(50);
        QCOMPARE(m_saved, QStringList{u"abc"_qs});
        QCOMPARE(m_field->text(), u"abc"_qs);
    }
};

int main(int argc, char *argv[])
{
    DesktopApplication app(argc, argv);
    DesktopApplicationTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopapplication.moc"
