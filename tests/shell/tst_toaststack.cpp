/*
 * Raises, clicks and times out toasts, then compares what the stacks display with the store's own
 * list. Stacks in separate windows have only the store in common, so a toast dismissed in one
 * window has to leave the others by way of it. Lifetimes run on the harness's clock, which a case
 * advances by hand. Animation is switched off before each case, and the one case that turns it on
 * polls until the slide has ended. Cases that click wait for the window to be exposed first,
 * because the clicks go through the native window.
 */
#include "app/IssueWindowFrame.h"
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "views/shell/ToastStack.h"
#include "views/shell/ToastView.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString copied = QStringLiteral("Copié");
const QString symbol = QStringLiteral("doc.on.doc.fill");

// A plain window with a stack of toasts at its bottom.
struct Host
{
    // Declared before the stack because members are built in declaration order and the stack takes
    // this window as its parent. The window then owns the stack, hence the raw pointer beside it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ToastStack *stack;

    // The cases declare the store before the host, so the window and its stack are destroyed
    // first.
    Host(AppStore &store, int margin)
        : stack(new ToastStack(store, margin, window.get()))
    {
        window->resize(800, 500);
        window->show();
    }
};

// Reads the ids from the widgets in their display order, so comparing with the store's ids checks
// content and order at once.
QList<QUuid> ids(const ToastStack &stack)
{
    QList<QUuid> shown;
    for (const ToastView *entry : stack.entries())
        shown.append(entry->toast().id);
    return shown;
}

QList<QUuid> ids(const QList<Toast> &toasts)
{
    QList<QUuid> shown;
    for (const Toast &toast : toasts)
        shown.append(toast.id);
    return shown;
}

// Clicks as the user does, through the window, so the click goes to whatever is drawn at that point.
void clickAt(QWidget *widget, QPoint point)
{
    QWidget *top = widget->window();
    // The native window exists only once the top-level widget has been shown; before that
    // windowHandle() is null.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, point));
}

} // namespace

class ToastStackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each case and each data row, which also undoes the animation case's
    // setEnabled(true), so the order of cases does not matter.
    void init() { Motion::setEnabled(false); }

    void everyWindowShowsTheToastsOldestOnTop()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        Host main(*store, 24);
        RecordingOpener opener;
        IssueWindowFrame issue(*store, opener, QStringLiteral("KX-1"));
        issue.show();
        QVERIFY(QTest::qWaitForWindowExposed(&issue));
        QVERIFY(main.stack->isHidden());

        store->toast(QStringLiteral("un"), symbol, false);
        store->toast(QStringLiteral("deux"), symbol, true);
        store->toast(QStringLiteral("trois"), symbol, false);

        const auto *issueStack = issue.findChild<ToastStack *>();
        QVERIFY(issueStack);
        // Both windows go through the same checks and only the margin differs: 24 was passed to
        // the host above, while 80 is what the issue window has to leave under its last toast.
        for (const auto &[stack, margin] : {std::pair<const ToastStack *, int>{main.stack, 24},
                                            std::pair<const ToastStack *, int>{issueStack, 80}}) {
            QCOMPARE(ids(*stack), ids(store->toasts()));
            const QList<ToastView *> &entries = stack->entries();
            // In Qt, bottom() is top + height - 1, so the + 1 gives the first row under the toast
            // before the spacing is added. A toast at y 0 and 36 high has its bottom at 35, and
            // the next starts at 36 + spacing.
            for (qsizetype i = 1; i < entries.size(); ++i)
                QCOMPARE(entries[i]->y(), entries[i - 1]->geometry().bottom() + 1 + ToastStack::spacing);
            QWidget *host = stack->parentWidget();
            // Maps the point just under the last toast into the host, so the difference is the
            // free space below: in a host 500 high, a lower edge at 476 leaves 24.
            QCOMPARE(host->height() - entries.last()->mapTo(host, QPoint(0, entries.last()->height())).y(),
                     margin);
            // Halving an odd width and taking the centre of an even one both round to whole
            // pixels, so one pixel of difference is accepted.
            for (const ToastView *entry : entries)
                QVERIFY(qAbs(entry->geometry().center().x() - host->width() / 2) <= 1);
        }
    }

    void aWindowOpenedLaterShowsTheToastsAlreadyRaised()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        // Raised before the window exists, so its stack has to read the list already in the store;
        // no change is announced later.
        store->toast(copied, symbol, false);
        RecordingOpener opener;
        IssueWindowFrame issue(*store, opener, QStringLiteral("KX-1"));
        issue.show();
        QCOMPARE(ids(*issue.findChild<ToastStack *>()), ids(store->toasts()));
    }

    void aClickInOneWindowDismissesTheToastEverywhere()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        Host main(*store, 24);
        Host other(*store, 80);
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        store->toast(QStringLiteral("premier"), symbol, false);
        store->toast(QStringLiteral("second"), symbol, false);
        const QUuid second = store->toasts().last().id;

        ToastView *first = other.stack->entries().first();
        clickAt(first, first->rect().center());

        QCOMPARE(ids(store->toasts()), QList<QUuid>{second});
        QCOMPARE(ids(*main.stack), QList<QUuid>{second});
        QCOMPARE(ids(*other.stack), QList<QUuid>{second});
        // The clicked toast's own timer later finds nothing to remove and leaves the other alone until
        // the other's own time comes.
        harness.time.advance(2399ms);
        QCOMPARE(ids(*main.stack), QList<QUuid>{second});
        // 2399 + 1 makes 2400 ms, the lifetime of an ordinary toast. No time passed between
        // raising the toast and the click, so the survivor expires exactly here.
        harness.time.advance(1ms);
        QVERIFY(main.stack->entries().isEmpty());
        QVERIFY(other.stack->entries().isEmpty());
        QVERIFY(main.stack->isHidden());
    }

    void aToastLeavesAfterItsLifetime_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("lifetime");
        QTest::newRow("ordinary") << false << 2400;
        QTest::newRow("error") << true << 5000;
    }
    void aToastLeavesAfterItsLifetime()
    {
        QFETCH(bool, isError);
        QFETCH(int, lifetime);
        StoreHarness harness;
        const auto store = harness.makeStore();
        Host main(*store, 24);
        store->toast(copied, symbol, isError);

        // One millisecond short of its lifetime the toast is still there, and the next one removes
        // it: 4999, then 5000 for an error. With animation off, the entry goes at once instead of
        // sliding out.
        harness.time.advance(std::chrono::milliseconds(lifetime - 1));
        QCOMPARE(main.stack->entries().size(), 1);
        harness.time.advance(1ms);
        QVERIFY(main.stack->entries().isEmpty());
    }

    void theMessageIsCutAfterTheThirdLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("fullWidth");
        const QString sentence = QStringLiteral("Le serveur Jira a refusé la modification demandée. ");
        QTest::newRow("short") << copied << 1 << false << false;
        // A line break in the message starts a new line, so two short paragraphs make two lines
        // without filling the width.
        QTest::newRow("two paragraphs") << QStringLiteral("Échec\nRéessaie") << 2 << false << false;
        QTest::newRow("two lines") << sentence.repeated(2).trimmed() << 2 << false << true;
        QTest::newRow("long") << sentence.repeated(12).trimmed() << 3 << true << true;
        // Without a space there is no word boundary to break at, so the text has to be broken
        // inside the word to stay within the maximum width.
        QTest::newRow("one long word") << QString(400, QLatin1Char('m')) << 3 << true << true;
    }
    void theMessageIsCutAfterTheThirdLine()
    {
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QFETCH(bool, fullWidth);
        const ToastView view(Toast{QUuid::createUuid(), message, symbol, true});

        QCOMPARE(view.lines().size(), lines);
        // U+2026 is the ellipsis, expected at the end of the last line only when text was left
        // out.
        QCOMPARE(view.lines().last().endsWith(QChar(0x2026)), cut);
        QVERIFY(view.sizeHint().width() <= ToastView::maxWidth);
        // Full width means more than half the maximum here: a short message has to keep a narrow
        // view.
        QCOMPARE(view.sizeHint().width() > ToastView::maxWidth / 2, fullWidth);
        // Each line takes the same height: three lines are taller than two, never taller than three.
        const int lineHeight = QFontMetrics(Theme::font(13, QFont::Medium)).lineSpacing();
        // A fixed 20 is added to the larger of 16 and the text's height, so one line of 15 gives
        // 36 and three lines of 18 give 74.
        QCOMPARE(view.sizeHint().height(), 20 + std::max(16, lines * lineHeight));
    }

    void anErrorIconIsOrangeAndAnOrdinaryOneGreen_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error") << true << QColor(255, 149, 0);
        QTest::newRow("ordinary") << false << Theme::review();
    }
    void anErrorIconIsOrangeAndAnOrdinaryOneGreen()
    {
        QFETCH(bool, isError);
        QFETCH(QColor, colour);
        ToastView view(Toast{QUuid::createUuid(), copied, QStringLiteral("checkmark.circle.fill"), isError});
        QCOMPARE(view.iconColor(), colour);
        view.resize(view.sizeHint());
        // The symbol is drawn in that colour.
        const QImage picture = view.grab().toImage();
        bool found = false;
        // Looks only at the 40 leftmost columns and stops at the first exact match. One pixel is
        // enough, as antialiased edges blend with what lies behind them.
        for (int y = 0; y < picture.height() && !found; ++y)
            for (int x = 0; x < 40 && !found; ++x)
                found = picture.pixelColor(x, y).rgb() == colour.rgb();
        QVERIFY(found);
    }

    void clicksGoThroughWhereNoToastIsDrawn()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        Host main(*store, 24);
        auto *under = new QPushButton(QStringLiteral("Sous"), main.window.get());
        under->setGeometry(10, 400, 100, 90);
        under->show();
        // The button was created after the stack and so starts above it. Once the stack is raised,
        // the button gets the click only if the stack lets it through.
        main.stack->raise();
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        store->toast(copied, symbol, false);
        store->toast(copied, symbol, false);
        // The stack spans the window's width and covers the button's row.
        QVERIFY(main.stack->geometry().intersects(under->geometry()));
        QSignalSpy clicks(under, &QPushButton::clicked);

        clickAt(under, under->rect().center());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(store->toasts().size(), 2);

        // So does the gap between two toasts, over the window's own background.
        const QList<ToastView *> entries = main.stack->entries();
        // The gap runs from bottom + 1 to bottom + spacing, so this point lies inside it as long
        // as the spacing is at least 4.
        const QPoint gap(entries[0]->geometry().center().x(), entries[0]->geometry().bottom() + 4);
        QVERIFY(!main.stack->mask().contains(gap));
        clickAt(main.stack, gap);
        QCOMPARE(store->toasts().size(), 2);

        // The toast itself still takes the click, which shows that the mask leaves out only the
        // space around the toasts.
        clickAt(entries[1], entries[1]->rect().center());
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(clicks.size(), 1);
    }

    void eachToastSlidesInAndOutOnItsOwn()
    {
        Motion::setEnabled(true);
        StoreHarness harness;
        const auto store = harness.makeStore();
        Host main(*store, 24);
        store->toast(QStringLiteral("premier"), symbol, false);
        ToastView *first = main.stack->entries().first();
        QCOMPARE(first->presence(), 0.0);
        // The slide runs on real time, not on the harness's clock, so its end is polled for.
        QTRY_COMPARE(first->presence(), 1.0);
        // bottom() is the last row inside the toast, hence the further - 1: in a stack 500 high it
        // is 475.
        QCOMPARE(first->geometry().bottom(), main.stack->height() - 24 - 1);

        // The store drops the toast at once while the stack keeps its view until it has slid out,
        // so entries() can be longer than the store's list.
        store->dismissToast(first->toast().id);
        store->toast(QStringLiteral("second"), symbol, false);
        // The first is on its way out, no longer clickable; the second comes in beside it.
        QCOMPARE(main.stack->entries().size(), 2);
        QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
        ToastView *second = main.stack->entries().last();
        // Compares pointers, so the second view must be the same widget throughout. The first is
        // not touched after this point, since the stack has let go of it.
        QTRY_COMPARE(main.stack->entries(), QList<ToastView *>{second});
        QTRY_COMPARE(second->presence(), 1.0);
        QCOMPARE(second->geometry().bottom(), main.stack->height() - 24 - 1);
    }
};

QTEST_MAIN(ToastStackTest)
#include "tst_toaststack.moc"
