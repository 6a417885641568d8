/*
 * Exercises the functions that StoreEnvironment::desktop() supplies against the running Qt
 * application: clipboard, URL opening, palette, sleep and clock. Each test builds its own
 * environment, calls one or two of its functions and reads the effect back through Qt. One test
 * looks at the two palettes alone and checks their contrast.
 */
#include "models/AppearanceMode.h"
#include "platform/AppearancePalettes.h"
#include "store/StoreEnvironment.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using namespace std::chrono_literals;

// Stands in for the web browser: receives what the desktop would open.
class BrowserProbe : public QObject
{
    Q_OBJECT

public:
    // Kept in order with repeats, so an address opened twice would show.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class DesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyReplacesTheClipboardText()
    {
        const StoreEnvironment environment = StoreEnvironment::desktop();
        // Old text is put there first, so the check proves a replacement.
        QGuiApplication::clipboard()->setText("ancien");
        environment.copyText("MOB-2, WEB-10");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("MOB-2, WEB-10"));
    }

    void openingAnAddressGoesToTheDesktopHandler()
    {
        BrowserProbe browser;
        // Qt calls the handler by its slot name, so "open" must match the slot in BrowserProbe.
        QDesktopServices::setUrlHandler("https", &browser, "open");
        const StoreEnvironment environment = StoreEnvironment::desktop();
        const bool handed = environment.openUrl(QUrl("https://exemple.atlassian.net/browse/WEB-1"));
        // Removed before the checks, because a failed check leaves the function and the handler
        // would then point to a destroyed probe.
        QDesktopServices::unsetUrlHandler("https");
        QVERIFY(handed);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://exemple.atlassian.net/browse/WEB-1")});
    }

    void appearanceSwapsThePaletteAndSystemRestoresTheDesktops()
    {
        // Read before any mode is applied, as it is the reference for the return to "system".
        const QColor desktopWindow = QGuiApplication::palette().color(QPalette::Window);
        const StoreEnvironment environment = StoreEnvironment::desktop();
        environment.applyAppearance(AppearanceMode::dark);
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window),
                 AppearancePalettes::dark().color(QPalette::Window));
        environment.applyAppearance(AppearanceMode::light);
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window),
                 AppearancePalettes::light().color(QPalette::Window));
        environment.applyAppearance(AppearanceMode::system);
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), desktopWindow);
    }

    void lightAndDarkPalettesReadWell()
    {
        for (const QPalette &palette : {AppearancePalettes::light(), AppearancePalettes::dark()}) {
            const qreal window = palette.color(QPalette::Window).lightnessF();
            const qreal text = palette.color(QPalette::WindowText).lightnessF();
            // Lightness runs from 0 to 1, so a window at 0.95 needs text below 0.35.
            QVERIFY(qAbs(window - text) > 0.6);
        }
        // The contrast check would also pass with the two palettes swapped. These bounds tell them
        // apart.
        QVERIFY(AppearancePalettes::dark().color(QPalette::Window).lightnessF() < 0.3);
        QVERIFY(AppearancePalettes::light().color(QPalette::Window).lightnessF() > 0.7);
    }

    void sleepWaitsAtLeastItsDuration()
    {
        const StoreEnvironment environment = StoreEnvironment::desktop();
        QElapsedTimer timer;
        timer.start();
        // waitFor() runs the event loop until the task ends, which the timer behind a sleep needs.
        QCoro::waitFor(environment.sleep(60ms));
        // Allows 5 ms less than the 60 asked, since timers may fire slightly early.
        QVERIFY(timer.elapsed() >= 55);
        const QDateTime now = environment.now();
        QCOMPARE(now.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
};

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
