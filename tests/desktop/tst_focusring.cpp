#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassChip.h"
#include "views/components/GlassToolButton.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/SettingsSwitch.h"
#include "views/create/CreateIssueView.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/DisplayOptionsButton.h"
#include "views/issues/DisplayOptionsView.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassField.h"
#include "views/settings/ThemeTile.h"
#include "views/shell/MainView.h"
#include "views/shell/SidebarView.h"
#include "views/shell/WorkspaceHeader.h"
#include "views/theme/AppStyle.h"
#include "views/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using MakeControl = std::function<QWidget *(AppStore &)>;
// A view of the window's own, which opens other windows or follows the updater.
using MakeView = std::function<QWidget *(AppStore &, WindowOpener &, Updater &)>;

// The pixels of `after` that took the ring's colour, which they did not have in `before`, within `area`
// (all of it when empty) and outside `left`.
int ringPixels(const QImage &before, const QImage &after, const QColor &ring, QRect area = {},
               QRect left = {})
{
    const QImage from = before.convertToFormat(QImage::Format_ARGB32);
    const QImage to = after.convertToFormat(QImage::Format_ARGB32);
    const auto near = [&ring](QRgb pixel) {
        return std::abs(qRed(pixel) - ring.red()) + std::abs(qGreen(pixel) - ring.green()) +
                   std::abs(qBlue(pixel) - ring.blue()) <
               60;
    };
    if (area.isEmpty())
        area = to.rect();
    int taken = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!left.contains(x, y) && near(to.pixel(x, y)) && !near(from.pixel(x, y)))
                ++taken;
        }
    }
    return taken;
}

// The main window's workspace with an issue's comment composer below it, as the inspector shows it: the
// workspace routes the window's keys, so Return reaches a button as it does in the application.
struct Workspace
{
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    TestUpdater updater;
    QWidget window;
    MainView *view = new MainView(store, opener, updater);
    CommentComposer *composer = new CommentComposer(store, u"KX-1"_qs, u"KX"_qs, false);

    Workspace()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(view, 1);
        column->addWidget(composer);
        window.resize(1320, 900);
    }

    QWidget *control(const QString &name) const
    {
        if (name == u"filter menu")
            return view->findChild<QToolButton *>(u"filterMenu"_qs);
        if (name == u"display options")
            return view->findChild<DisplayOptionsButton *>();
        if (name == u"search field")
            return view->findChild<QLineEdit *>();
        if (name == u"composer's text")
            return composer->editor();
        if (name == u"mention button")
            return composer->mentionButton();
        return composer->attachButton();
    }

    // What pressing the control did: its menu or panel opened, "@" written, the files asked for.
    bool pressed(const QString &name, QWidget *popup) const
    {
        if (name == u"filter menu")
            return popup && popup == static_cast<QToolButton *>(control(name))->menu();
        if (name == u"display options")
            return static_cast<DisplayOptionsButton *>(control(name))->isPresented();
        if (name == u"mention button")
            return composer->text() == u"@" && composer->editor()->hasFocus();
        return composer->window()->findChild<QFileDialog *>() != nullptr;
    }
};

// A control below a text field in a window of their own, the field clicked: one Tab away from the control.
struct ControlAfterAField
{
    StoreHarness harness;
    StoreInSession store{harness};
    RecordingOpener opener;
    TestUpdater updater;
    QWidget window;
    QLineEdit *field = new QLineEdit;
    QWidget *control;

    explicit ControlAfterAField(const MakeControl &make)
        : control(make(store))
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(control);
    }

    explicit ControlAfterAField(const MakeView &make)
        : control(make(store, opener, updater))
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(control);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QTest::mouseClick(field, Qt::LeftButton);
        return field->hasFocus();
    }
};

} // namespace

Q_DECLARE_METATYPE(MakeControl)
Q_DECLARE_METATYPE(MakeView)

// Every control that paints itself shows where the keyboard is, and only when the keyboard took it there.
class FocusRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the application does at its start.
    void initTestCase()
    {
        QApplication::setStyle(AppStyle::create());
        FocusRing::followPointer(*QCoreApplication::instance());
    }

    void aControlReachedByTabIsRingedAndOneClickedIsNot_data()
    {
        QTest::addColumn<MakeControl>("make");
        QTest::newRow("glass button") << MakeControl([](AppStore &) {
            return new GlassButton(u"Annuler"_qs, GlassButton::Look::glass,
                                   GlassButton::ControlSize::regular);
        });
        QTest::newRow("prominent button") << MakeControl([](AppStore &) {
            return new GlassButton(u"Créer le ticket"_qs, GlassButton::Look::prominent,
                                   GlassButton::ControlSize::regular);
        });
        QTest::newRow("chip") << MakeControl([](AppStore &) { return new GlassChip(u"Échéance"_qs, false); });
        QTest::newRow("tool button") << MakeControl(
            [](AppStore &) { return new GlassToolButton(u"paperclip"_qs, u"Joindre"_qs); });
        QTest::newRow("switch") << MakeControl(
            [](AppStore &) { return new SettingsSwitch(u"Interrupteur"_qs); });
        QTest::newRow("theme tile") << MakeControl(
            [](AppStore &) { return new ThemeTile(AppearanceMode::light); });
        QTest::newRow("segmented control") << MakeControl([](AppStore &) {
            return new SegmentedPicker(u"Vue"_qs, {u"Liste"_qs, u"Tableau"_qs});
        });
        QTest::newRow("attachment tile") << MakeControl([](AppStore &store) {
            Attachment file;
            file.id = u"a1"_qs;
            file.filename = u"devis.pdf"_qs;
            file.mimeType = u"application/pdf"_qs;
            return new AttachmentTile(store, nullptr, file, u"KX-1"_qs);
        });
        QTest::newRow("sub-issue rows") << MakeControl([](AppStore &) {
            auto *rows = new SubIssueRows;
            rows->setSubtasks({IssueRef{u"s1"_qs, u"KX-2"_qs, u"Sous-tâche"_qs, std::nullopt, std::nullopt}});
            return rows;
        });
    }
    void aControlReachedByTabIsRingedAndOneClickedIsNot()
    {
        QFETCH(MakeControl, make);
        ControlAfterAField shown(make);
        QVERIFY(shown.show());
        QLineEdit *field = shown.field;
        QWidget *control = shown.control;
        const QImage atRest = control->grab().toImage();

        QTest::keyClick(field, Qt::Key_Tab);

        QVERIFY(control->hasFocus());
        QVERIFY(FocusRing::shows(*control));
        QVERIFY(control->grab().toImage() != atRest);

        // A click elsewhere ends the keyboard's turn: focus given back without the keyboard draws no ring.
        QTest::mouseClick(field, Qt::LeftButton);
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());
        QVERIFY(!FocusRing::shows(*control));
        QCOMPARE(control->grab().toImage(), atRest);
    }

    // The workspace's button, the sidebar's list (on its chosen row) and the sign-in form's link to create a
    // token wear the ring of every other control when the keyboard reaches them, and only then.
    void aControlOfAViewReachedByTabIsRinged_data()
    {
        QTest::addColumn<MakeView>("make");
        // Where Tab is pressed, inside the view; the field above it when empty.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("target");
        QTest::newRow("workspace button") << MakeView([](AppStore &store, WindowOpener &opener, Updater &) {
            return new WorkspaceHeader(store, opener);
        }) << QString() << u"workspaceMenuButton"_qs;
        QTest::newRow("sidebar list")
            << MakeView([](AppStore &store, WindowOpener &opener, Updater &updater) {
                   return new SidebarView(store, opener, updater);
               })
            << u"newIssueButton"_qs << u"sidebarList"_qs;
        QTest::newRow("token link") << MakeView([](AppStore &store, WindowOpener &, Updater &) {
            return new ConnectForm(store, UserDefaults());
        }) << u"token"_qs << u"tokenHelp"_qs;
    }
    void aControlOfAViewReachedByTabIsRinged()
    {
        QFETCH(MakeView, make);
        QFETCH(QString, from);
        QFETCH(QString, target);
        ControlAfterAField shown(make);
        shown.window.resize(420, 640);
        QVERIFY(shown.show());
        QWidget *control = shown.control->findChild<QWidget *>(target);
        QVERIFY(control);
        if (!from.isEmpty()) {
            QWidget *before = shown.control->findChild<QWidget *>(from);
            QVERIFY(before);
            before->setFocus(Qt::MouseFocusReason);
        }
        const QImage atRest = control->grab().toImage();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        QCOMPARE(QApplication::focusWidget(), control);
        QVERIFY(FocusRing::shows(*control));
        const int taken = ringPixels(atRest, control->grab().toImage(), Theme::accent());
        QVERIFY2(taken >= 60, qPrintable(QString::number(taken)));

        // Given back by a click, the focus draws no ring.
        QTest::mouseClick(shown.field, Qt::LeftButton);
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());
        QCOMPARE(ringPixels(atRest, control->grab().toImage(), Theme::accent()), 0);
    }

    // A text field drawn with no frame of its own (the detail's title, the creation sheet's title and
    // description) shows that it has the keyboard as this desktop's framed fields do: a ring around it while
    // it holds the focus, whether Tab or a click brought it there, and none once the focus has gone.
    void aFramelessTextFieldIsRingedWhileItHasTheFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("byTab");
        for (const bool byTab : {true, false}) {
            for (const QString &field :
                 {u"detail's title"_qs, u"creation title"_qs, u"creation description"_qs, u"sign-in site"_qs,
                  u"sign-in token"_qs, u"comment"_qs})
                QTest::addRow("%s, %s", qPrintable(field), byTab ? "tab" : "click") << field << byTab;
        }
    }
    void aFramelessTextFieldIsRingedWhileItHasTheFocus()
    {
        QFETCH(QString, field);
        QFETCH(bool, byTab);
        StoreHarness harness;
        StoreInSession store{harness};
        RecordingOpener opener;
        Issue issue;
        issue.id = u"id-KX-1"_qs;
        issue.key = u"KX-1"_qs;
        issue.summary = u"Un ticket"_qs;
        issue.projectKey = u"KX"_qs;
        store.setIssues({issue});
        std::unique_ptr<QWidget> host;
        QWidget *text = nullptr;
        QWidget *focused = nullptr;
        // The sign-in fields and the comment field wear the ring on their own panel, around the text they
        // hold.
        bool ringInside = false;
        if (field == u"detail's title") {
            auto *detail = new IssueDetailView(store, opener, issue.key, true);
            host.reset(detail);
            text = detail->titleEditor();
        } else if (field.startsWith(u"sign-in")) {
            host = std::make_unique<ConnectForm>(store, UserDefaults());
            const QList<GlassField *> fields = host->findChildren<GlassField *>();
            const auto found = std::ranges::find_if(fields, [&field](const GlassField *candidate) {
                return candidate->symbol() == (field == u"sign-in site" ? u"globe"_qs : u"key.fill"_qs);
            });
            text = found == fields.end() ? nullptr : *found;
            ringInside = true;
        } else if (field == u"comment") {
            host = std::make_unique<CommentComposer>(store, issue.key, issue.projectKey, false);
            text = host->findChild<QWidget *>(u"composerFrame"_qs);
            focused = host->findChild<QWidget *>(u"composerEditor"_qs);
            ringInside = true;
        } else {
            host = std::make_unique<CreateIssueView>(store);
            text = host->findChild<QWidget *>(field == u"creation title" ? u"titleField"_qs
                                                                         : u"descriptionField"_qs);
        }
        QVERIFY(text);
        // A field that hands its focus to the edit inside it holds the focus through that edit.
        if (!focused)
            focused = text->focusProxy() ? text->focusProxy() : text;
        host->resize(700, 700);
        host->show();
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        // Away from the field first, the window's own focus on something else.
        host->setFocus(Qt::OtherFocusReason);
        focused->clearFocus();
        QWidget *around = text->parentWidget();
        const QRect place = text->geometry();
        const QRect band = place.adjusted(-6, -6, 6, 6);
        QCoreApplication::processEvents();
        const QImage atRest = around->grab(band).toImage();
        // What the field's own text takes: the ring never covers it.
        const QRect inside = ringInside
                                 ? QRect(focused->mapTo(around, QPoint()) - band.topLeft(), focused->size())
                                 : place.translated(-band.topLeft());

        if (byTab) {
            focused->setFocus(Qt::TabFocusReason);
        } else {
            auto *area = qobject_cast<QAbstractScrollArea *>(focused);
            QTest::mouseClick(area ? area->viewport() : focused, Qt::LeftButton, {}, QPoint(4, 4));
        }
        QTRY_VERIFY(focused->hasFocus());
        QCoreApplication::processEvents();
        // Around the field, never over its text.
        const int taken = ringPixels(atRest, around->grab(band).toImage(), Theme::accent(), {}, inside);
        QVERIFY2(taken >= 60, qPrintable(QString::number(taken)));

        focused->clearFocus();
        QCoreApplication::processEvents();
        QCOMPARE(ringPixels(atRest, around->grab(band).toImage(), Theme::accent(), {}, inside), 0);
    }

    // The ring is seen on whatever the control is filled with: in the accent on a plain control, white on a
    // control filled with the accent (a switch that is on, a pressed toggle); a tool button wears it as well
    // as the style's tint.
    void theRingStandsOutOfTheControlsFill_data()
    {
        QTest::addColumn<MakeControl>("make");
        QTest::addColumn<bool>("onAccent");
        QTest::newRow("switch, off") << MakeControl([](AppStore &) {
            return new SettingsSwitch(u"Interrupteur"_qs);
        }) << false;
        QTest::newRow("switch, on") << MakeControl([](AppStore &) {
            auto *control = new SettingsSwitch(u"Interrupteur"_qs);
            control->setChecked(true);
            return control;
        }) << true;
        for (const bool shown : {false, true}) {
            QTest::addRow("displayed property's toggle, %s", shown ? "pressed" : "released")
                << MakeControl([shown](AppStore &store) {
                       store.setDisplay(DisplayProperties());
                       auto *view = new DisplayOptionsView(store);
                       QAbstractButton *toggle = view->propertyToggles().constFirst();
                       toggle->setChecked(shown);
                       toggle->setParent(nullptr);
                       delete view;
                       return toggle;
                   })
                << shown;
        }
        QTest::newRow("toolbar tool button") << MakeControl([](AppStore &) {
            auto *button = new QToolButton;
            button->setText(u"Filtrer"_qs);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::TabFocus);
            button->setFixedSize(28, 28);
            return button;
        }) << false;
    }
    void theRingStandsOutOfTheControlsFill()
    {
        QFETCH(MakeControl, make);
        QFETCH(bool, onAccent);
        ControlAfterAField shown(make);
        QVERIFY(shown.show());
        QLineEdit *field = shown.field;
        QWidget *control = shown.control;
        const QImage atRest = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);

        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(control->hasFocus());
        const QImage ringed = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);

        // Pixels that took the ring's colour, which they did not have at rest.
        const int taken = ringPixels(atRest, ringed, onAccent ? QColor(Qt::white) : Theme::accent());
        // A ring two pixels wide around even the smallest of these controls.
        QVERIFY2(taken >= 60, qPrintable(QString::number(taken)));
    }

    // The toolbar's menu buttons and the composer's buttons: Tab from the control beside them reaches them
    // with a ring, and Space or Return does what a click does.
    void theToolbarsAndComposersButtonsTakeTheKeyboard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("move");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        for (const auto &[name, key] :
             {std::pair("space", int(Qt::Key_Space)), std::pair("return", int(Qt::Key_Return))}) {
            QTest::addRow("filter menu, %s", name)
                << u"display options"_qs << int(Qt::Key_Backtab) << u"filter menu"_qs << key;
            QTest::addRow("display options, %s", name)
                << u"filter menu"_qs << int(Qt::Key_Tab) << u"display options"_qs << key;
            QTest::addRow("mention button, %s", name)
                << u"composer's text"_qs << int(Qt::Key_Tab) << u"mention button"_qs << key;
            QTest::addRow("attach button, %s", name)
                << u"mention button"_qs << int(Qt::Key_Tab) << u"attach button"_qs << key;
        }
    }
    void theToolbarsAndComposersButtonsTakeTheKeyboard()
    {
        QFETCH(QString, from);
        QFETCH(int, move);
        QFETCH(QString, control);
        QFETCH(int, key);
        Workspace workspace;
        workspace.window.show();
        workspace.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&workspace.window));
        QWidget *target = workspace.control(control);
        QVERIFY(target);
        const QImage atRest = target->grab().toImage();
        workspace.control(from)->setFocus(Qt::TabFocusReason);
        QWindow *window = workspace.window.windowHandle();

        QTest::keyClick(window, Qt::Key(move), move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

        QVERIFY(target->hasFocus());
        QVERIFY(target->grab().toImage() != atRest);

        // A menu runs its own loop while it is open: what opened is read and closed from within it.
        QPointer<QWidget> popup;
        QTimer closer;
        connect(&closer, &QTimer::timeout, &closer, [&] {
            if (QWidget *open = QApplication::activePopupWidget()) {
                popup = open;
                open->close();
            }
        });
        if (control == u"filter menu")
            closer.start(20);
        QTest::keyClick(window, Qt::Key(key));

        QTRY_VERIFY(workspace.pressed(control, popup));
        closer.stop();
        if (auto *display = qobject_cast<DisplayOptionsButton *>(target))
            display->dismiss();
        delete workspace.composer->window()->findChild<QFileDialog *>();
    }
};

QTEST_MAIN(FocusRingTest)
#include "tst_focusring.moc"
