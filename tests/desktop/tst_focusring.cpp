#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassChip.h"
#include "views/components/GlassToolButton.h"
#include "views/components/SegmentedPicker.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/SubIssueRows.h"
#include "views/settings/SettingsSwitch.h"
#include "views/settings/ThemeTile.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using MakeControl = std::function<QWidget *(AppStore &)>;

} // namespace

Q_DECLARE_METATYPE(MakeControl)

// Every control that paints itself shows where the keyboard is, and only when the keyboard took it there.
class FocusRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the application does at its start.
    void initTestCase() { FocusRing::followPointer(*QCoreApplication::instance()); }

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
        StoreHarness harness;
        StoreInSession store(harness);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        column->addWidget(field);
        QWidget *control = make(store);
        column->addWidget(control);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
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
};

QTEST_MAIN(FocusRingTest)
#include "tst_focusring.moc"
