/*
 * Tests who holds the keyboard after a click on a surface, and which keys a text keeps from the
 * window's commands. The click test builds a real window with a Surface and at most one other
 * widget, gives that widget the focus, clicks, then reads the application's focus widget. The key
 * test shows no window: it calls the TextFocus functions directly with a key event it builds.
 */
#include "views/components/TextFocus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A surface that takes the keyboard on a click as the issue detail does: by its own press handler, which
// the presses its label lets through reach.
class Surface : public QWidget
{
public:
    explicit Surface(QWidget *parent)
        : QWidget(parent)
        , label(new QLabel(u"Activité"_qs, this))
    {
        auto *column = new QVBoxLayout(this);
        column->addWidget(label);
        // The stretch leaves blank space under the label, so the surface can be clicked itself as
        // well as through its label.
        column->addStretch(1);
    }

    QLabel *label;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        TextFocus::takeOnClick(*this);
        QWidget::mousePressEvent(event);
    }
};

using Maker = std::function<QWidget *()>;

} // namespace

class TextFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A click on the surface's label or blank space leaves the keyboard in a text being written beside or
    // inside it, and takes it from anything else: a read-only text, a button, a list-like control, nothing.
    void aClickTakesTheKeyboardUnlessATextIsBeingWritten_data()
    {
        // With inside the widget goes into the surface's own layout, otherwise next to the
        // surface. With keeps it must still have the focus after the click; without, the surface
        // must have it.
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("keeps");
        // QWidget has no setReadOnly, so the generic lambda keeps the concrete class: one helper
        // serves the line edit and both text edits.
        const auto readOnly = [](auto *widget) {
            widget->setReadOnly(true);
            return widget;
        };
        const auto editable = [](QComboBox *combo) {
            combo->setEditable(true);
            return combo;
        };
        QTest::newRow("field") << Maker([] { return new QLineEdit; }) << false << true;
        QTest::newRow("field inside") << Maker([] { return new QLineEdit; }) << true << true;
        QTest::newRow("plain text") << Maker([] { return new QPlainTextEdit; }) << false << true;
        QTest::newRow("rich text") << Maker([] { return new QTextEdit; }) << false << true;
        QTest::newRow("spin box") << Maker([] { return new QSpinBox; }) << false << true;
        // Only the editable flag separates this row from the combo row below, which must lose the
        // keyboard.
        QTest::newRow("editable combo") << Maker([=] { return editable(new QComboBox); }) << false << true;
        QTest::newRow("read-only field") << Maker([=] { return readOnly(new QLineEdit); }) << false << false;
        QTest::newRow("read-only plain text")
            << Maker([=] { return readOnly(new QPlainTextEdit); }) << true << false;
        QTest::newRow("read-only rich text")
            << Maker([=] { return readOnly(new QTextEdit); }) << false << false;
        QTest::newRow("combo") << Maker([] { return new QComboBox; }) << false << false;
        QTest::newRow("button") << Maker([] { return new QPushButton(u"Envoyer"_qs); }) << false << false;
        // An empty std::function tests false, so the test makes no widget and expects the surface
        // to take the focus.
        QTest::newRow("nothing") << Maker() << false << false;
    }
    void aClickTakesTheKeyboardUnlessATextIsBeingWritten()
    {
        QFETCH(Maker, make);
        QFETCH(bool, inside);
        QFETCH(bool, keeps);
        // Adding to a layout reparents a widget, so the window on the stack ends up owning the
        // surface and whatever the row's maker created, and deletes them on return.
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *surface = new Surface(&window);
        row->addWidget(surface, 1);
        QWidget *holder = make ? make() : nullptr;
        if (holder) {
            // One focus policy for all kinds of widget, so that a row does not depend on the
            // default of its class or platform.
            holder->setFocusPolicy(Qt::StrongFocus);
            if (inside)
                surface->layout()->addWidget(holder);
            else
                row->addWidget(holder);
        }
        window.resize(480, 240);
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active, so the checks on focus below
        // must wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (holder) {
            holder->setFocus(Qt::MouseFocusReason);
            QVERIFY(holder->hasFocus());
        }

        for (QWidget *clicked : {static_cast<QWidget *>(surface->label), static_cast<QWidget *>(surface)}) {
            // The surface's point is 4 pixels from its left and bottom edges, in the layout's
            // margin: it stays blank even when the widget is inside, at the bottom of the column.
            const QPoint at = clicked == surface ? QPoint(4, surface->height() - 4) : QPoint(2, 2);
            // QTest sends the click straight to the widget it is given, so this makes sure a real
            // pointer at that point would hit the same one.
            QCOMPARE(window.childAt(clicked->mapTo(&window, at)), clicked);
            QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
            QCOMPARE(QApplication::focusWidget(), keeps ? holder : surface);
            // The first click may have moved the focus to the surface; the second must start from
            // the same state.
            if (holder)
                holder->setFocus(Qt::MouseFocusReason);
        }
    }

    // A typed character is text, kept from the window's commands, in a field and in a marked read-only text;
    // the keys that are not text (Escape, Tab, Return, the arrows, the shortcuts) are the field's alone, and
    // act in the window from a read-only text as from any other widget.
    void aTypedCharacterIsTextInAReadOnlyText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("character");
        QTest::newRow("letter") << int(Qt::Key_I) << Qt::KeyboardModifiers() << u"i"_qs << true;
        QTest::newRow("capital") << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"J"_qs
                                 << true;
        QTest::newRow("accented") << int(Qt::Key_Eacute) << Qt::KeyboardModifiers() << u"é"_qs << true;
        QTest::newRow("digit") << int(Qt::Key_2) << Qt::KeyboardModifiers() << u"2"_qs << true;
        // Shift alone does not make a key a command: AZERTY layouts type their digits with it. The
        // keypad modifier in the next row must not either.
        QTest::newRow("AZERTY digit")
            << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"1"_qs << true;
        QTest::newRow("keypad digit")
            << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier) << u"1"_qs << true;
        QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << u" "_qs << true;
        QTest::newRow("comma") << int(Qt::Key_Comma) << Qt::KeyboardModifiers() << u","_qs << true;
        // This key and the three after it carry a control character as text, so a text that is not
        // empty is no proof of a typed character.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << u"\x1b"_qs << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << u"\t"_qs << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << u"\r"_qs << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << u"\b"_qs << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << QString() << false;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"\x03"_qs
                                << false;
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"\x06"_qs
                                << false;
        // The text here is a plain t, so only the Alt modifier can tell the key from typing.
        QTest::newRow("Alt+letter") << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::AltModifier) << u"t"_qs
                                    << false;
    }
    void aTypedCharacterIsTextInAReadOnlyText()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, character);
        const QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCOMPARE(TextFocus::typesCharacter(press), character);

        // These widgets are neither shown nor focused: keepsKey gets the widget as an argument.
        QWidget readOnly;
        QWidget plain;
        QLineEdit field;
        TextFocus::markReadOnlyText(readOnly);
        QCOMPARE(TextFocus::keepsKey(&readOnly, press), character);
        QVERIFY(!TextFocus::keepsKey(&plain, press));
        // Null stands for no focused widget, which keeps no key.
        QVERIFY(!TextFocus::keepsKey(nullptr, press));
        // An editable field keeps the key in all the rows, even Escape or Ctrl+F, where character
        // is false.
        QVERIFY(TextFocus::keepsKey(&field, press));
        // A read-only text is not written: a click beside it takes the keyboard from it.
        QVERIFY(!TextFocus::isWritten(&readOnly));
    }
};

QTEST_MAIN(TextFocusTest)
#include "tst_textfocus.moc"
