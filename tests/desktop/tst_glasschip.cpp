/*
 * Checks how a chip opens and closes its panel, with real mouse and key events on a shown window.
 * Each test builds its own ChipWindow, shows it and opens the panel before acting on it. The
 * content factory counts its calls and keeps the latest dismiss action, so tests can tell a
 * rebuilt panel from a reused one and close it from outside.
 */
#include "views/components/GlassChip.h"
#include "views/components/Popover.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A window holding a chip whose panel shows a text field, and a button elsewhere.
struct ChipWindow
{
    // Declared first because the chip and the button take it as parent in their own initialisers;
    // it then deletes whichever of them still exist.
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    GlassChip *chip = new GlassChip(u"Projet"_qs, false, top.get());
    QPushButton *elsewhere = new QPushButton(u"Ailleurs"_qs, top.get());
    int contentsMade = 0;
    int dismissals = 0;
    GlassChip::Dismiss lastDismiss;

    ChipWindow()
    {
        chip->move(20, 20);
        elsewhere->move(20, 200);
        top->resize(500, 320);
        // The factory captures this, so a ChipWindow has to stay at the address where it was
        // built.
        chip->setContent([this](GlassChip::Dismiss dismiss) {
            ++contentsMade;
            lastDismiss = std::move(dismiss);
            auto *field = new QLineEdit;
            field->setObjectName(u"field"_qs);
            return field;
        });
    }

    bool show()
    {
        top->show();
        top->activateWindow();
        return QTest::qWaitForWindowActive(top.get());
    }

    // Clicks through the platform window, as a real click arrives: an open popup sees it first.
    void click(QWidget *target)
    {
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapTo(top.get(), target->rect().center()));
    }

    bool open()
    {
        // Sent straight to the chip, not through the platform window, so this suits only a closed
        // panel; click() is the one to use while a popup is open.
        QTest::mouseClick(chip, Qt::LeftButton);
        return chip->isPresented() && QTest::qWaitForWindowExposed(chip->popover());
    }
};

} // namespace

class GlassChipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClickOpensThePanelBelowTheChipWithFreshContent()
    {
        ChipWindow window;
        QVERIFY(window.show());
        QSignalSpy presented(window.chip, &GlassChip::presentedChanged);

        QVERIFY(window.open());

        QCOMPARE(QApplication::activePopupWidget(), window.chip->popover());
        QCOMPARE(window.chip->popover()->width(), 290);
        const QPoint chipBottom = window.chip->mapToGlobal(QPoint(0, window.chip->height()));
        QVERIFY(window.chip->popover()->geometry().top() >= chipBottom.y());
        QCOMPARE(presented.size(), 1);
        QCOMPARE(window.contentsMade, 1);
    }

    void escapeClosesThePanel()
    {
        ChipWindow window;
        QVERIFY(window.show());
        QVERIFY(window.open());
        QPointer<Popover> popover = window.chip->popover();

        QTest::keyClick(popover->windowHandle(), Qt::Key_Escape);

        QVERIFY(!window.chip->isPresented());
        // Closing and deletion are checked apart: the panel may be destroyed only once the event
        // loop runs, which this macro lets happen while it waits.
        QTRY_VERIFY(popover.isNull());
    }

    void aClickOutsideClosesThePanel()
    {
        ChipWindow window;
        QVERIFY(window.show());
        QVERIFY(window.open());

        window.click(window.elsewhere);

        QVERIFY(!window.chip->isPresented());
    }

    void aClickOnTheChipWhileOpenOnlyClosesIt()
    {
        ChipWindow window;
        QVERIFY(window.show());
        QVERIFY(window.open());

        window.click(window.chip);
        // Leaves time for a late reopening, which would otherwise go unnoticed by the checks
        // below.
        QTest::qWait(50);

        QVERIFY(!window.chip->isPresented());
        QCOMPARE(window.contentsMade, 1);
        QVERIFY(window.open());
        QCOMPARE(window.contentsMade, 2);
    }

    void theDismissActionClosesThePanelAndOutlivesIt()
    {
        ChipWindow window;
        QVERIFY(window.show());
        QVERIFY(window.open());

        window.lastDismiss();
        QVERIFY(!window.chip->isPresented());
        // The copy kept by the window is called again with the panel closed, then with the chip
        // deleted; neither call may crash.
        window.lastDismiss();
        delete window.chip;
        window.lastDismiss();
    }
};

QTEST_MAIN(GlassChipTest)
#include "tst_glasschip.moc"
